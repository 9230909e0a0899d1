#include "files/FileSystem.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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

QString too_long(qint64 size, qint64 limit)
{
    return QStringLiteral("it is %1 bytes long, more than the %2 it may be").arg(size).arg(limit);
}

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

FileStamp stamp_of(const struct stat& info)
{
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.modified_ns = static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.regular = S_ISREG(info.st_mode);
    return stamp;
}

// Opens a regular file to be read, refusing anything else without blocking and a file larger
// than `refuse_above` (-1: any size) before reading it; fills in the size, the stamp, or the
// reason. Gives the descriptor, blocking again, or -1.
int open_for_reading(const QString& path, qint64 refuse_above, FileRead& result)
{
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
        return -1;
    }
    struct stat info {};
    const bool looked = ::fstat(fd, &info) == 0;
    if (!looked || !S_ISREG(info.st_mode)) {
        result.reason = looked ? not_regular(info.st_mode) : system_reason(errno);
        ::close(fd);
        return -1;
    }
    result.size = static_cast<qint64>(info.st_size);
    result.stamp = stamp_of(info);
    if (refuse_above >= 0 && result.size > refuse_above) {
        result.reason = too_long(result.size, refuse_above);
        ::close(fd);
        return -1;
    }
    // A regular file reads the same blocking or not; plain blocking reads keep the loops simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

#else

// NUL, CON, COM1 and their kin name devices in every folder and with any extension ("nul.tm"),
// and \\.\ names devices outright; opening one can itself do something (a serial port), so
// such a name is refused before anything is opened.
bool names_a_device(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\.\\")))
        return true;
    QString stem = native.mid(native.lastIndexOf(QLatin1Char('\\')) + 1);
    stem = stem.left(stem.indexOf(QLatin1Char('.'))).trimmed().toUpper();
    static const QStringList devices{QStringLiteral("CON"),   QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                     QStringLiteral("NUL"),   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
                                     QStringLiteral("CLOCK$")};
    if (devices.contains(stem))
        return true;
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar number = stem.at(3);
    return (number >= QLatin1Char('1') && number <= QLatin1Char('9')) || number == QChar(0xB9) || number == QChar(0xB2)
           || number == QChar(0xB3);
}

const QString device_refusal = QStringLiteral("it is not a regular file but a device");

// The system's error numbers in the words the POSIX branch uses where they mean the same, and in
// words of their own where another program is in the way.
QString windows_reason(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return system_reason(0);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return system_reason(ENOENT);
    case ERROR_ACCESS_DENIED:
        return system_reason(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return system_reason(ENOSPC);
    case ERROR_SHARING_VIOLATION:
        return QStringLiteral("another program has the file open and lets no other program use it; close it "
                              "there and try again");
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("another program has locked a part of the file; close it there and try again");
    default: {
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                                  | FORMAT_MESSAGE_IGNORE_INSERTS,
                                              nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        QString reason = length > 0 ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed()
                                    : QStringLiteral("system error %1").arg(error);
        ::LocalFree(text);
        return reason;
    }
    }
}

// The error numbers that folder_failure tells apart.
int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return -1;
    }
}

// A folder that is not there, or a file where it should be, in the POSIX branch's words; empty
// when the folder is there.
QString folder_missing(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (folder.isDir())
        return {};
    return folder_failure(folder.exists() ? ENOTDIR : ENOENT, QFile::encodeName(info.path()));
}

