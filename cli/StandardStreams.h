#pragma once

#include <QFile>
#include <QString>

#include <optional>

namespace quarnel::cli {

// "-" in place of a file name, as the shell's tools take it: standard output where a picture is
// written, standard input where one is read. A file of that name is "./-".
bool is_standard_stream(const QString& name);

// How the messages name the two streams.
QString standard_output_name();
QString standard_input_name();

// Standard output for bytes as they are (no line ends changed on Windows), unbuffered, so that a
// failed write (a full disk, a closed pipe) is told by the write that met it.
bool open_standard_output(QFile& file);

// All of standard input, at most `limit` bytes; nullopt, with the reason, when there is more or
// it cannot be read.
std::optional<QByteArray> read_standard_input(qint64 limit, QString& reason);

// Whether standard error is a terminal, where progress may show.
bool standard_error_is_terminal();

}  // namespace quarnel::cli
