#include "files/FileSystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quarnel {

namespace {

#ifndef _WIN32

QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a plain file");
}

QString not_regular(mode_t mode) { return QStringLiteral("it is not a regular file but %1").arg(kind_of(mode)); }

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

#endif

}  // namespace

FileRead read_regular_file(const QString& path, ReadLimits limits)
{
    FileRead result;
#ifndef _WIN32
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO without a writer cannot hold the editor in open().
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than the system's riddle.
        struct stat info {};
        const bool special = ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode);
        result.reason = special ? not_regular(info.st_mode) : system_reason(error);
        return result;
    }
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.reason = system_reason(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.reason = not_regular(info.st_mode);
        return result;
    }
    result.size = static_cast<qint64>(info.st_size);
    if (limits.refuse_above >= 0 && result.size > limits.refuse_above) {
        result.reason = QStringLiteral("it is %1 bytes long, more than the %2 it may be")
                            .arg(result.size)
                            .arg(limits.refuse_above);
        return result;
    }
    // A regular file reads the same blocking or not; plain blocking reads keep the loop simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const qint64 wanted = limits.leading >= 0 ? std::min(limits.leading, result.size) : result.size;
    result.bytes.resize(wanted);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, static_cast<size_t>(wanted - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.reason = system_reason(errno);
            result.bytes.clear();
            return result;
        }
        if (n == 0)
            break;  // the file shrank while it was read
        got += n;
    }
    result.bytes.resize(got);
    result.ok = true;
    return result;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.reason = info.isDir() ? QStringLiteral("it is not a regular file but a folder")
                                     : QStringLiteral("it is not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    result.size = file.size();
    if (limits.refuse_above >= 0 && result.size > limits.refuse_above) {
        result.reason = QStringLiteral("it is %1 bytes long, more than the %2 it may be")
                            .arg(result.size)
                            .arg(limits.refuse_above);
        return result;
    }
    result.bytes = limits.leading >= 0 ? file.read(limits.leading) : file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
#endif
}

std::optional<FileStamp> file_stamp(const QString& path)
{
#ifndef _WIN32
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.modified_ns = static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.regular = S_ISREG(info.st_mode);
    return stamp;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    stamp.regular = info.isFile();
    return stamp;
#endif
}

QString kind_of_special_file(const QString& path)
{
#ifndef _WIN32
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return kind_of(info.st_mode);
#else
    return QFileInfo(path).isDir() ? QStringLiteral("a folder") : QStringLiteral("not a plain file");
#endif
}

}  // namespace quarnel
