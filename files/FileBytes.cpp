/*
 * Reads the leading bytes of a file, saves bytes to a path, and turns the outcome into messages,
 * progress values, a saved flag and a stamp. A read goes from read_game_file through the caller's
 * decoder to finish_read; a save runs a ByteSave and hands its result to finish_save.
 */
#include "files/FileBytes.h"

#include "files/FileSystem.h"

#include <QDir>

namespace quarnel {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

void report_save_failure(MessageReporter& messages, const QString& name, const QString& reason)
{
    // Both texts go in with one arg call, so a "%2" within the file name is not taken for a place
    // to fill.
    messages.show_error(QStringLiteral("Cannot save \"%1\": %2").arg(shown(name), reason));
}

bool write_whole(QIODevice& device, const char* data, qint64 size)
{
    // Retrying the rest either finishes the job or brings out the system's reason.
    while (size > 0) {
        const qint64 done = device.write(data, size);
        // Zero counts as a failure too, or a device that takes nothing would keep the loop running
        // forever.
        if (done <= 0)
            return false;
        data += done;
        size -= done;
    }
    return true;
}

QString failure_reason(const QIODevice& device)
{
    const QString reason = device.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("the system gave no reason")
                                                                        : reason;
}

std::optional<QByteArray> read_game_file(const QString& path, qint64 size, MessageReporter& messages, FileStamp* stamp)
{
    // A longer file is cut to `size`; a shorter one still succeeds here, and finish_read reports
    // the shortfall after decoding.
    FileRead read = read_regular_file(path, {.leading = size});
    if (!read.ok) {
        messages.show_error(QStringLiteral("Cannot open \"%1\": %2").arg(shown(path), read.reason));
        return std::nullopt;
    }
    if (stamp != nullptr)
        *stamp = read.stamp;
    return std::move(read.bytes);
}

ByteSave save_to_path(const QString& path)
{
    // The path is captured by value, since the closure may outlive the caller's string.
    return [path](QByteArrayView bytes) { return save_regular_file(path, bytes); };
}

bool finish_read(bool decoded, qint64 held, qint64 needed, const QString& name, ProgressRun run, ProgressSink& progress,
                 MessageReporter& messages)
{
    if (!decoded) {
        messages.show_error(QStringLiteral("The file \"%1\" holds %2 bytes where %3 are needed.")
                                .arg(shown(name), grouped_count(held), grouped_count(needed)));
        return false;
    }
    progress.set_values(run.first, run.step, run.count);
    return true;
}

bool finish_save(const FileSave& save, const QString& name, ProgressRun run, std::int16_t& saved_flag,
                 ProgressSink& progress, MessageReporter& messages, FileStamp* stamp)
{
    // A failed save returns before progress, flag or stamp is touched.
    if (!save.ok) {
        report_save_failure(messages, name, save.reason);
        return false;
    }
    progress.set_values(run.first, run.step, run.count);
    saved_flag = 1;
    if (stamp != nullptr)
        *stamp = save.stamp;
    return true;
}

}  // namespace quarnel
