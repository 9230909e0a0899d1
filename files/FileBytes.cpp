#include "files/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace quarnel {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Copies everything past the first `from` bytes of the old file to `out`.
bool copy_tail(QFile& old, qint64 from, QIODevice& out)
{
    if (!old.seek(from))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = old.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!write_whole(out, chunk.constData(), got))
            return false;
    }
}

}  // namespace

QString failure_reason(const QIODevice& device)
{
    const QString reason = device.errorString();
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

void report_save_failure(MessageReporter& messages, const QString& name, const QString& reason)
{
    messages.show_error(QStringLiteral("Cannot save \"%1\": %2").arg(shown(name), reason));
}

QString grouped_count(qint64 count)
{
    // The game's sizes read the same whatever the user's language: 204,800.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

bool write_whole(QIODevice& device, const char* data, qint64 size)
{
    // A device may take less than asked without an error; retrying the rest either finishes the
    // job or brings out the system's reason.
    while (size > 0) {
        const qint64 done = device.write(data, size);
        if (done <= 0)
            return false;
        data += done;
        size -= done;
    }
    return true;
}

bool read_leading_bytes(QIODevice& device, const QString& name, qint64 size, QByteArray& bytes,
                        MessageReporter& messages)
{
    bytes.resize(size);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = device.read(bytes.data() + got, size - got);
        if (n < 0) {
            messages.show_error(QStringLiteral("Cannot read \"%1\": %2").arg(shown(name), failure_reason(device)));
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got < size) {
        messages.show_error(QStringLiteral("The file \"%1\" holds %2 bytes where %3 are needed.")
                                .arg(shown(name), grouped_count(got), grouped_count(size)));
        return false;
    }
    return true;
}

bool read_leading_bytes(const QString& path, qint64 size, QByteArray& bytes, MessageReporter& messages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messages.show_error(QStringLiteral("Cannot open \"%1\": %2").arg(shown(path), failure_reason(file)));
        return false;
    }
    return read_leading_bytes(file, path, size, bytes, messages);
}

bool save_leading_bytes(const QString& path, const char* data, qint64 size, MessageReporter& messages)
{
    QSaveFile out(path);
    // Writing straight into the old file would lose it on a failure half-way.
    out.setDirectWriteFallback(false);
    // Unbuffered, so that every failure shows in the write that met it, with the system's reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        report_save_failure(messages, path, failure_reason(out));
        return false;
    }
    auto fail = [&](const QString& reason) {
        out.cancelWriting();
        report_save_failure(messages, path, reason);
        return false;
    };
    if (!write_whole(out, data, size))
        return fail(failure_reason(out));

    // Saving writes over the first bytes only: whatever an old file holds past them stays.
    const QFileInfo existing(path);
    if (existing.exists() && existing.size() > size) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("its bytes past the first %1 cannot be read to keep them: %2")
                            .arg(grouped_count(size), failure_reason(old)));
        if (!copy_tail(old, size, out)) {
            const QString reason = old.error() != QFileDevice::NoError ? failure_reason(old) : failure_reason(out);
            return fail(reason);
        }
    }

    // commit() on its own can report success after a failed flush; ask first.
    if (!out.flush() || out.error() != QFileDevice::NoError)
        return fail(failure_reason(out));
    if (!out.commit()) {
        report_save_failure(messages, path, failure_reason(out));
        return false;
    }
    return true;
}

}  // namespace quarnel