HANDLE open_handle(const QString& path, DWORD access, DWORD disposition)
{
    return ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on disk as a read or a save sees it, through the system's own calls so that a failure
// keeps its reason (another program holding the file or a part of it).
class HandleFile final : public WritableFile {
public:
    explicit HandleFile(HANDLE handle) : handle_(handle) {}
    ~HandleFile() override { close(); }
    HandleFile(const HandleFile&) = delete;
    HandleFile& operator=(const HandleFile&) = delete;

    HANDLE handle() const { return handle_; }
    // Hands the handle over to whoever closes it then.
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    bool close()
    {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return record(closed);
    }
    qint64 size() override
    {
        LARGE_INTEGER size{};
        return record(::GetFileSizeEx(handle_, &size) != 0) ? static_cast<qint64>(size.QuadPart) : -1;
    }
    qint64 read_at(qint64 offset, char* into, qint64 count) override
    {
        DWORD done = 0;
        OVERLAPPED at = at_offset(offset);
        if (::ReadFile(handle_, into, chunk(count), &done, &at) != 0 || ::GetLastError() == ERROR_HANDLE_EOF)
            return done;
        record(false);
        return -1;
    }
    qint64 write_at(qint64 offset, const char* from, qint64 count) override
    {
        DWORD done = 0;
        OVERLAPPED at = at_offset(offset);
        return record(::WriteFile(handle_, from, chunk(count), &done, &at) != 0) ? qint64{done} : -1;
    }
    bool truncate(qint64 size) override
    {
        // A file already of that size is left alone: Wine asks the disk for room even then, and
        // a full disk would fail the putting back of a save.
        if (this->size() == size)
            return true;
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = size;
        return record(::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end) != 0);
    }
    bool sync() override { return record(::FlushFileBuffers(handle_) != 0); }
    QString failure() const override { return windows_reason(error_); }

private:
    static DWORD chunk(qint64 count) { return static_cast<DWORD>(std::min<qint64>(count, 1 << 30)); }
    static OVERLAPPED at_offset(qint64 offset)
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }
    bool record(bool ok)
    {
        if (!ok)
            error_ = ::GetLastError();
        return ok;
    }
    HANDLE handle_;
    DWORD error_ = ERROR_SUCCESS;
};

// What an open handle is, when it is not a file on a disk.
QString not_on_disk(HANDLE handle)
{
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return {};
    case FILE_TYPE_PIPE:
        return QStringLiteral("it is not a regular file but a pipe");
    default:
        return device_refusal;
    }
}

