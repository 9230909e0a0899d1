/*
 * Starts a program on a given X server and times it until one of the top-level windows there has
 * had all its area drawn. FirstFrameWatch::run drives this: it empties the event queue, spawns the
 * program, follows windows and drawing through the server's events, then grabs the picture and
 * reads the memory when asked, and kills the program. These steps share one xcb connection and its
 * queue, so runs have to follow one another. A failed setup is kept as text in the watch, and run
 * then returns nothing. The process helpers read /proc, so they need Linux.
 */
#include "bench/FirstFrameWatch.h"

#include <QRegion>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

// POSIX has the program declare this itself; no header is bound to do so.
extern char** environ;

namespace quarnel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out replies and events allocated with malloc, so they must go back through free, not
// through the delete that unique_ptr uses by default.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The environment of this process without the variables named, and with the ones given.
std::vector<std::string> environment_with(const std::vector<const char*>& dropped,
                                          const std::vector<std::string>& added)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // The name must be followed by '=': dropping "DISPLAY" removes "DISPLAY=:0" but keeps
        // "DISPLAY_MODE=x". The size test comes before the index, so that the index stays inside
        // the entry.
        bool drop = false;
        for (const char* name : dropped)
            drop = drop
                   || (entry.starts_with(name) && entry.size() > std::strlen(name) && entry[std::strlen(name)] == '=');
        if (!drop)
            environment.emplace_back(entry);
    }
    // Nothing here looks for duplicates: a variable that is to be replaced has to be named in
    // `dropped` as well, or the child gets it twice.
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

