#include "files/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#else
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace quarnel {

namespace {

QString system_reason(int error)
{
    // A failure without a number of its own would otherwise read "Success".
    if (error == 0)
        return QStringLiteral("the system gave no reason");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString shown(const QByteArray& native_path) { return QDir::toNativeSeparators(QFile::decodeName(native_path)); }

FileSave failed(QString reason) { return {false, std::move(reason)}; }

// Why the folder refused a new file in it.
QString folder_failure(int error, const QByteArray& folder)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("the folder \"%1\" does not exist").arg(shown(folder));
    case ENOTDIR:
        return QStringLiteral("a part of \"%1\" is not a folder").arg(shown(folder));
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("the folder \"%1\" cannot be written: %2").arg(shown(folder), system_reason(error));
    default:
        return system_reason(error);
    }
}

#ifndef _WIN32

// The folder a file lies in, and its name there, as bytes for the system calls.
QByteArray folder_of(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray name_of(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Why the path itself could not be looked at.
QString path_failure(int error, const QByteArray& folder)
{
    switch (error) {
    case EACCES:
        return QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(shown(folder), system_reason(error));
    case ENOTDIR:
    case ENAMETOOLONG:
        return folder_failure(error, folder);
    default:
        return system_reason(error);
    }
}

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

namespace {

#ifndef _WIN32

int open_retrying(const char* name, int flags, mode_t mode = 0)
{
    int fd = -1;
    do
        fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// A file on disk as a save writes it; it closes its descriptor when it goes.
class DescriptorFile final : public WritableFile {
public:
    // `whole_sync`: sync the file's owner and mode too, as a new file needs before it is renamed.
    DescriptorFile(int fd, bool whole_sync) : fd_(fd), whole_sync_(whole_sync) {}
    ~DescriptorFile() override { close(); }
    DescriptorFile(const DescriptorFile&) = delete;
    DescriptorFile& operator=(const DescriptorFile&) = delete;

    int descriptor() const { return fd_; }
    // A failed close can be the first news of a failed write (on a network disk).
    bool close()
    {
        if (fd_ < 0)
            return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return record(result == 0);
    }

    qint64 size() override
    {
        struct stat info {};
        return record(::fstat(fd_, &info) == 0) ? static_cast<qint64>(info.st_size) : -1;
    }
    qint64 read_at(qint64 offset, char* into, qint64 count) override
    {
        ssize_t n = -1;
        do
            n = ::pread(fd_, into, static_cast<size_t>(count), static_cast<off_t>(offset));
        while (n < 0 && errno == EINTR);
        record(n >= 0);
        return n;
    }
    qint64 write_at(qint64 offset, const char* from, qint64 count) override
    {
        ssize_t n = -1;
        do
            n = ::pwrite(fd_, from, static_cast<size_t>(count), static_cast<off_t>(offset));
        while (n < 0 && errno == EINTR);
        record(n >= 0);
        return n;
    }
    bool truncate(qint64 size) override
    {
        int result = -1;
        do
            result = ::ftruncate(fd_, static_cast<off_t>(size));
        while (result != 0 && errno == EINTR);
        return record(result == 0);
    }
    bool sync() override { return record((whole_sync_ ? ::fsync(fd_) : ::fdatasync(fd_)) == 0); }
    QString failure() const override { return system_reason(error_); }

private:
    bool record(bool ok)
    {
        if (!ok)
            error_ = errno;
        return ok;
    }
    int fd_;
    bool whole_sync_;
    int error_ = 0;
};

// Follows symbolic links to the name that a save really writes, so that a link stays a link.
struct Resolved {
    QByteArray path;
    int error = 0;
};

Resolved resolve_links(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return {path, 0};
        QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return {path, errno};
        target.truncate(n);
        path = target.startsWith('/') ? target : folder_of(path) + '/' + target;
    }
    return {path, ELOOP};
}

// The owner, group and every mode bit of the old file given to the new one; false when the
// system will not (only root may give a file away, and a set-group-ID bit needs the group).
bool take_owner_and_mode(int fd, const struct stat& old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        const uid_t owner = made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1);
        const gid_t group = made.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1);
        if (::fchown(fd, owner, group) != 0)
            return false;
    }
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0)
        return false;
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid && (made.st_mode & 07777) == (old.st_mode & 07777);
}