// What identifies an open file: the volume and the file's index stand for the device and the
// inode.
std::optional<FileStamp> stamp_of(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = static_cast<qint64>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    // 100 ns ticks since 1601.
    const auto ticks = static_cast<qint64>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32)
                                           | info.ftLastWriteTime.dwLowDateTime);
    stamp.modified_ns = (ticks - 116'444'736'000'000'000) * 100;
    stamp.regular = ::GetFileType(handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return stamp;
}

// Opens a regular file to be read, refusing anything else without opening a device and a file
// larger than `refuse_above` (-1: any size) before reading it; fills in the size, the stamp, or
// the reason. Gives the handle, or INVALID_HANDLE_VALUE.
HANDLE open_for_reading(const QString& path, qint64 refuse_above, FileRead& result)
{
    if (names_a_device(path)) {
        result.reason = device_refusal;
        return INVALID_HANDLE_VALUE;
    }
    if (QFileInfo(path).isDir()) {
        result.reason = QStringLiteral("it is not a regular file but a folder");
        return INVALID_HANDLE_VALUE;
    }
    HandleFile file(open_handle(path, GENERIC_READ, OPEN_EXISTING));
    if (file.handle() == INVALID_HANDLE_VALUE) {
        result.reason = windows_reason(::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    if (const QString other = not_on_disk(file.handle()); !other.isEmpty()) {
        result.reason = other;
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<FileStamp> stamp = stamp_of(file.handle());
    if (!stamp) {
        result.reason = windows_reason(::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    result.stamp = *stamp;
    result.size = stamp->size;
    if (refuse_above >= 0 && result.size > refuse_above) {
        result.reason = too_long(result.size, refuse_above);
        return INVALID_HANDLE_VALUE;
    }
    return file.release();
}

#endif

}  // namespace

QString qt_path(const std::filesystem::path& path)
{
#ifndef _WIN32
    return QString::fromStdString(path.native());
#else
    return QDir::fromNativeSeparators(QString::fromStdWString(path.native()));
#endif
}

std::filesystem::path std_path(const QString& text)
{
#ifndef _WIN32
    return std::filesystem::path(text.toStdString());
#else
    return std::filesystem::path(text.toStdWString());
#endif
}

FileRead read_regular_file(const QString& path, ReadLimits limits)
{
    FileRead result;
#ifndef _WIN32
    const int fd = open_for_reading(path, limits.refuse_above, result);
    if (fd < 0)
        return result;
    const Descriptor file(fd);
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
    HandleFile file(open_for_reading(path, limits.refuse_above, result));
    if (file.handle() == INVALID_HANDLE_VALUE)
        return result;
    const qint64 wanted = limits.leading >= 0 ? std::min(limits.leading, result.size) : result.size;
    result.bytes.resize(wanted);
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = file.read_at(got, result.bytes.data() + got, wanted - got);
        if (n < 0) {
            result.reason = file.failure();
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

// Temporary files beside a file are named ".NAME.~" and six letters and digits of their own; the
// kept copy of its old contents ".NAME.~old".
constexpr qsizetype kTemporaryLetters = 6;

QByteArray beside(const QByteArray& target, const char* suffix)
{
    return folder_of(target) + "/." + name_of(target) + ".~" + suffix;
}

QByteArray kept_copy_name(const QByteArray& target) { return beside(target, "old"); }

// A new file beside `target`, hidden, under a name of its own. It is locked while it is open, so
// that another save of the same file does not take it for one left by an interrupted save.
Temporary make_temporary(const QByteArray& target, mode_t mode)
{
    const QByteArray stem = beside(target, "");
    Temporary temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 number = QRandomGenerator::global()->bounded(2176782336u);  // 36 to the 6th
        temp.path = stem + QByteArray::number(number, 36).rightJustified(kTemporaryLetters, '0');
        temp.fd = open_retrying(temp.path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (temp.fd >= 0 || errno != EEXIST)
            break;
    }
    temp.error = temp.fd >= 0 ? 0 : errno;
    if (temp.fd >= 0)
        ::flock(temp.fd, LOCK_EX | LOCK_NB);
    return temp;
}

// Removes the temporary files that saves of `target` left behind when they were interrupted:
// regular files of the temporary name that no running save holds locked.
void remove_leftover_temporaries(const QByteArray& target)
{
    const QByteArray folder = folder_of(target);
    const QByteArray stem = "." + name_of(target) + ".~";
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.size() != stem.size() + kTemporaryLetters || !name.startsWith(stem))
            continue;
        const QByteArrayView letters = name.sliced(stem.size());
        if (!std::all_of(letters.begin(), letters.end(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// After a name came or went in the folder: the folder's entries go to the disk too.
FileSave sync_folder(const QByteArray& folder, const char* done = "the new contents are in place")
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
    return failed(QStringLiteral("%1, but the folder \"%2\" could not be synced to the disk, so they may be "
                                 "lost if the system stops now: %3")
                      .arg(QLatin1String(done), shown(folder), system_reason(error)));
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

// The saved file's stamp, for a done save.
FileSave done_with_stamp(FileSave done, int fd)
{
    struct stat info {};
    if (done.ok && ::fstat(fd, &info) == 0)
        done.stamp = stamp_of(info);
    return done;
}

// The file a save writes, as the save finds it.
struct Target {
    QByteArray path;  // links followed
    bool exists = false;
    struct stat info {};
    std::unique_ptr<DescriptorFile> old;  // the old file, opened to be written (and read, when readable)
    bool readable = true;
};

// Links followed to the file they name, which must be a regular file or none; an existing one is
// opened to be written.
FileSave find_target(const QString& path, Target& target)
{
    const Resolved resolved = resolve_links(QFile::encodeName(path));
    target.path = resolved.path;
    const QByteArray folder = folder_of(target.path);
    if (resolved.error != 0)
        return failed(resolved.error == ELOOP ? QStringLiteral("its links lead round in a circle")
                                              : path_failure(resolved.error, folder));
    target.exists = ::stat(target.path.constData(), &target.info) == 0;
    if (!target.exists && errno != ENOENT)
        return failed(path_failure(errno, folder));
    // Looked at before opening: opening a device or a FIFO can itself do something.
    if (target.exists && !S_ISREG(target.info.st_mode))
        return failed(not_regular(target.info.st_mode));
    if (!target.exists)
        return {true, {}};
    constexpr int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open_retrying(target.path.constData(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) {
        target.readable = false;
        fd = open_retrying(target.path.constData(), O_WRONLY | flags);
    }
    if (fd < 0) {
        if (errno == ENOENT)  // gone since it was looked at
            return failed(system_reason(errno));
        return failed(QStringLiteral("the file is not writable: %1").arg(system_reason(errno)));
    }
    target.old = std::make_unique<DescriptorFile>(fd, false);
    // What was opened is what counts, should the name have changed hands meanwhile.
    if (::fstat(fd, &target.info) != 0)
        return failed(system_reason(errno));
    if (!S_ISREG(target.info.st_mode))
        return failed(not_regular(target.info.st_mode));
    return {true, {}};
}

// A save that would write the file in place while the copy of an interrupted save stands beside
// it would overwrite that copy: it waits until the copy is restored or removed.
FileSave refuse_while_a_copy_stands(const QByteArray& target)
{
    const QByteArray copy = kept_copy_name(target);
    struct stat info {};
    if (::lstat(copy.constData(), &info) != 0)
        return {true, {}};
    return failed(QStringLiteral("a copy of its contents from before a save that was interrupted stands beside it "
                                 "as \"%1\"; restore the file from it or remove it first")
                      .arg(shown(copy)));
}

// A temporary file with the old file's owner, group and mode, that may take its place; none
// (fd -1) where it would not keep everything (other names, extended attributes, an owner that
// cannot be given) or cannot be made.
Temporary replacement_for(const Target& target)
{
    if (target.exists && (target.info.st_nlink != 1 || has_extended_attributes(target.old->descriptor())))
        return {};
    Temporary temp = make_temporary(target.path, target.exists ? 0600 : 0666);
    if (temp.fd >= 0 && target.exists && !take_owner_and_mode(temp.fd, target.info)) {
        ::close(temp.fd);
        ::unlink(temp.path.constData());
        return {};
    }
    return temp;
}

// Writes all of `data` to a descriptor at its position, as a file copied from start to end is
// written.
bool write_on(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Keeps a complete copy of the old file's contents beside it, with its times, synced, before the
// file is written in place: made under a temporary name and renamed when whole, so that a copy
// under the kept copy's name is always complete.
FileSave keep_copy(const Target& target)
{
    Temporary temp = make_temporary(target.path, 0600);
    if (temp.fd < 0)
        return failed(folder_failure(temp.error, folder_of(target.path)));
    DescriptorFile copy(temp.fd, true);
    const int from = target.old->descriptor();
    QString reason;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    if (::lseek(from, 0, SEEK_SET) != 0)
        reason = system_reason(errno);
    while (reason.isEmpty()) {
        const ssize_t n = ::read(from, chunk.data(), static_cast<size_t>(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            reason = system_reason(errno);
        if (n <= 0)
            break;
        if (!write_on(temp.fd, chunk.constData(), n))
            reason = system_reason(errno);
    }
    const struct timespec times[2] = {target.info.st_atim, target.info.st_mtim};
    if (reason.isEmpty() && ::futimens(temp.fd, times) != 0)
        reason = system_reason(errno);
    if (reason.isEmpty() && !copy.sync())
        reason = copy.failure();
    if (reason.isEmpty() && !copy.close())
        reason = copy.failure();
    if (reason.isEmpty() && ::rename(temp.path.constData(), kept_copy_name(target.path).constData()) != 0)
        reason = system_reason(errno);
    if (!reason.isEmpty()) {
        ::unlink(temp.path.constData());
        return failed(reason);
    }
    // A copy the folder does not keep for sure is no copy: it would only stand in the way.
    const FileSave synced = sync_folder(folder_of(target.path), "the copy is made");
    if (!synced.ok)
        ::unlink(kept_copy_name(target.path).constData());
    return synced;
}

// The kept copy removed once the file's new contents are on the disk.
FileSave remove_kept_copy(const QByteArray& target)
{
    const QByteArray copy = kept_copy_name(target);
    if (::unlink(copy.constData()) != 0 && errno != ENOENT)
        return failed(QStringLiteral("the new contents are in place, but the copy of the old ones, \"%1\", could not "
                                     "be removed: %2")
                          .arg(shown(copy), system_reason(errno)));
    return sync_folder(folder_of(target));
}

QString kept_in(const QByteArray& target)
{
    return QStringLiteral("its old contents are kept in \"%1\"").arg(shown(kept_copy_name(target)));
}

// Puts the kept copy's bytes back into the file from its start, shortens it to their length, gives
// it the copy's times and syncs it.
FileSave put_back(const QByteArray& target, DescriptorFile& file)
{
    const int fd = open_retrying(kept_copy_name(target).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(system_reason(errno));
    DescriptorFile copy(fd, false);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed(system_reason(errno));
    if (!S_ISREG(info.st_mode))
        return failed(QStringLiteral("its copy is not a regular file but %1").arg(kind_of(info.st_mode)));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < info.st_size;) {
        const qint64 n = copy.read_at(at, chunk.data(), chunk.size());
        if (n < 0)
            return failed(copy.failure());
        if (n == 0)
            return failed(QStringLiteral("its copy became shorter while it was read"));
        for (qint64 done = 0; done < n;) {
            const qint64 written = file.write_at(at + done, chunk.constData() + done, n - done);
            if (written <= 0)
                return failed(written < 0 ? file.failure() : QStringLiteral("the disk took no more bytes"));
            done += written;
        }
        at += n;
    }
    if (!file.truncate(static_cast<qint64>(info.st_size)))
        return failed(file.failure());
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(file.descriptor(), times);
    if (!file.sync())
        return failed(QStringLiteral("the disk did not confirm the old contents: %1").arg(file.failure()));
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
    done = done_with_stamp(done, out.descriptor());
    if (done.ok && !out.close())
        done = failed(out.failure());
    if (done.ok && ::rename(temp.path.constData(), target.constData()) != 0)
        done = failed(
            QStringLiteral("the new contents could not take the old file's place: %1").arg(system_reason(errno)));
    if (!done.ok) {
        ::unlink(temp.path.constData());
        return done;
    }
    const FileSave synced = sync_folder(folder_of(target));
    return synced.ok ? done : synced;
}

// A new file made under its own name, when no temporary one may be made beside it.
FileSave create(const QByteArray& target, QByteArrayView leading)
{
    const int fd = open_retrying(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return failed(folder_failure(errno, folder_of(target)));
    DescriptorFile out(fd, true);
    FileSave done = done_with_stamp(write_replacement(out, leading, nullptr), fd);
    if (done.ok && !out.close())
        done = failed(out.failure());
    if (!done.ok) {
        ::unlink(target.constData());
        return done;
    }
    const FileSave synced = sync_folder(folder_of(target));
    return synced.ok ? done : synced;
}

// In place, with a complete copy of the old contents kept beside the file until the new ones are
// on the disk, so that a save the program or the system does not live to finish can be undone.
// Where no copy can be made (no room for it, a folder that may not be written, a name too long
// for the copy's), the old bytes are kept in memory alone, to be put back on a failure.
FileSave write_in_place_keeping_copy(Target& target, QByteArrayView leading)
{
    const bool kept = keep_copy(target).ok;
    FileSave done = done_with_stamp(write_in_place(*target.old, leading), target.old->descriptor());
    if (!kept)
        return done;
    if (done.damaged) {
        done.reason += QStringLiteral("; ") + kept_in(target.path);
        return done;
    }
    const FileSave removed = remove_kept_copy(target.path);
    return removed.ok || !done.ok ? done : removed;
}

FileSave save_posix(const QString& path, QByteArrayView leading)
{
    Target target;
    if (FileSave found = find_target(path, target); !found.ok)
        return found;
    if (!target.readable && target.info.st_size > leading.size())
        return failed(QStringLiteral("its bytes past the first %1 cannot be read to keep them: %2")
                          .arg(grouped_count(leading.size()), system_reason(EACCES)));
    if (FileSave copy = refuse_while_a_copy_stands(target.path); !copy.ok)
        return copy;
    remove_leftover_temporaries(target.path);
    if (const Temporary temp = replacement_for(target); temp.fd >= 0)
        return replace(target.path, temp, leading, target.old.get(), target.exists ? &target.info : nullptr);
    if (!target.exists)
        return create(target.path, leading);
    if (!target.readable)
        return failed(QStringLiteral("its first bytes cannot be read to keep them: %1").arg(system_reason(EACCES)));
    return write_in_place_keeping_copy(target, leading);
}

// Puts the old contents back from the kept copy after a failed or given-up save in place, and
// removes the copy; on a failure the copy stays and the reason says where.
FileSave restore_in_place(const QByteArray& target, DescriptorFile& file)
{
    const FileSave back = put_back(target, file);
    if (!back.ok) {
        FileSave damaged
            = failed(QStringLiteral("writing its old contents back failed (%1), so the file may be damaged; %2")
                         .arg(back.reason, kept_in(target)));
        damaged.damaged = true;
        return damaged;
    }
    const QByteArray copy = kept_copy_name(target);
    if (::unlink(copy.constData()) != 0)
        return failed(QStringLiteral("its old contents are back, but their copy \"%1\" could not be removed: %2")
                          .arg(shown(copy), system_reason(errno)));
    return sync_folder(folder_of(target), "the old contents are back");
}

#else

FileSave save_windows(const QString& path, QByteArrayView leading)
{
    if (names_a_device(path))
        return failed(device_refusal);
    if (const QString missing = folder_missing(path); !missing.isEmpty())
        return failed(missing);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failed(QStringLiteral("it is not a regular file but %1")
                          .arg(info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a plain file")));
    // Written in place: a file replaced by another would lose its access list, links and streams.
    HANDLE handle = open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = open_handle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            const int number = errno_of(error);
            return failed(number > 0 ? folder_failure(number, QFile::encodeName(info.path())) : windows_reason(error));
        }
        HandleFile out(handle);
        FileSave done = write_replacement(out, leading, nullptr);
        if (done.ok)
            done.stamp = stamp_of(handle).value_or(FileStamp{});
        if (done.ok && !out.close())
            done = failed(out.failure());
        if (!done.ok) {
            out.close();
            QFile::remove(path);
        }
        return done;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return failed(windows_reason(error));
        return failed(QStringLiteral("the file is not writable: %1").arg(windows_reason(error)));
    }
    HandleFile file(handle);
    if (const QString other = not_on_disk(handle); !other.isEmpty())
        return failed(other);
    FileSave done = write_in_place(file, leading);
    if (done.ok)
        done.stamp = stamp_of(handle).value_or(FileStamp{});
    if (done.ok && !file.close())
        done = failed(file.failure());
    return done;
}

#endif

}  // namespace

#ifndef _WIN32

struct StreamedSave::State {
    enum class Way { refused, replace, create, in_place };
    Way way = Way::refused;
    QString refusal;
    Target target;
    Temporary temp;                       // replace: the temporary file; create: the new file itself
    std::unique_ptr<DescriptorFile> out;  // where the bytes go: the temporary, the new or the old file
    std::unique_ptr<QIODevice> device;
    bool ended = false;
};

namespace {

// The way a streamed save takes, or why it cannot begin.
QString begin_streamed_save(const QString& path, StreamedSave::State& s)
{
    if (FileSave found = find_target(path, s.target); !found.ok)
        return found.reason;
    if (FileSave copy = refuse_while_a_copy_stands(s.target.path); !copy.ok)
        return copy.reason;
    remove_leftover_temporaries(s.target.path);
    if (s.temp = replacement_for(s.target); s.temp.fd >= 0) {
        s.way = StreamedSave::State::Way::replace;
        s.out = std::make_unique<DescriptorFile>(s.temp.fd, true);
        return {};
    }
    if (!s.target.exists) {
        const int fd
            = open_retrying(s.target.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0)
            return folder_failure(errno, folder_of(s.target.path));
        s.way = StreamedSave::State::Way::create;
        s.temp = {fd, s.target.path, 0};
        s.out = std::make_unique<DescriptorFile>(fd, true);
        return {};
    }
    if (!s.target.readable)
        return QStringLiteral("it is written in place, and its old contents cannot be read to keep them: %1")
            .arg(system_reason(EACCES));
    // Unlike the game files', a picture's old contents are not held in memory: no copy, no save.
    if (FileSave kept = keep_copy(s.target); !kept.ok)
        return QStringLiteral("it is written in place, and no copy of its old contents can be kept beside it: %1")
            .arg(kept.reason);
    s.way = StreamedSave::State::Way::in_place;
    s.out = std::move(s.target.old);
    return {};
}

}  // namespace

StreamedSave::StreamedSave(const QString& path) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.refusal = begin_streamed_save(path, s);
    if (!s.refusal.isEmpty()) {
        s.way = State::Way::refused;
        s.device = std::make_unique<QBuffer>();
        return;
    }
    s.device = std::make_unique<WritableFileDevice>(*s.out);
    s.device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

StreamedSave::~StreamedSave()
{
    if (!state_->ended)
        abandon();
}

const QString& StreamedSave::refusal() const { return state_->refusal; }

QIODevice& StreamedSave::device() { return *state_->device; }

FileSave StreamedSave::commit()
{
    State& s = *state_;
    if (s.ended)
        return failed(s.refusal.isEmpty() ? QStringLiteral("it was already ended") : s.refusal);
    if (s.way == State::Way::refused) {
        s.ended = true;
        return failed(s.refusal);
    }
    const auto& device = static_cast<const WritableFileDevice&>(*s.device);
    FileSave done{true, {}};
    if (s.way == State::Way::in_place && !s.out->truncate(device.written()))
        done = failed(s.out->failure());
    if (done.ok && !s.out->sync())
        done = failed(QStringLiteral("the disk did not confirm the new contents: %1").arg(s.out->failure()));
    if (done.ok && s.target.exists)
        done = give_mode_again(*s.out, s.target.info);
    done = done_with_stamp(done, s.out->descriptor());
    if (!done.ok) {
        const FileSave back = abandon();
        if (!back.ok)
            done.reason += QStringLiteral(", and ") + back.reason;
        else if (s.way == State::Way::in_place)
            done.reason += QStringLiteral("; the file was left as it was");
        done.damaged = back.damaged;
        return done;
    }
    s.ended = true;
    if (s.way == State::Way::in_place) {
        // A failed close can be the first news of a failed write: the copy stays.
        if (!s.out->close()) {
            FileSave unsure = failed(QStringLiteral("%1; %2").arg(s.out->failure(), kept_in(s.target.path)));
            unsure.damaged = true;
            return unsure;
        }
        const FileSave removed = remove_kept_copy(s.target.path);
        return removed.ok ? done : removed;
    }
    if (!s.out->close()) {
        done = failed(s.out->failure());
    } else if (s.way == State::Way::replace && ::rename(s.temp.path.constData(), s.target.path.constData()) != 0) {
        done = failed(
            QStringLiteral("the new contents could not take the old file's place: %1").arg(system_reason(errno)));
    }
    if (!done.ok) {
        ::unlink(s.temp.path.constData());
        return done;
    }
    const FileSave synced = sync_folder(folder_of(s.target.path));
    return synced.ok ? done : synced;
}

FileSave StreamedSave::abandon()
{
    State& s = *state_;
    if (s.ended)
        return {true, {}};
    s.ended = true;
    s.device->close();
    switch (s.way) {
    case State::Way::refused:
        return {true, {}};
    case State::Way::replace:
    case State::Way::create:
        s.out->close();
        ::unlink(s.temp.path.constData());
        return {true, {}};
    case State::Way::in_place:
        break;
    }
    return restore_in_place(s.target.path, *s.out);
}

std::optional<KeptCopy> kept_copy_of(const QString& path)
{
    const QByteArray copy = kept_copy_name(resolve_links(QFile::encodeName(path)).path);
    struct stat info {};
    if (::lstat(copy.constData(), &info) != 0)
        return std::nullopt;
    return KeptCopy{QFile::decodeName(copy), static_cast<qint64>(info.st_size), stamp_of(info).modified_ns};
}

FileSave restore_kept_copy(const QString& path)
{
    Target target;
    if (FileSave found = find_target(path, target); !found.ok)
        return found;
    if (!kept_copy_of(QFile::decodeName(target.path)))
        return failed(QStringLiteral("there is no copy of its old contents beside it"));
    if (!target.exists)
        return failed(system_reason(ENOENT));
    FileSave done = restore_in_place(target.path, *target.old);
    return done_with_stamp(done, target.old->descriptor());
}

FileSave discard_kept_copy(const QString& path)
{
    const QByteArray target = resolve_links(QFile::encodeName(path)).path;
    const QByteArray copy = kept_copy_name(target);
    if (::unlink(copy.constData()) != 0)
        return failed(system_reason(errno));
    return sync_folder(folder_of(target), "the copy is removed");
}

#else

// Windows: a new file written beside the old one takes its place when complete, through Qt's
// own save. Saves there keep no copy of what they write in place (the old bytes are kept in
// memory only), so there is none to find.
struct StreamedSave::State {
    QString refusal;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QIODevice> device;
    bool ended = false;
};

StreamedSave::StreamedSave(const QString& path) : state_(std::make_unique<State>())
{
    State& s = *state_;
    const QFileInfo info(path);
    if (const QString refusal = names_a_device(path) ? device_refusal : folder_missing(path); !refusal.isEmpty()) {
        s.refusal = refusal;
        s.device = std::make_unique<QBuffer>();
        return;
    }
    if (info.exists() && !info.isFile()) {
        s.refusal = QStringLiteral("it is not a regular file but %1")
                        .arg(info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a plain file"));
        s.device = std::make_unique<QBuffer>();
        return;
    }
    s.file = std::make_unique<QSaveFile>(path);
    s.file->setDirectWriteFallback(false);
    if (!s.file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        s.refusal = s.file->errorString();
        s.file.reset();
        s.device = std::make_unique<QBuffer>();
    }
}

StreamedSave::~StreamedSave()
{
    if (!state_->ended)
        abandon();
}

const QString& StreamedSave::refusal() const { return state_->refusal; }

QIODevice& StreamedSave::device() { return state_->file ? static_cast<QIODevice&>(*state_->file) : *state_->device; }

FileSave StreamedSave::commit()
{
    State& s = *state_;
    s.ended = true;
    if (!s.file)
        return failed(s.refusal);
    if (!s.file->flush() || s.file->error() != QFileDevice::NoError || !s.file->commit()) {
        const QString reason = s.file->errorString();
        s.file->cancelWriting();
        return failed(reason);
    }
    return {true, {}};
}

FileSave StreamedSave::abandon()
{
    State& s = *state_;
    if (!s.ended && s.file)
        s.file->cancelWriting();
    s.ended = true;
    return {true, {}};
}

std::optional<KeptCopy> kept_copy_of(const QString&) { return std::nullopt; }

FileSave restore_kept_copy(const QString&)
{
    return failed(QStringLiteral("there is no copy of its old contents beside it"));
}

FileSave discard_kept_copy(const QString&)
{
    return failed(QStringLiteral("there is no copy of its old contents beside it"));
}

#endif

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
    return stamp_of(info);
#else
    // Nothing is opened by a device's name; a device is no regular file and has no identity.
    if (names_a_device(path))
        return FileStamp{};
    // Folders open too.
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                        FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileStamp> stamp = stamp_of(handle);
    ::CloseHandle(handle);
    return stamp;
#endif
}

bool same_file(const QString& a, const QString& b)
{
    const std::optional<FileStamp> first = file_stamp(a);
    const std::optional<FileStamp> second = file_stamp(b);
    if (!first || !second)
        return false;
    // Without inode numbers (where the system gives none), the resolved paths tell.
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
    if (names_a_device(path))
        return QStringLiteral("a device");
    return QFileInfo(path).isDir() ? QStringLiteral("a folder") : QStringLiteral("not a plain file");
#endif
}

OpenedFile open_regular_file(const QString& path, qint64 refuse_above)
{
    OpenedFile opened;
#ifndef _WIN32
    FileRead looked;
    const int fd = open_for_reading(path, refuse_above, looked);
    opened.reason = looked.reason;
    opened.stamp = looked.stamp;
    if (fd < 0)
        return opened;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        opened.reason = file->errorString();
        ::close(fd);
        return opened;
    }
#else
    FileRead looked;
    HandleFile checked(open_for_reading(path, refuse_above, looked));
    opened.reason = looked.reason;
    opened.stamp = looked.stamp;
    if (checked.handle() == INVALID_HANDLE_VALUE)
        return opened;
    // Handed to QFile as a descriptor of its own, which then owns the handle.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(checked.handle()), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        opened.reason = system_reason(errno);
        return opened;
    }
    checked.release();
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        opened.reason = file->errorString();
        ::_close(fd);
        return opened;
    }
#endif
    opened.file = std::move(file);
    return opened;
}

FileChange change_since(const QString& path, const FileStamp& known)
{
    const std::optional<FileStamp> now = file_stamp(path);
    if (!now)
        return FileChange::removed;
    return *now == known ? FileChange::none : FileChange::changed;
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
    if (names_a_device(path))
        return device_refusal;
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
