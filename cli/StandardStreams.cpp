/*
 * Wraps the process's own standard streams in QFile objects over their descriptors, leaving those
 * open afterwards, and asks whether standard error is a terminal.
 */
#include "cli/StandardStreams.h"

#include "files/WritableFile.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quarnel::cli {

namespace {

// Binary on Windows, where the C runtime would otherwise turn every byte 10 into 13 10.
int binary_descriptor(FILE* stream)
{
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
    return _fileno(stream);
#else
    return fileno(stream);
#endif
}

}  // namespace

bool is_standard_stream(const QString& name) { return name == QLatin1String("-"); }

QString standard_output_name() { return QStringLiteral("standard output"); }
QString standard_input_name() { return QStringLiteral("standard input"); }

bool open_standard_output(QFile& file)
{
    // Text still in stdio's buffer has to go out first, or it would land after bytes the QFile
    // writes straight to the descriptor.
    std::fflush(stdout);
    return file.open(binary_descriptor(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle);
}

std::optional<QByteArray> read_standard_input(qint64 limit, QString& reason)
{
    QFile in;
    if (!in.open(binary_descriptor(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        reason = in.errorString();
        return std::nullopt;
    }
    QByteArray bytes;
    // One buffer of 1 MiB serves each round; it needs no clearing, as only the n bytes just read
    // are used.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            reason = in.errorString();
            return std::nullopt;
        }
        // End of input. Empty input therefore gives an empty array, not nullopt.
        if (n == 0)
            return bytes;
        // Checked before appending, so `bytes` never outgrows the limit: with a limit of 10, 8
        // held and 3 read are refused, while 8 and 2 pass.
        if (bytes.size() + n > limit) {
            reason = QStringLiteral("it is more than the %1 bytes it may be").arg(grouped_count(limit));
            return std::nullopt;
        }
        bytes.append(chunk.constData(), n);
    }
}

bool standard_error_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace quarnel::cli