// Builds the null-terminated array that argv and envp must be. The pointers lead into the strings'
// own buffers, so `texts` must neither change nor go away while they are in use.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts program (a path, or a name looked for on PATH) with its output to nowhere; 0 when it
// could not be started.
pid_t spawn(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // By convention argv[0] is the program itself. This insert has to come before pointers_to,
    // since it moves the strings that the pointers would lead to.
    arguments.insert(arguments.begin(), program);
    const std::vector<char*> argv = pointers_to(arguments);
    const std::vector<char*> envp = pointers_to(environment);
    pid_t child = 0;
    // posix_spawnp returns an error number instead of setting errno. No child has pid 0, so 0 is
    // free to mean "not started".
    const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// SIGKILL cannot be caught or ignored, so the wait after it is short. The wait also reaps the
// child, which would otherwise stay as a zombie; it is taken up again when a signal interrupts it.
void end_process(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// With WNOHANG waitpid returns 0 at once while the child still runs. A true answer has also reaped
// the child, so its exit status cannot be had a second time.
bool has_ended(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// The time all threads of the process have run, in nanoseconds.
long long run_time_ns(pid_t pid)
{
    // The first field of a thread's schedstat is its time on a processor. A thread that ends takes
    // its share out of the sum, so the total can fall as well as rise. When the task directory
    // cannot be opened the loop has no turns and the total is 0.
    long long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long ns = 0;
        if (stat >> ns)
            total += ns;
    }
    return total;
}

}  // namespace

OwnXServer::OwnXServer()
{
    // The server inherits the write end and reports its display number through it; the read end is
    // marked close-on-exec so that it stays with this process.
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    // Local connections only; -noreset keeps the server as it is when a program's connection ends.
    std::vector<std::string> arguments{"-displayfd",
                                       std::to_string(ends[1]),
                                       "-screen",
                                       "0",
                                       std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24",
                                       "-nolisten",
                                       "tcp",
                                       "-noreset"};
    // This process closes its own write end right after the start. Otherwise a server that dies
    // early would not show as end of file, and the loop below would sit out its whole timeout.
    pid_ = spawn("Xvfb", arguments, environment_with({}, {}));
    ::close(ends[1]);
    std::string number;
    // The server writes its display number once it takes connections.
    pollfd readable{ends[0], POLLIN, 0};
    // The 10 seconds are for one wait, not for the whole number. A server that writes "99" and a
    // newline leaves "99" in `number`, which becomes the display ":99".
    while (pid_ != 0 && ::poll(&readable, 1, 10000) == 1) {
        char c = 0;
        if (::read(ends[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(ends[0]);
    // Without a number the display stays empty, which FirstFrameWatch reports as its error. pid_
    // may be set even so, and the destructor then still ends the server.
    if (!number.empty())
        display_ = QStringLiteral(":") + QString::fromStdString(number);
}

// SIGTERM, unlike the SIGKILL that end_process sends, gives the server the chance to remove its
// lock file and socket.
OwnXServer::~OwnXServer()
{
    if (pid_ == 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

FirstFrameWatch::FirstFrameWatch(const QString& display) : display_(display)
{
    if (display.isEmpty()) {
        error_ = QStringLiteral("no X server");
        return;
    }
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // destructor disconnects in that case too.
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        error_ = QStringLiteral("cannot connect to the X server %1").arg(display);
        return;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        error_ = QStringLiteral("the X server %1 has no DAMAGE extension").arg(display);
        return;
    }
    // The server assigns extension event numbers at run time, so a damage event is known by this
    // base plus XCB_DAMAGE_NOTIFY.
    damage_event_ = damage->first_event;
    // The extension answers nothing else before it has been asked for its version.
    Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!version) {
        error_ = QStringLiteral("the DAMAGE extension did not answer");
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Windows made, placed, shown and gone on the screen; and every pixel drawn on it, whichever
    // window it was drawn in, since they all draw on the screen's own pixels.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    damage_ = xcb_generate_id(connection_);
    // At the raw level drawing is reported even where the area is damaged already, with no need to
    // subtract damage in between. wait_for_first_frame relies on this: it forgets what was painted
    // when a window is mapped and must hear of the same pixels again.
    xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
    environment_
        = environment_with({"DISPLAY", "QT_QPA_PLATFORM", "LD_PRELOAD", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"},
                           {"DISPLAY=" + display.toStdString(), "QT_QPA_PLATFORM=xcb",
                            // No session bus beside this server: every program is told the same, none.
                            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quarnel-bench-bus"});
}

FirstFrameWatch::~FirstFrameWatch()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

// Events left from the program before would otherwise count for the next one, for instance as an
// area already painted.
void FirstFrameWatch::forget_events()
{
    // Whatever the server did before this round trip is in the queue by its answer.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

// Keeps a copy of the root's child windows and of the area painted, both in screen coordinates,
// and returns the first mapped window whose rectangle lies wholly inside that area. A window of
// 800x600 painted in two halves of 800x300 counts once the second half is reported. Windows are
// not matched to the child's pid, so nothing else may open windows on this server meanwhile.
std::optional<FirstFrameWatch::Shown> FirstFrameWatch::wait_for_first_frame(pid_t child)
{
    struct Window {
        QRect place;
        bool override_redirect = false;
        bool mapped = false;
    };
    std::map<xcb_window_t, Window> windows;
    QRegion painted;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const Reply<xcb_generic_event_t> owned(event);
            // The top bit marks an event sent by another client; without the mask such an event
            // would match none of the types below.
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (e->parent == root_)
                    windows[e->window] = {QRect(e->x, e->y, e->width, e->height), e->override_redirect != 0, false};
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                // The painted area is kept on a move or resize, so a window that grows has to wait
                // just for the part not painted yet. Windows made before this call are not in the
                // map and are passed over.
                const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (const auto w = windows.find(e->window); w != windows.end())
                    w->second.place = QRect(e->x, e->y, e->width, e->height);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (const auto w = windows.find(e->window); w != windows.end()) {
                    w->second.mapped = true;
                    // What was drawn before the window showed is no part of its frame.
                    painted -= w->second.place;
                }
            } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                // Unmap and destroy events both hold the window at the same place, so one cast
                // serves for the two.
                const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                if (const auto w = windows.find(e->window); w != windows.end())
                    w->second.mapped = false;
            } else if (type == damage_event_ + XCB_DAMAGE_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                painted += QRect(e->area.x, e->area.y, e->area.width, e->area.height);
            }
        }
        // Checked once the queue is empty, so that the newest place and state count.
        // Override-redirect windows, such as menus and tooltips, are passed over. An empty
        // rectangle has to be ruled out, since nothing is left of it after the subtraction and it
        // would pass as painted.
        for (const auto& [id, w] : windows)
            if (w.mapped && !w.override_redirect && !w.place.isEmpty()
                && QRegion(w.place).subtracted(painted).isEmpty())
                return Shown{id, w.place};
        // Comes after the check above, so a frame completed just before the program ended still
        // counts. The poll below waits at most 100 ms, which bounds how late an ended child or the
        // deadline is noticed.
        if (xcb_connection_has_error(connection_) != 0 || has_ended(child))
            return std::nullopt;
        ::poll(&readable, 1, 100);
    }
    return std::nullopt;
}

std::optional<FirstFrame> FirstFrameWatch::run(const QString& program, const QStringList& arguments, Options options)
{
    if (!error_.isEmpty())
        return std::nullopt;
    forget_events();
    std::vector<std::string> argument_texts;
    for (const QString& argument : arguments)
        argument_texts.push_back(argument.toStdString());
    // Taken before the spawn, so that creating the process is part of the time.
    const auto start = Clock::now();
    const pid_t child = spawn(program.toStdString(), argument_texts, environment_);
    if (child == 0)
        return std::nullopt;
    const std::optional<Shown> shown = wait_for_first_frame(child);
    const std::optional<QRect> window = shown ? std::optional(shown->place) : std::nullopt;
    FirstFrame frame;
    // Read before the picture and the memory are taken, so that neither adds to the time.
    frame.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The pixels are read from the root window, as they stand on the screen. If the request fails
    // or the format differs, the picture stays null and the run still counts. The QImage only
    // borrows the reply's buffer, so copy() has to take the pixels before the reply is freed.
    if (window && options.picture) {
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(window->x()),
                          static_cast<int16_t>(window->y()), static_cast<uint16_t>(window->width()),
                          static_cast<uint16_t>(window->height()), ~0u),
            nullptr));
        // A 24-bit screen keeps a pixel in 32 bits, as Format_RGB32 does.
        if (image && image->depth == 24
            && xcb_get_image_data_length(image.get()) == window->width() * window->height() * 4)
            frame.picture
                = QImage(xcb_get_image_data(image.get()), window->width(), window->height(), QImage::Format_RGB32)
                      .copy();
    }
    if (window && options.rest_memory) {
        wait_until_resting(child);
        frame.rest_bytes = resident_bytes(child);
    }
    end_process(child);
    if (!shown)
        return std::nullopt;
    // Done after the kill, so that the next run does not start while this window is still on the
    // screen.
    wait_for_end_of(shown->window);
    return frame;
}

// Reads and drops events until the one that tells of this window's destruction. After 5 seconds or
// a lost connection it returns all the same, without telling the caller.
void FirstFrameWatch::wait_for_end_of(unsigned window)
{
    // The server takes the window away once it sees its program gone; until then it may still
    // draw for it.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (Clock::now() < deadline && xcb_connection_has_error(connection_) == 0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const Reply<xcb_generic_event_t> owned(event);
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                && reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window)
                return;
        }
        ::poll(&readable, 1, 100);
    }
}

