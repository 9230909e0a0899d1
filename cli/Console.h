#pragma once

#include "files/MessageReporter.h"

#include <QTextStream>

namespace quarnel::cli {

// Where a command writes: its results to out, its complaints to err, each line of them begun with
// the program's name as command-line tools do.
struct Console {
    QTextStream& out;
    QTextStream& err;
    // A progress line standing unfinished on err, which anything said there ends first.
    bool progress_line_open = false;

    void end_progress_line()
    {
        if (!progress_line_open)
            return;
        progress_line_open = false;
        err << '\n';
        err.flush();
    }

    void error(const QString& text)
    {
        end_progress_line();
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
