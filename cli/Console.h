#pragma once

#include "files/MessageReporter.h"

#include <QTextStream>

namespace quarnel::cli {

// Where a command writes: its results to out, its complaints to err, each line of them begun with
// the program's name as command-line tools do.
struct Console {
    QTextStream& out;
    QTextStream& err;

    void error(const QString& text)
    {
        err << "quarnel: " << text << '\n';
        err.flush();
    }
};

// The file layer's messages, which the editor shows in "Error" boxes, on the console instead.
class ConsoleReporter final : public MessageReporter {
public:
    explicit ConsoleReporter(Console& console) : console_(console) {}
    void show_error(const QString& text) override { console_.error(text); }

private:
    Console& console_;
};

// The exit statuses: 2 for a command line that makes no sense (and, for diff, any trouble).
inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

}  // namespace quarnel::cli
