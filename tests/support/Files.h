#pragma once

// Files and processes for the tests: bytes made and read back, a file that fails part-way, and
// running a piece of a test in a child process.

#include "files/WritableFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quarnel::test {

QByteArray random_bytes(quint32 seed, qint64 size);
bool write_file(const QString& path, const QByteArray& bytes);
// The whole file, or "<unreadable>".
QByteArray read_file(const QString& path);

// Runs `body` in a forked child and gives back the text it returned, or a text that says how the
// child failed. `body` must not use QTest macros: the parent checks what it returns.
QString run_in_child(const std::function<QString()>& body);

// In a child: take the identity of user and group nobody, so that file permissions apply even when
// the tests run as root. Gives false when that is not possible.
bool become_nobody();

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