// Access lists and other extended attributes would not come along to a new file.
bool has_extended_attributes(int fd)
{
#ifdef __linux__
    return ::flistxattr(fd, nullptr, 0) > 0;
#else
    (void)fd;
    return false;
#endif
}

struct Temporary {
    int fd = -1;
    QByteArray path;
    int error = 0;
};

// A new file beside `target`, hidden, under a name of its own.
Temporary make_temporary(const QByteArray& target, mode_t mode)
{
    const QByteArray stem = folder_of(target) + "/." + name_of(target) + '.';
    Temporary temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.path = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        temp.fd = open_retrying(temp.path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (temp.fd >= 0 || errno != EEXIST)
            break;
    }
    temp.error = temp.fd >= 0 ? 0 : errno;
    return temp;
}

// After a new name took its place in the folder: the folder's entry goes to the disk too.
FileSave sync_folder(const QByteArray& folder)
{
    const int fd = open_retrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not read cannot be synced; nothing better can be done.
    if (fd < 0)
        return {true, {}};
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; that is no failure of this save.
    if (result == 0 || error == EINVAL || error == ENOTSUP)
        return {true, {}};
    return failed(
        QStringLiteral("the new contents are in place, but the folder \"%1\" could not be synced to the disk, "
                       "so they may be lost if the system stops now: %2")
            .arg(shown(folder), system_reason(error)));
}

// Writing into a file clears its set-ID bits unless root writes it: the mode given before the
// writes is given again after them, and synced.
FileSave give_mode_again(DescriptorFile& file, const struct stat& old)
{
    struct stat now {};
    if (::fstat(file.descriptor(), &now) == 0 && (now.st_mode & 07777) == (old.st_mode & 07777))
        return {true, {}};
    if (::fchmod(file.descriptor(), old.st_mode & 07777) != 0)
        return failed(QStringLiteral("the file's mode cannot be given again: %1").arg(system_reason(errno)));
    if (!file.sync())
        return failed(QStringLiteral("the disk did not confirm the new contents: %1").arg(file.failure()));
    return {true, {}};
}

// The new contents in a temporary file that takes the old one's place; `old_info` is null for a
// file that did not exist.
FileSave replace(const QByteArray& target, const Temporary& temp, QByteArrayView leading, DescriptorFile* old,
                 const struct stat* old_info)
{
    DescriptorFile out(temp.fd, true);
    FileSave done = write_replacement(out, leading, old);
    if (done.ok && old_info != nullptr)
        done = give_mode_again(out, *old_info);
    if (done.ok && !out.close())
        done = failed(out.failure());
    if (done.ok && ::rename(temp.path.constData(), target.constData()) != 0)
        done = failed(
            QStringLiteral("the new contents could not take the old file's place: %1").arg(system_reason(errno)));
    if (!done.ok) {
        ::unlink(temp.path.constData());
        return done;
    }
    return sync_folder(folder_of(target));
}

