#pragma once

// Start-up as the user sees it: a program started on an X server of the benchmark's own (Xvfb),
// timed from the moment it is started to the moment its window has been painted whole, which the
// server's DAMAGE extension tells; and its resident memory once it rests after that.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct xcb_connection_t;

namespace quarnel::bench {

// An Xvfb of this run's own, on a display number it chose itself, ended with the object.
class OwnXServer {
public:
    static constexpr int screen_width = 1920;
    static constexpr int screen_height = 1080;

    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when the server could not be started.
    const QString& display() const { return display_; }

private:
    pid_t pid_ = 0;
    QString display_;
};

// What a program showed first.
struct FirstFrame {
    double seconds = 0.0;   // from its start to its first window painted whole
    qint64 rest_bytes = 0;  // its resident memory once it rests after that (when asked for)
    QImage picture;         // the window's pixels when they were first all painted (when asked for)
};

// Watches the server's screen for the programs it starts there, one at a time.
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(const QString& display);
    ~FirstFrameWatch();
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    // Empty when the server cannot be watched (no connection, no DAMAGE extension).
    const QString& error() const { return error_; }

    struct Options {
        bool rest_memory = false;  // wait until it rests and read its resident memory
        bool picture = false;      // grab the first frame
    };
    // Starts the program in the server, its output to nowhere, waits for the first frame of its
    // first window and ends it; nothing when it ended, or showed nothing within 30 s.
    std::optional<FirstFrame> run(const QString& program, const QStringList& arguments, Options options);
    std::optional<FirstFrame> run(const QString& program, const QStringList& arguments = {})
    {
        return run(program, arguments, Options{});
    }

private:
    struct Shown {
        unsigned window = 0;
        QRect place;
    };
    // Reads what the server says until a window of the program is painted whole.
    std::optional<Shown> wait_for_first_frame(pid_t child);
    void wait_for_end_of(unsigned window);
    void forget_events();

    QString display_;
    QString error_;
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned damage_ = 0;
    int damage_event_ = 0;
    std::vector<std::string> environment_;
};

// A process's resident memory now, in bytes (VmRSS); 0 when it cannot be read.
qint64 resident_bytes(pid_t pid);

// Waits until no thread of the process has run for a while: start-up is over.
void wait_until_resting(pid_t pid);

}  // namespace quarnel::bench
