/*
 * Puts new leading bytes into a file, either over the old ones or into a fresh file that also
 * receives the old file's tail. Both ways build on loops that turn partial reads and writes into
 * whole ones and pass a reason up as text. Success is reported only after a sync. Writing in place
 * keeps the covered bytes in memory and uses them to undo a failure, while a replacement only
 * reads the old file. The device adapter instead hands on each write singly, moving its own
 * offset.
 */
#include "files/WritableFile.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>

namespace quarnel {

namespace {

FileSave failed(QString reason) { return {false, std::move(reason)}; }

// A write that takes nothing without an error would loop for ever; say so instead.
QString write_failure(const WritableFile& file, qint64 done)
{
    return done < 0 ? file.failure() : QStringLiteral("the disk took no more bytes");
}

// Writes all of `data` at `offset`; `written` tells how far it got, also on a failure.
bool write_all(WritableFile& file, qint64 offset, QByteArrayView data, qint64& written, QString& reason)
{
    written = 0;
    while (written < data.size()) {
        const qint64 done = file.write_at(offset + written, data.data() + written, data.size() - written);
        // Zero counts as a failure too; partial writes just go round again, with `written` as the
        // resume point.
        if (done <= 0) {
            reason = write_failure(file, done);
            return false;
        }
        written += done;
    }
    return true;
}

bool write_all(WritableFile& file, qint64 offset, QByteArrayView data, QString& reason)
{
    qint64 written = 0;
    return write_all(file, offset, data, written, reason);
}

// Reads exactly `count` bytes at `offset`; a file that ends before them counts as a failure.
bool read_exactly(WritableFile& file, qint64 offset, char* into, qint64 count, QString& reason)
{
    qint64 got = 0;
    // A count of 0 succeeds without touching the file, as when an empty file is written in place.
    while (got < count) {
        const qint64 n = file.read_at(offset + got, into + got, count - got);
        if (n < 0) {
            reason = file.failure();
            return false;
        }
        if (n == 0) {
            reason = QStringLiteral("it became shorter while it was read");
            return false;
        }
        got += n;
    }
    return true;
}

QString sync_failure(const WritableFile& file)
{
    // Call it right after the failed sync, because failure() holds only the last failure and a
    // later one would replace the words.
    return QStringLiteral("the disk did not confirm the new contents: %1").arg(file.failure());
}

}  // namespace

qint64 WritableFileDevice::writeData(const char* data, qint64 size)
{
    const qint64 done = file_.write_at(written_, data, size);
    if (done <= 0) {
        setErrorString(write_failure(file_, done));
        return -1;
    }
    // Advances by what was taken, not by `size`, so after a short write the next call continues
    // without a gap.
    written_ += done;
    return done;
}

QString grouped_count(qint64 count) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(count); }

FileSave write_in_place(WritableFile& file, QByteArrayView leading)
{
    const qint64 old_size = file.size();
    if (old_size < 0)
        return failed(QStringLiteral("its size cannot be told: %1").arg(file.failure()));
    // Covers only bytes that exist: with 204,800 new bytes, an old file of 300,000 keeps 204,800
    // and one of 1,000 keeps 1,000. Nothing has been written yet, so a failed read here needs no
    // undoing.
    QByteArray kept(std::min(old_size, leading.size()), Qt::Uninitialized);
    QString reason;
    if (!read_exactly(file, 0, kept.data(), kept.size(), reason))
        return failed(QStringLiteral("its first %1 bytes cannot be read to keep them: %2")
                          .arg(grouped_count(kept.size()), reason));

    qint64 written = 0;
    if (write_all(file, 0, leading, written, reason)) {
        if (file.sync())
            return {true, {}};
        // Taken before the undoing starts, whose own failures would change what failure() says.
        // All of `leading` is written by now, so every kept byte goes back.
        reason = sync_failure(file);
    }

    // Back to the old bytes: those written over, and the old size if the file may have grown.
    QString back;
    // With 1,000 bytes kept, a write that stopped after 300 puts back 300; one that stopped after
    // 5,000 puts back 1,000, and the truncation below removes the rest.
    bool restored = write_all(file, 0, QByteArrayView(kept).first(std::min(written, kept.size())), back);
    if (restored && leading.size() > old_size && !file.truncate(old_size)) {
        back = file.failure();
        restored = false;
    }
    // The old contents count as restored only once they are synced as well.
    if (restored && !file.sync()) {
        back = file.failure();
        restored = false;
    }
    if (restored)
        return failed(QStringLiteral("%1; the file was left as it was").arg(reason));
    FileSave damaged
        = failed(QStringLiteral("%1, and writing its old contents back failed too (%2), so the file may be damaged")
                     .arg(reason, back));
    damaged.damaged = true;
    return damaged;
}

FileSave write_replacement(WritableFile& out, QByteArrayView leading, WritableFile* old)
{
    QString reason;
    if (!write_all(out, 0, leading, reason))
        return failed(reason);
    if (old != nullptr) {
        const qint64 old_size = old->size();
        if (old_size < 0)
            return failed(QStringLiteral("its old size cannot be told: %1").arg(old->failure()));
        // At most 1 MiB is held at a time. An old file of 409,600 bytes with 204,800 new ones
        // needs a chunk of 204,800; one no longer than `leading` gives an empty chunk and the loop
        // is skipped.
        QByteArray chunk(std::min<qint64>(1 << 20, std::max<qint64>(old_size - leading.size(), 0)), Qt::Uninitialized);
        for (qint64 at = leading.size(); at < old_size;) {
            const qint64 n = std::min<qint64>(chunk.size(), old_size - at);
            if (!read_exactly(*old, at, chunk.data(), n, reason))
                return failed(QStringLiteral("its bytes past the first %1 cannot be read to keep them: %2")
                                  .arg(grouped_count(leading.size()), reason));
            // Offsets match in both files, so the tail keeps its position.
            if (!write_all(out, at, QByteArrayView(chunk).first(n), reason))
                return failed(reason);
            at += n;
        }
    }
    if (!out.sync())
        return failed(sync_failure(out));
    return {true, {}};
}

}  // namespace quarnel
