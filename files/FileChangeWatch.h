#pragma once

#include "files/FileSystem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

namespace quarnel {

// Which of the files a cache keeps may have changed since they were last looked at, as the kernel
// tells it (inotify), so that a cache need not stat each of them at every look: one read of the
// watch and one stat of each folder stand in for a stat of every file. A file is followed only
// where the kernel surely tells every change to it:
// - a regular file of one name, not a symbolic link (the link's target would change unseen);
// - on a local file system (a change made by another machine on a network share goes untold);
// - its own inode watched (a write through another hard link shows there), and its folder too
//   (a file put in its place by a rename, a deletion);
// - the folder still the one first watched (a folder on its path renamed or replaced is seen by
//   the folder's stat, since no watch on the folder itself tells it).
// Anything that cannot be followed is left to the stat of every look. Where there is no inotify
// (other systems, a limit reached), nothing is followed.
class FileChangeWatch {
public:
    FileChangeWatch();
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // Starts following the file at path, whose stamp was just taken; false when it cannot be
    // followed (see above) or changed meanwhile.
    bool follow(const QString& path, const FileStamp& stamp);

    // What happened since the last call: the followed paths that may have changed, or, when the
    // kernel lost count or a folder is no longer the one watched, that every one may have.
    struct Changes {
        bool everything = false;
        QList<QString> paths;
    };
    Changes take_changes();

    // What to wait on for news: readable when take_changes has some; -1 while nothing is followed
    // (and always where there is no inotify).
    int descriptor() const { return fd_; }

private:
    struct Folder {
        int watch = -1;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    void forget_all();

    int fd_ = -1;
    bool opened_ = false;                        // inotify asked for once, on the first file to follow
    QHash<QString, Folder> folders_;             // by folder path
    QHash<int, QString> folder_of_watch_;        // folder watch -> folder path
    QHash<int, QList<QString>> files_of_watch_;  // file watch -> followed paths (one inode, its names)
};

}  // namespace quarnel
