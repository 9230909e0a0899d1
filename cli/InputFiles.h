#pragma once

#include "cli/Console.h"
#include "files/GameFileKind.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"
#include "model/TilePictureSet.h"

#include <QCommandLineParser>
#include <QString>

#include <functional>

namespace quarnel::cli {

// The game files a command reads, through the editor's own readers, so that a file reads the same
// here as in the editor: a map or height file shorter than the game's size is refused, bytes past
// it are ignored, and a FIFO or a device is refused without blocking. A file with the copy of an
// interrupted save beside it is told of on the error stream, and read.
bool read_map(const QString& path, EditorState& state, Console& console);
bool read_heights(const QString& path, EditorState& state, Console& console);

// A map file and a height file named together, each of them or both, in either order.
struct GameFiles {
    QString map;
    QString heights;
};

// Tells the files apart by their kind (game_file_kind): at most one of each. Gives what is wrong
// (a file of no kind that can be told, two of one kind), or an empty text.
QString tell_apart(const QStringList& files, GameFiles& told);

// The size of the file as it is now, or -1.
qint64 size_of(const QString& path);

// Refuses, with a message, an output path that names one of the inputs: a command never changes
// a file it reads.
bool refuse_overwriting_input(const QString& output, const QStringList& inputs, Console& console);

// A file that is there and is not of the kind a command writes (a map where heights are to go,
// a file of no kind) is kept from being written over by mistake, with a message; --force writes
// it all the same.
bool refuse_other_kind(const QString& path, GameFileKind kind, const QString& command,
                       const QCommandLineParser& options, Console& console);

// The picture an import reads: the file named, or with "-" all of standard input (within the
// pictures' file limit), read by `from_file` or `from_bytes` with the command's progress line.
// False once either failed, which they tell, or standard input could not be read, which is told.
using PictureFromFile = std::function<bool(const QString& path, ProgressSink& progress, MessageReporter& messages)>;
using PictureFromBytes = std::function<bool(const QByteArray& bytes, const QString& name, ProgressSink& progress,
                                            MessageReporter& messages)>;
bool read_picture_argument(const QString& picture, const QCommandLineParser& options, Console& console,
                           const PictureFromFile& from_file, const PictureFromBytes& from_bytes);

// The tile set: the folder given with --tiles, or the editor's own lookup.
TilePictureSet tile_set(const QString& folder);

// A path as the messages show it.
QString shown(const QString& path);

}  // namespace quarnel::cli
