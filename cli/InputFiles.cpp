/*
 * Stands between a command's arguments and the code that reads files and pictures. The readers
 * give true for success, while the two refuse_ functions print a message and give true when the
 * command has to stop, so they are asked before the output is written. tell_apart sorts names into
 * a map slot and a height slot. Nothing is kept between calls: results go into the references
 * passed in.
 */
#include "cli/InputFiles.h"

#include "cli/ProgressLine.h"
#include "cli/StandardStreams.h"
#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "render/PictureReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quarnel::cli {

namespace {

// A file that a save did not finish writing in place may hold part old, part new contents.
void tell_of_a_kept_copy(const QString& path, Console& console)
{
    if (const std::optional<KeptCopy> copy = kept_copy_of(path))
        console.error(QStringLiteral("\"%1\" may hold part old, part new contents: a save of it was interrupted, and "
                                     "a copy of what it held before stands beside it as \"%2\"")
                          .arg(shown(path), shown(copy->path)));
}

}  // namespace

bool read_map(const QString& path, EditorState& state, Console& console)
{
    NullProgressSink progress;
    ConsoleReporter messages(console);
    // Comes before the reading, so that the warning is given even when the read then fails.
    tell_of_a_kept_copy(path, console);
    return read_map_file(path, state, progress, messages);
}

bool read_heights(const QString& path, EditorState& state, Console& console)
{
    NullProgressSink progress;
    ConsoleReporter messages(console);
    tell_of_a_kept_copy(path, console);
    return read_elevation_file(path, state, progress, messages);
}

QString tell_apart(const QStringList& files, GameFiles& told)
{
    // An empty slot means none found yet, so names left from an earlier call would make the first
    // file count as a second of its kind.
    told = {};
    for (const QString& file : files) {
        const GameFileGuess guess = game_file_kind(file);
        // The first file that cannot be told ends the sorting with `told` possibly half filled, so
        // it is of use only when the returned text is empty.
        if (guess.kind == GameFileKind::unknown)
            return guess.reason;
        QString& slot = guess.kind == GameFileKind::map ? told.map : told.heights;
        if (!slot.isEmpty())
            return QStringLiteral("\"%1\" and \"%2\" are both %3; give one map file and one height file")
                .arg(shown(slot), shown(file),
                     guess.kind == GameFileKind::map ? QStringLiteral("map files") : QStringLiteral("height files"));
        slot = file;
    }
    return {};
}

qint64 size_of(const QString& path)
{
    // -1 keeps a path without a stamp apart from an empty file, whose size is 0.
    const std::optional<FileStamp> stamp = file_stamp(path);
    return stamp ? stamp->size : -1;
}

bool refuse_overwriting_input(const QString& output, const QStringList& inputs, Console& console)
{
    for (const QString& input : inputs)
        if (same_file(output, input)) {
            console.error(QStringLiteral("Cannot save \"%1\": it is the input file \"%2\", which is only read")
                              .arg(shown(output), shown(input)));
            return true;
        }
    return false;
}

bool refuse_other_kind(const QString& path, GameFileKind kind, const QString& command,
                       const QCommandLineParser& options, Console& console)
{
    // With --force the file is not looked at, and where no file stands there is nothing to lose.
    if (options.isSet(QStringLiteral("force")) || !file_stamp(path))
        return false;
    const GameFileGuess guess = game_file_kind(path);
    if (guess.kind == kind)
        return false;
    const QString what
        = QStringLiteral("%1 of %2 bytes")
              .arg(guess.kind == GameFileKind::unknown ? QStringLiteral("a file") : kind_name(guess.kind),
                   grouped_count(size_of(path)));
    const bool map = kind == GameFileKind::map;
    // All the values go in with one arg call, so a "%2" within a path stays text and is not taken
    // for a place to fill.
    console.error(QStringLiteral("\"%1\" is %2, not %3; %4 writes %5 bytes of %6 over it only with --force")
                      .arg(shown(path), what, kind_name(kind), command,
                           grouped_count(map ? map_file_size : elevation_file_size),
                           map ? QStringLiteral("terrain") : QStringLiteral("heights")));
    return true;
}

bool read_picture_argument(const QString& picture, const QCommandLineParser& options, Console& console,
                           const PictureFromFile& from_file, const PictureFromBytes& from_bytes)
{
    ConsoleReporter messages(console);
    if (!is_standard_stream(picture)) {
        ProgressLine progress(console, QStringLiteral("reading \"%1\"").arg(shown(picture)), options);
        return from_file(picture, progress, messages);
    }
    const QString name = standard_input_name();
    ProgressLine progress(console, QStringLiteral("reading \"%1\"").arg(name), options);
    QString reason;
    // Held whole in memory, since from_bytes takes one array; the progress line stays unwritten
    // until from_bytes sets a value.
    const std::optional<QByteArray> bytes = read_standard_input(map_picture_limits.file_bytes, reason);
    if (!bytes) {
        console.error(QStringLiteral("Cannot read the picture \"%1\": %2").arg(name, reason));
        return false;
    }
    return from_bytes(*bytes, name, progress, messages);
}

TilePictureSet tile_set(const QString& folder)
{
    // Made absolute now, so that a later change of the working directory does not move a relative
    // folder.
    if (!folder.isEmpty())
        return TilePictureSet(std_path(QDir(folder).absolutePath()));
    // The application object has to exist by now, as Qt derives this path from it.
    return TilePictureSet::for_this_system(std_path(QCoreApplication::applicationDirPath()));
}

// For display only: on Windows "maps/a" becomes "maps\a", elsewhere the path stays as it is.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace quarnel::cli
