#pragma once

#include "files/FileStamp.h"
#include "files/WritableFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace quarnel {

// The one place that talks to the operating system's file interface directly, for what Qt's
// file classes do not offer: opening without blocking on a FIFO or a device, telling a regular
// file from everything else, a file's identity for caches, and a save that keeps what the old
// file was (its links, owner, group and mode) and tells a failed sync from success. POSIX systems
// use open(2), fstat(2) and their kin; on Windows, where no FIFO blocks an open, Qt's own file
// classes and the C runtime's descriptors stand in.

// A path as Qt holds it and as the C++ library does, name for name on every system: the bytes of
// the name on POSIX systems, UTF-16 on Windows (where a narrow string would lose what the code
// page cannot hold), and '/' between the parts as Qt writes them.
QString qt_path(const std::filesystem::path& path);
std::filesystem::path std_path(const QString& text);

// What was read, or why nothing was.
struct FileRead {
    bool ok = false;
    QByteArray bytes;  // at most the limit asked for
    qint64 size = 0;   // the whole file's size
    QString reason;    // why it failed, in words for the user ("it is not a regular file but a FIFO")
    FileStamp stamp;   // of the file that was opened, taken before it was read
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

// A regular file opened to be read as a stream, so that a large one is never held whole: the same
// refusals as read_regular_file (a file larger than `refuse_above` too, -1 taking any size),
// without reading anything.
struct OpenedFile {
    std::unique_ptr<QFile> file;  // open for reading; null when refused
    FileStamp stamp;
    QString reason;
};
OpenedFile open_regular_file(const QString& path, qint64 refuse_above = -1);

// The stamp of whatever the path names (links followed); nullopt when nothing is there.
std::optional<FileStamp> file_stamp(const QString& path);

// Whether the file at `path` is still the one whose stamp was taken when it was read or saved:
// `changed` when its size, modification time or file (inode) differ, `removed` when nothing is
// there any more.
enum class FileChange { none, changed, removed };
FileChange change_since(const QString& path, const FileStamp& known);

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

// A save that writes a file in place (one with other names, or whose owner, mode or extended
// attributes a new file could not take) first keeps a complete copy of its old contents beside it,
// synced, as ".NAME.~old", and removes the copy once the new contents are on the disk. A copy
// found there means such a save was interrupted (the program or the system stopped mid-write),
// and the file may hold part old, part new contents. While it stands every save of the file is
// refused, so that the copy is never lost unseen: the file is restored from it, or it is removed.
// (Saves made on Windows keep no copy, so none is found there.)
struct KeptCopy {
    QString path;  // the copy's own path
    qint64 size = 0;
    qint64 modified_ns = 0;  // the old file's modification time, which the copy keeps
};
// The copy beside the file at `path` (symbolic links followed to the file a save writes; a file of
// several names has it beside the name it was saved through), if one stands.
std::optional<KeptCopy> kept_copy_of(const QString& path);
// Puts the copy's bytes back into the file in place (it keeps its links, owner and mode) with
// their old modification time, syncs them, then removes the copy. On a failure the copy stays.
FileSave restore_kept_copy(const QString& path);
// Removes the copy, leaving the file as it is.
FileSave discard_kept_copy(const QString& path);

// A whole new file written as a stream of any length (a picture), saved as safely as the game
// files: anything but a regular file, and links that lead round in a circle, are refused before
// anything is written; the new contents go to a temporary file beside the old one that takes its
// place, synced, only once they are complete, or, where that would not keep what the old file was
// (its links, owner, mode), into the file itself with a kept copy of its old contents beside it
// that puts them back on a failure or when the save is given up. Temporary files that an
// interrupted save of the same file left are removed first.
class StreamedSave {
public:
    explicit StreamedSave(const QString& path);
    // Gives the save up unless it was committed.
    ~StreamedSave();
    StreamedSave(const StreamedSave&) = delete;
    StreamedSave& operator=(const StreamedSave&) = delete;

    // Why the save cannot begin; empty when device() may be written.
    const QString& refusal() const;
    // Where the new contents go, from their first byte; a failed write sets its error string.
    QIODevice& device();
    // Ends the save with the new contents in place and on the disk, or with the reason why not
    // and the old file as it was, unless the reason says otherwise.
    FileSave commit();
    // Gives the save up: the old file as it was, or no file where there was none. Not ok only when
    // the old contents could not be put back, and then the reason says where they are kept.
    FileSave abandon();

    struct State;  // the way the save takes and its files; opaque

private:
    std::unique_ptr<State> state_;
};

// Called first thing in main: a write past a file-size limit (ulimit -f) then fails with "File too
// large" like any other failed write instead of ending the program with SIGXFSZ.
void keep_running_past_file_size_limits();

}  // namespace quarnel
