#pragma once

#include "files/FileStamp.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <utility>

namespace quarnel {

// A byte count as the messages show it, whatever the user's language: 204,800.
QString grouped_count(qint64 count);

// What a save did: done, or why not, in words for the user ("File too large").
struct FileSave {
    FileSave(bool done = false, QString why = {}) : ok(done), reason(std::move(why)) {}

    bool ok = false;
    QString reason;
    // A failed write in place whose old contents could not be put back either.
    bool damaged = false;
    // Of the file as saved, when the save was done.
    FileStamp stamp;
};

// An open file as a save writes it: random access, shortening, syncing. The file system gives one
// for a file on disk; a test or the fuzz target gives one that fails wherever it is told to, so
// that every way a save can fail is tried on the code the editor runs.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // -1 when the size cannot be told.
    virtual qint64 size() = 0;
    // Up to `count` bytes at `offset`: how many were read (0 at the end), or -1.
    virtual qint64 read_at(qint64 offset, char* into, qint64 count) = 0;
    // Up to `count` bytes at `offset`: how many were written (possibly fewer), or -1.
    virtual qint64 write_at(qint64 offset, const char* from, qint64 count) = 0;
    virtual bool truncate(qint64 size) = 0;
    // Makes what was written last on the disk itself.
    virtual bool sync() = 0;
    // The system's words for the last failure, such as "No space left on device".
    virtual QString failure() const = 0;
};

// A WritableFile as a device that takes a stream of bytes from the file's first one on, for writers
// that know devices (the PNG writer); the file's reason for a failed write is its error string.
class WritableFileDevice final : public QIODevice {
public:
    explicit WritableFileDevice(WritableFile& file) : file_(file) {}
    bool isSequential() const override { return true; }
    // How many bytes were taken so far.
    qint64 written() const { return written_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    WritableFile& file_;
    qint64 written_ = 0;
};

// Writes `leading` over the first bytes of a file that stays where it is (so that its links,
// owner and mode stay too): the old bytes it covers are kept in memory first, and on any failure
// they are written back and a grown file is shortened to its old size. A failure that also spoils
// the way back says so, since the file may then be damaged.
FileSave write_in_place(WritableFile& file, QByteArrayView leading);

// Fills a new, empty file with `leading` followed by whatever `old` holds past as many bytes (the
// tail the game keeps there), then syncs it. `old` may be null for a file that did not exist.
FileSave write_replacement(WritableFile& out, QByteArrayView leading, WritableFile* old);

}  // namespace quarnel
