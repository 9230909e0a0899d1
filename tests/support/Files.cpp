/*
 * Gives tests repeatable bytes, small file helpers and faults that a healthy disk seldom shows.
 * FailingFile and FailingDevice keep running totals of the bytes passed through them and refuse
 * once a set amount is reached, so a test can place the fault at a chosen byte. On POSIX systems a
 * forked child runs a piece of a test and sends its text back through a pipe; become_nobody
 * belongs in such a child, since the identity it gives up cannot be taken back. The FIFO's
 * watching thread turns an endless wait into a recorded result.
 */
#include "tests/support/Files.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quarnel::test {

// The same seed and size give the same bytes on every run, so a failing test can be repeated.
QByteArray random_bytes(quint32 seed, qint64 size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool is_character_device(const QString& path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
#endif
}

void set_last_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time)
{
#ifndef _WIN32
    std::filesystem::last_write_time(path, time);
#else
    // Windows counts 100 ns ticks from 1601.
    const auto since_1970 = std::chrono::file_clock::to_sys(time).time_since_epoch();
    // From 1601 to 1970 there are 11,644,473,600 seconds, which gives the constant in ticks: one
    // second past 1970 becomes 116,444,736,010,000,000.
    const auto ticks
        = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000>>>(since_1970).count()
          + 116'444'736'000'000'000LL;
    FILETIME written{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(ticks >> 32)};
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle
        = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool set = handle != INVALID_HANDLE_VALUE && ::SetFileTime(handle, nullptr, nullptr, &written) != 0;
    // Taken before CloseHandle, which could replace the code that the exception reports.
    const DWORD error = ::GetLastError();
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    if (!set)
        throw std::filesystem::filesystem_error("cannot set the time", path,
                                                std::error_code(static_cast<int>(error), std::system_category()));
#endif
}

#ifndef _WIN32

QString run_in_child(const std::function<QString()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("<pipe failed>");
    const pid_t pid = fork();
    if (pid < 0)
        return QStringLiteral("<fork failed>");
    // The child leaves through _exit, so exit handlers and stdio buffers copied from the parent
    // are not run or flushed a second time.
    if (pid == 0) {
        close(fds[0]);
        const QByteArray out = body().toUtf8();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + done, static_cast<size_t>(out.size() - done));
            if (n <= 0)
                _exit(3);
            done += n;
        }
        close(fds[1]);
        _exit(0);
    }
    // The parent has to drop its own write end first: read reports the end only when no writer is
    // left, and the loop would otherwise never finish. Reading it all before waitpid keeps a child
    // whose text is larger than the pipe from blocking for ever.
    close(fds[1]);
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The text shows the raw wait status, so a child that left with _exit(3) appears as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child ended with status %1>").arg(status);
    return QString::fromUtf8(received);
}

bool become_nobody()
{
    if (geteuid() != 0)
        return true;  // already an ordinary user
    constexpr gid_t nobody_group = 65534;
    constexpr uid_t nobody_user = 65534;
    // Groups go before the user, because after setuid the process no longer has the right to
    // change them.
    return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(nobody_user) == 0 && geteuid() != 0;
}

#endif

qint64 FailingFile::read_at(qint64 offset, char* into, qint64 count)
{
    // An offset past the end gives 0, and a read across it is cut: 10 bytes of contents, offset 8
    // and count 5 give 2.
    qint64 n = std::clamp<qint64>(contents.size() - offset, 0, count);
    if (fail_reads_after >= 0) {
        if (n > 0 && bytes_read_ >= fail_reads_after)
            return -1;
        n = std::min(n, fail_reads_after - bytes_read_);
    }
    std::memcpy(into, contents.constData() + offset, static_cast<size_t>(n));
    bytes_read_ += n;
    return n;
}

// The write that crosses the limit is cut short, and the next one fails. With fail_writes_after at
// 10, writes of 4 return 4, 4, 2 and then -1; a passing fault then sets the limit to -1, so later
// writes succeed.
qint64 FailingFile::write_at(qint64 offset, const char* from, qint64 count)
{
    if (fail_writes_after >= 0) {
        const qint64 room = fail_writes_after - bytes_written;
        if (room <= 0) {
            if (!lasting_write_failure)
                fail_writes_after = -1;
            return -1;
        }
        count = std::min(count, room);
    }
    // A write past the end leaves a gap of zeros, as a file does.
    if (contents.size() < offset)
        contents.resize(offset, '\0');
    if (contents.size() < offset + count)
        contents.resize(offset + count);
    std::memcpy(contents.data() + offset, from, static_cast<size_t>(count));
    bytes_written += count;
    return count;
}

bool FailingFile::truncate(qint64 size)
{
    if (fail_truncate)
        return false;
    contents.resize(size, '\0');
    return true;
}

// Counted before the test, so the first call is number 1. With failing_sync at 2, three calls give
// true, false, true, or true, false, false when the failure lasts.
bool FailingFile::sync()
{
    ++syncs;
    return failing_sync == 0 || syncs < failing_sync || (syncs > failing_sync && !lasting_sync_failure);
}

qint64 FailingDevice::readData(char* data, qint64 max)
{
    // Running out of contents is an error here, not a plain end: 6 bytes with a limit of 10 give
    // 6, then -1.
    const qint64 left = std::min<qint64>(limit_, contents_.size()) - position_;
    if (left <= 0) {
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    const qint64 n = std::min(left, max);
    std::memcpy(data, contents_.constData() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

qint64 FailingDevice::writeData(const char* data, qint64 len)
{
    const qint64 left = limit_ - written.size();
    if (left <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 n = std::min(left, len);
    written.append(data, n);
    return n;
}

#ifndef _WIN32

UnwrittenFifo::UnwrittenFifo(const QString& path) : path_(path)
{
    made_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (!made_)
        return;
    watch_ = std::thread([this] {
        // Only a reader already waiting lets a writer open without blocking; correct code never
        // waits, so nothing is tried for the first seconds.
        const auto start = std::chrono::steady_clock::now();
        const QByteArray name = QFile::encodeName(path_);
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                continue;
            // With O_NONBLOCK this open fails at once unless a reader has the FIFO open. When it
            // succeeds, a reader blocked in its own open goes on, and the close then gives it end
            // of file.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    });
}

// The flag must be set before the join, or the loop would not end; the thread sees it after its
// current sleep of 50 ms. No thread exists when mkfifo failed, hence the joinable check.
UnwrittenFifo::~UnwrittenFifo()
{
    stop_ = true;
    if (watch_.joinable())
        watch_.join();
}

#endif

}  // namespace quarnel::test
