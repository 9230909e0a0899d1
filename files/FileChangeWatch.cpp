/*
 * Turns inotify events into a list of paths to look at again, or into one flag that says every
 * path is in doubt. The caller stamps a file and then calls follow, which watches both the file
 * and its folder; take_changes later drains the queue and maps watch numbers back to paths through
 * the hashes. Once it reports everything, all watches are gone and each file must be followed
 * anew. Without inotify, follow refuses every file.
 */
#include "files/FileChangeWatch.h"

#include <QFile>

#ifdef __linux__
#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace quarnel {

#ifdef __linux__

namespace {

// File systems on which every change is made through this kernel, which therefore tells it.
// Network shares, FUSE and anything not listed are left to the stat of every look.
bool is_local_file_system(const QByteArray& folder)
{
    struct statfs info {};
    if (::statfs(folder.constData(), &info) != 0)
        return false;
    // Where f_type is a signed 32-bit number, 0x9123683E would read as negative; the cast lets it
    // match its label.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0x794C7630UL:  // overlayfs
    case 0x2FC12FC1UL:  // zfs
    case 0xF2F52010UL:  // f2fs
    case 0x4D44UL:      // vfat
    case 0x2011BAB0UL:  // exfat
    case 0x5346544EUL:  // ntfs
    case 0x7366746EUL:  // ntfs3
        return true;
    default:
        return false;
    }
}

// The two move events catch a file replaced by a rename, which never touches the old inode's
// contents. IN_ONLYDIR makes the watch fail if the path no longer names a folder.
constexpr std::uint32_t kFolderEvents
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// IN_DONT_FOLLOW covers a symbolic link put at the path after the lstat in follow: its target is
// not watched by mistake.
constexpr std::uint32_t kFileEvents
    = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;

// stat follows links, so a folder reached through a link is known by the folder it leads to, and a
// redirected link shows as a new identity.
bool identity(const QByteArray& path, std::uint64_t& device, std::uint64_t& inode)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    device = static_cast<std::uint64_t>(info.st_dev);
    inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

}  // namespace

FileChangeWatch::FileChangeWatch() = default;

FileChangeWatch::~FileChangeWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileChangeWatch::follow(const QString& path, const FileStamp& stamp)
{
    // Opened when first needed: a cache that never follows a file holds no inotify instance.
    if (fd_ < 0 && !opened_) {
        // Set before the attempt, so that a failed start is not tried again for each file.
        opened_ = true;
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    if (fd_ < 0 || !stamp.regular)
        return false;
    const qsizetype slash = path.lastIndexOf(u'/');
    // A bare "a.map" gives -1 and "/a.map" gives 0; both are refused, since neither leaves a
    // folder path before the slash.
    if (slash <= 0)
        return false;
    const QByteArray file = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(file.constData(), &link) != 0 || !S_ISREG(link.st_mode) || link.st_nlink != 1)
        return false;

    const QString folder_path = path.left(slash);
    auto folder = folders_.find(folder_path);
    if (folder == folders_.end()) {
        const QByteArray encoded = QFile::encodeName(folder_path);
        Folder f;
        // The identity is taken before the watch is added. If the folder is swapped in between,
        // the old numbers stay here and take_changes finds the mismatch.
        if (!is_local_file_system(encoded) || !identity(encoded, f.device, f.inode))
            return false;
        f.watch = ::inotify_add_watch(fd_, encoded.constData(), kFolderEvents);
        if (f.watch < 0)
            return false;
        folder_of_watch_.insert(f.watch, folder_path);
        folder = folders_.insert(folder_path, f);
    }
    // Adding a watch to an inode already watched gives back the same number, so following a file
    // again is harmless and its path must not be listed twice.
    const int watch = ::inotify_add_watch(fd_, file.constData(), kFileEvents);
    if (watch < 0)
        return false;
    QList<QString>& names = files_of_watch_[watch];
    if (!names.contains(path))
        names.append(path);
    // A change between the stamp and the watch would go untold: the file must still be as stamped.
    const std::optional<FileStamp> now = file_stamp(path);
    // The watch stays even when this gives false, so take_changes may name a path that follow
    // refused.
    return now && *now == stamp;
}

FileChangeWatch::Changes FileChangeWatch::take_changes()
{
    Changes changes;
    if (fd_ < 0)
        return changes;
    alignas(inotify_event) char buffer[16384];
    // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends
    // there.
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in length: the fixed part is 16 bytes, so one with a 16-byte padded name
            // moves at by 32, and one without a name by 16.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changes.everything = true;
                continue;
            }
            // One write can bring several events, so a path may appear in the result more than
            // once.
            if (const auto files = files_of_watch_.find(event->wd); files != files_of_watch_.end()) {
                changes.paths += *files;
                // The kernel has dropped this watch, as after a deletion; the file needs a new
                // follow to be watched again.
                if (event->mask & IN_IGNORED)
                    files_of_watch_.erase(files);
                continue;
            }
            const auto folder = folder_of_watch_.find(event->wd);
            if (folder == folder_of_watch_.end())
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                changes.everything = true;
                continue;
            }
            // The name may belong to a file nobody followed, since the folder tells of all its
            // entries. Without a name the event concerns the folder itself.
            if (event->len > 0)
                changes.paths.append(*folder + u'/' + QFile::decodeName(event->name));
        }
    }
    // A folder on the way renamed or replaced: its path now names another folder.
    for (auto f = folders_.cbegin(); f != folders_.cend() && !changes.everything; ++f) {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // A folder that can no longer be looked at counts as replaced.
        if (!identity(QFile::encodeName(f.key()), device, inode) || device != f->device || inode != f->inode)
            changes.everything = true;
    }
    if (changes.everything)
        forget_all();
    return changes;
}

void FileChangeWatch::forget_all()
{
    for (auto w = folder_of_watch_.cbegin(); w != folder_of_watch_.cend(); ++w)
        ::inotify_rm_watch(fd_, w.key());
    // Removing a watch the kernel has already dropped merely fails, so the result is not looked
    // at.
    for (auto w = files_of_watch_.cbegin(); w != files_of_watch_.cend(); ++w)
        ::inotify_rm_watch(fd_, w.key());
    folders_.clear();
    folder_of_watch_.clear();
    files_of_watch_.clear();
    // What the removals themselves report is no news.
    alignas(inotify_event) char buffer[16384];
    // Real changes may be discarded here as well, but the caller is already told that everything
    // may have changed.
    while (::read(fd_, buffer, sizeof buffer) > 0) {}
}

#else

FileChangeWatch::FileChangeWatch() = default;
FileChangeWatch::~FileChangeWatch() = default;
bool FileChangeWatch::follow(const QString&, const FileStamp&) { return false; }
FileChangeWatch::Changes FileChangeWatch::take_changes() { return {}; }
void FileChangeWatch::forget_all() {}

#endif

}  // namespace quarnel
