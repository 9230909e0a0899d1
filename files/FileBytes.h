#pragma once

#include "files/MessageReporter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace quarnel {

// Reading and saving the leading bytes of a game file safely; both file kinds share this.

// A byte count as the messages show it: 204,800.
QString grouped_count(qint64 count);

// Tells the user that the named file could not be saved, and why.
void report_save_failure(MessageReporter& messages, const QString& name, const QString& reason);
// The device's reason for its last failure.
QString failure_reason(const QIODevice& device);

// Writes all of data; false when the device took less than all of it.
bool write_whole(QIODevice& device, const char* data, qint64 size);

// Reads the first `size` bytes from the device's position into `bytes`. A read that fails or ends
// early is reported with the name and gives false; `bytes` is then of no use.
bool read_leading_bytes(QIODevice& device, const QString& name, qint64 size, QByteArray& bytes,
                        MessageReporter& messages);
// The same for a file, opened and closed here.
bool read_leading_bytes(const QString& path, qint64 size, QByteArray& bytes, MessageReporter& messages);

// Writes `size` bytes over the file's first bytes, keeping a longer file's tail; a missing file is
// created. The new contents go to a temporary file that replaces the old one only once all of it is
// written, so a save that fails is reported and leaves the old file exactly as it was.
bool save_leading_bytes(const QString& path, const char* data, qint64 size, MessageReporter& messages);

}  // namespace quarnel