qint64 resident_bytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) {
            // Skips the six characters of "VmRSS:"; a line giving 2048 kB yields 2048 * 1024 =
            // 2097152 bytes.
            std::istringstream fields(line.substr(6));
            qint64 kb = 0;
            fields >> kb;
            return kb * 1024;
        }
    return 0;
}

// Samples the threads' total run time and starts the still period again whenever it changes. If a
// thread last runs 200 ms into the wait, the return comes at about 500 ms. A process that stays
// busy is given up on after 10 seconds, with no sign to the caller.
void wait_until_resting(pid_t pid)
{
    // At rest: no thread has run for 300 ms, longer than any pause between start-up's steps (the
    // editor gives its window the icon a fifth of a second after the first frame).
    constexpr auto kStill = std::chrono::milliseconds(300);
    constexpr auto kStep = std::chrono::milliseconds(5);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    long long last = run_time_ns(pid);
    auto still_since = Clock::now();
    while (Clock::now() < deadline && Clock::now() - still_since < kStill) {
        std::this_thread::sleep_for(kStep);
        const long long now = run_time_ns(pid);
        // Any difference counts, not just a rise, because the total falls when a thread ends.
        if (now != last) {
            last = now;
            still_since = Clock::now();
        }
    }
}

}  // namespace quarnel::bench
