#pragma once

#include "files/WritableFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace quarnel {

// The one place that talks to the operating system's file interface directly, for what Qt's
// file classes do not offer: opening without blocking on a FIFO or a device, telling a regular
// file from everything else, a file's identity for caches, and a save that keeps what the old
// file was (its links, owner, group and mode) and tells a failed sync from success. POSIX systems
// use open(2), fstat(2) and their kin; on Windows, where no FIFO blocks an open, Qt's own file
// classes and the C runtime's descriptors stand in.

// What was read, or why nothing was.
struct FileRead {
    bool ok = false;
    QByteArray bytes;  // at most the limit asked for
    qint64 size = 0;   // the whole file's size
    QString reason;    // why it failed, in words for the user ("it is not a regular file but a FIFO")
};

struct ReadLimits {
    // Read no more than this many bytes from the start; -1 reads the whole file.
    qint64 leading = -1;
    // Refuse, before reading anything, a file larger than this; -1 takes any size.
    qint64 refuse_above = -1;
};

// Reads a regular file from its start. Anything else (a folder, a FIFO, a device, a socket) is
// refused without blocking and without reading, with the reason saying what it is.
FileRead read_regular_file(const QString& path, ReadLimits limits = {});

// What identifies a file's content cheaply: a cache keeps a decoded picture while the stamp of
// its file stays the same.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modified_ns = 0;
    bool regular = false;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of whatever the path names (links followed); nullopt when nothing is there.
std::optional<FileStamp> file_stamp(const QString& path);

// True when both paths name one existing file (through links, other names, hard links).
bool same_file(const QString& a, const QString& b);

// "a FIFO", "a folder", "a character device", ... for a file that is not regular.
QString kind_of_special_file(const QString& path);

// Why what stands at the path is neither a regular file, nor a link that leads to one, nor
// nothing at all: "it is not a regular file but a FIFO", "it is a link to a character device",
// "it is a link that leads nowhere"; empty when it is one of those. Only looked at, never opened,
// so that nothing blocks and no device is touched.
QString refuse_unless_regular_or_absent(const QString& path);

// Saves `leading` over the first bytes of the file at `path` (links followed to the file they name),
// keeping whatever the file holds past them; a missing file is made. Anything but a regular file
// is refused before it is opened. Where it keeps everything (one link, owner and group and mode
// that can be given again, a writable folder, a temporary name that fits), the new contents go to
// a temporary file beside the old one, are synced and then take its place, and the folder is
// synced after; otherwise the file is written in place with its old bytes kept to put back on a
// failure. On Windows an existing file is always written in place. A failure leaves the old file
// as it was, unless the reason says otherwise.
FileSave save_regular_file(const QString& path, QByteArrayView leading);

// Called first thing in main: a write past a file-size limit (ulimit -f) then fails with "File too
// large" like any other failed write instead of ending the program with SIGXFSZ.
void keep_running_past_file_size_limits();

}  // namespace quarnel
