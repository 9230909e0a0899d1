#pragma once

// Files and processes for the tests: bytes made and read back, a file that fails part-way, and
// (on POSIX systems) running a piece of a test in a child process and FIFOs.

#include "files/WritableFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace quarnel::test {

QByteArray random_bytes(quint32 seed, qint64 size);
bool write_file(const QString& path, const QByteArray& bytes);
// The whole file, or "<unreadable>".
QByteArray read_file(const QString& path);
// Whether the path names a character device, as /dev/null and /dev/zero do on most systems: a test
// that needs one looks first, and skips where it is not so.
bool is_character_device(const QString& path);

// std::filesystem::last_write_time(path, time), for folders too on Windows (where the C runtime
// cannot set a folder's time); throws filesystem_error on a failure as it does.
void set_last_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time);

#ifndef _WIN32
// Runs `body` in a forked child and gives back the text it returned, or a text that says how the
// child failed. `body` must not use QTest macros: the parent checks what it returns.
QString run_in_child(const std::function<QString()>& body);

// In a child: take the identity of user and group nobody, so that file permissions apply even when
// the tests run as root. Gives false when that is not possible.
bool become_nobody();

// A FIFO that nobody writes to, as a hostile folder may hold one. Should the code under test open it
// to read and wait there for a writer, a watch lets it go after a few seconds and remembers that,
// so that the test fails instead of hanging.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(const QString& path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    bool made() const { return made_; }
    // Whether anyone was found waiting to read it.
    bool reader_was_waiting() const { return released_; }

private:
    QString path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread watch_;
};
#endif

// A device that hands out or takes `limit` bytes and then fails, like a disk that goes bad.
class FailingDevice final : public QIODevice {
public:
    FailingDevice(QByteArray contents, qint64 limit) : contents_(std::move(contents)), limit_(limit) {}
    QByteArray written;

protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    QByteArray contents_;
    qint64 limit_;
    qint64 position_ = 0;
};

// A file in memory that fails where it is told, like a disk that goes bad: the same failures as
// a real one, at any point a save reaches.
class FailingFile final : public WritableFile {
public:
    explicit FailingFile(QByteArray bytes = {}) : contents(std::move(bytes)) {}

    QByteArray contents;
    // A write that would take the bytes written in all past this many writes up to it and fails
    // (-1: never). A passing fault fails once; a lasting one fails every write after it too.
    qint64 fail_writes_after = -1;
    bool lasting_write_failure = false;
    // Reads fail once this many bytes have been read in all (-1: never).
    qint64 fail_reads_after = -1;
    // The sync of this number fails, counting from 1 (0: none); with lasting_sync_failure all
    // after it fail too.
    int failing_sync = 0;
    bool lasting_sync_failure = false;
    bool fail_truncate = false;
    bool fail_size = false;
    QString error = QStringLiteral("Input/output error");

    int syncs = 0;
    qint64 bytes_written = 0;

    qint64 size() override { return fail_size ? -1 : contents.size(); }
    qint64 read_at(qint64 offset, char* into, qint64 count) override;
    qint64 write_at(qint64 offset, const char* from, qint64 count) override;
    bool truncate(qint64 size) override;
    bool sync() override;
    QString failure() const override { return error; }

private:
    qint64 bytes_read_ = 0;
};

}  // namespace quarnel::test