// A new file made under its own name, when no temporary one may be made beside it.
FileSave create(const QByteArray& target, QByteArrayView leading)
{
    const int fd = open_retrying(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return failed(folder_failure(errno, folder_of(target)));
    DescriptorFile out(fd, true);
    FileSave done = write_replacement(out, leading, nullptr);
    if (done.ok && !out.close())
        done = failed(out.failure());
    if (!done.ok) {
        ::unlink(target.constData());
        return done;
    }
    return sync_folder(folder_of(target));
}

FileSave save_posix(const QString& path, QByteArrayView leading)
{
    const Resolved resolved = resolve_links(QFile::encodeName(path));
    const QByteArray& target = resolved.path;
    const QByteArray folder = folder_of(target);
    if (resolved.error != 0)
        return failed(resolved.error == ELOOP ? QStringLiteral("its links lead round in a circle")
                                              : path_failure(resolved.error, folder));

    struct stat old_info {};
    const bool exists = ::stat(target.constData(), &old_info) == 0;
    if (!exists && errno != ENOENT)
        return failed(path_failure(errno, folder));
    // Looked at before opening: opening a device or a FIFO can itself do something.
    if (exists && !S_ISREG(old_info.st_mode))
        return failed(not_regular(old_info.st_mode));

    std::unique_ptr<DescriptorFile> old;
    bool readable = true;
    if (exists) {
        constexpr int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = open_retrying(target.constData(), O_RDWR | flags);
        if (fd < 0 && errno == EACCES) {
            readable = false;
            fd = open_retrying(target.constData(), O_WRONLY | flags);
        }
        if (fd < 0) {
            if (errno == ENOENT)  // gone since it was looked at
                return failed(system_reason(errno));
            return failed(QStringLiteral("the file is not writable: %1").arg(system_reason(errno)));
        }
        old = std::make_unique<DescriptorFile>(fd, false);
        // What was opened is what counts, should the name have changed hands meanwhile.
        if (::fstat(fd, &old_info) != 0)
            return failed(system_reason(errno));
        if (!S_ISREG(old_info.st_mode))
            return failed(not_regular(old_info.st_mode));
        if (!readable && old_info.st_size > leading.size())
            return failed(QStringLiteral("its bytes past the first %1 cannot be read to keep them: %2")
                              .arg(grouped_count(leading.size()), system_reason(EACCES)));
    }

    if (!exists || (old_info.st_nlink == 1 && !has_extended_attributes(old->descriptor()))) {
        const Temporary temp = make_temporary(target, exists ? 0600 : 0666);
        if (temp.fd >= 0) {
            if (!exists || take_owner_and_mode(temp.fd, old_info))
                return replace(target, temp, leading, old.get(), exists ? &old_info : nullptr);
            ::close(temp.fd);
            ::unlink(temp.path.constData());
        }
    }
    if (!exists)
        return create(target, leading);
    if (!readable)
        return failed(QStringLiteral("its first bytes cannot be read to keep them: %1").arg(system_reason(EACCES)));
    return write_in_place(*old, leading);
}

#else

// The C runtime's descriptors: the same calls as on POSIX systems, without pread and pwrite.
class DescriptorFile final : public WritableFile {
public:
    explicit DescriptorFile(int fd) : fd_(fd) {}
    ~DescriptorFile() override { close(); }
    DescriptorFile(const DescriptorFile&) = delete;
    DescriptorFile& operator=(const DescriptorFile&) = delete;

    bool close()
    {
        if (fd_ < 0)
            return true;
        const int result = ::_close(fd_);
        fd_ = -1;
        return record(result == 0);
    }
    qint64 size() override
    {
        struct _stat64 info {};
        return record(::_fstat64(fd_, &info) == 0) ? static_cast<qint64>(info.st_size) : -1;
    }
    qint64 read_at(qint64 offset, char* into, qint64 count) override
    {
        if (!record(::_lseeki64(fd_, offset, SEEK_SET) >= 0))
            return -1;
        const int n = ::_read(fd_, into, static_cast<unsigned>(std::min<qint64>(count, 1 << 30)));
        record(n >= 0);
        return n;
    }
    qint64 write_at(qint64 offset, const char* from, qint64 count) override
    {
        if (!record(::_lseeki64(fd_, offset, SEEK_SET) >= 0))
            return -1;
        const int n = ::_write(fd_, from, static_cast<unsigned>(std::min<qint64>(count, 1 << 30)));
        record(n >= 0);
        return n;
    }
    bool truncate(qint64 size) override
    {
        const errno_t result = ::_chsize_s(fd_, size);
        if (result != 0)
            errno = result;
        return record(result == 0);
    }
    bool sync() override { return record(::_commit(fd_) == 0); }
    QString failure() const override { return system_reason(error_); }

private:
    bool record(bool ok)
    {
        if (!ok)
            error_ = errno;
        return ok;
    }
    int fd_;
    int error_ = 0;
};

QString kind_of(unsigned short mode)
{
    if ((mode & _S_IFMT) == _S_IFDIR)
        return QStringLiteral("a folder");
    if ((mode & _S_IFMT) == _S_IFCHR)
        return QStringLiteral("a device");
    return QStringLiteral("not a plain file");
}

int open_descriptor(const QString& path, int flags)
{
    int fd = -1;
    const errno_t error = ::_wsopen_s(&fd, reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                      flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error != 0)
        errno = error;
    return error == 0 ? fd : -1;
}

FileSave save_windows(const QString& path, QByteArrayView leading)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failed(QStringLiteral("it is not a regular file but %1")
                          .arg(info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a plain file")));
    if (!info.exists()) {
        const int fd = open_descriptor(path, _O_WRONLY | _O_CREAT | _O_EXCL);
        if (fd < 0)
            return failed(folder_failure(errno, folder));
        DescriptorFile out(fd);
        FileSave done = write_replacement(out, leading, nullptr);
        if (done.ok && !out.close())
            done = failed(out.failure());
        if (!done.ok)
            QFile::remove(path);
        return done;
    }
    // Written in place: a file replaced by another would lose its access list, links and streams.
    const int fd = open_descriptor(path, _O_RDWR);
    if (fd < 0)
        return failed(QStringLiteral("the file is not writable: %1").arg(system_reason(errno)));
    DescriptorFile file(fd);
    struct _stat64 opened {};
    if (::_fstat64(fd, &opened) != 0)
        return failed(system_reason(errno));
    // NUL, CON, COM1 and their kin open as devices in any folder.
    if ((opened.st_mode & _S_IFMT) != _S_IFREG)
        return failed(QStringLiteral("it is not a regular file but %1").arg(kind_of(opened.st_mode)));
    return write_in_place(file, leading);
}

#endif

}  // namespace

FileSave save_regular_file(const QString& path, QByteArrayView leading)
{
#ifndef _WIN32
    return save_posix(path, leading);
#else
    return save_windows(path, leading);
#endif
}

void keep_running_past_file_size_limits()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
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

bool same_file(const QString& a, const QString& b)
{
    const std::optional<FileStamp> first = file_stamp(a);
    const std::optional<FileStamp> second = file_stamp(b);
    if (!first || !second)
        return false;
    // Without inode numbers (Windows), the resolved paths tell.
    if (first->inode == 0 && second->inode == 0)
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    return first->device == second->device && first->inode == second->inode;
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

QString refuse_unless_regular_or_absent(const QString& path)
{
#ifndef _WIN32
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? QString() : system_reason(errno);
    if (S_ISREG(info.st_mode))
        return {};
    if (!S_ISLNK(info.st_mode))
        return not_regular(info.st_mode);
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return QStringLiteral("it is a link that leads nowhere");
        return errno == ELOOP ? QStringLiteral("its links lead round in a circle") : system_reason(errno);
    }
    return S_ISREG(info.st_mode) ? QString() : QStringLiteral("it is a link to %1").arg(kind_of(info.st_mode));
#else
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QFileInfo target(info.symLinkTarget());
        if (!target.exists())
            return QStringLiteral("it is a link that leads nowhere");
        return target.isFile() ? QString() : QStringLiteral("it is a link to something that is not a regular file");
    }
    if (!info.exists() || info.isFile())
        return {};
    return info.isDir() ? QStringLiteral("it is not a regular file but a folder")
                        : QStringLiteral("it is not a regular file");
#endif
}

}  // namespace quarnel
