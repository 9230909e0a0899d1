#pragma once

#include "files/MessageReporter.h"
#include "files/WritableFile.h"
#include "model/ProgressSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quarnel {

// What both game files share around their codecs: the one read and the one save of a file on
// disk, their messages, and the ending of an operation (its progress values and saved flag).

// Where a save puts the encoded bytes: the safe save of a path, or a test's device.
using ByteSave = std::function<FileSave(QByteArrayView bytes)>;

// The values an operation reports once its work is done: first, first + step, ... (count of them),
// handed to the sink as one run.
struct ProgressRun {
    std::int32_t first = 1;
    std::int32_t step = 1;
    std::int32_t count = 0;
};

// The first `size` bytes of the file at `path`, or all of a shorter one; nullopt, with the reason
// told, when it cannot be opened or read. `stamp`, when given, takes the stamp of the file read.
std::optional<QByteArray> read_game_file(const QString& path, qint64 size, MessageReporter& messages,
                                         FileStamp* stamp = nullptr);

// The save of the file at `path`, for write_map and write_elevation.
ByteSave save_to_path(const QString& path);

// Tells the user that the named file could not be saved, and why: "Cannot save "…": reason".
void report_save_failure(MessageReporter& messages, const QString& name, const QString& reason);

// Writes all of data to a device that may take less than asked without an error; false when it
// stops taking any, and failure_reason then says why (never an empty text).
bool write_whole(QIODevice& device, const char* data, qint64 size);
QString failure_reason(const QIODevice& device);

// The ending of a read: a complete one reports its progress; a file with too few bytes for it is
// told to the user. Gives `decoded`.
bool finish_read(bool decoded, qint64 held, qint64 needed, const QString& name, ProgressRun run, ProgressSink& progress,
                 MessageReporter& messages);

// The ending of a save: a done one reports its progress, sets the saved flag and gives the saved
// file's stamp to `stamp` when one is asked for; a failed one is told to the user with the reason
// and leaves the flag as it was. Gives whether it was done.
bool finish_save(const FileSave& save, const QString& name, ProgressRun run, std::int16_t& saved_flag,
                 ProgressSink& progress, MessageReporter& messages, FileStamp* stamp = nullptr);

}  // namespace quarnel
