#pragma once

#include <QtGlobal>

#include <cstdint>

namespace quarnel {

// What identifies a file's content cheaply: its device and inode (its file id), its size and its
// modification time. A cache keeps a decoded picture while the stamp of its file stays the same,
// and the editor tells a file that another program changed since it was read or saved from one
// that stayed as it was.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modified_ns = 0;
    bool regular = false;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace quarnel
