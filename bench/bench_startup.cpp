// Start-up beside its floors: the editor, an empty main window of the same size in a program of
// its own, and the editor's window rebuilt from its outline in plain Qt with nothing behind it,
// all started as processes in turns and timed from outside to their first paint; and where the
// editor's start-up time goes, in this process. The ratios are printed at the end.

#include "bench/TargetReporter.h"
#include "bench/WindowOutline.h"
#include "files/MapFile.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarnel;

namespace {

// The tile set the editor itself would use: the one bundled beside the executables.
TilePictureSet tiles() { return TilePictureSet::for_this_system(QCoreApplication::applicationDirPath().toStdString()); }

// Starts program with its arguments and the first-paint probe preloaded, and returns the seconds
// from the start to its first painted window, or a negative number when it ended without painting.
double seconds_to_first_paint(const QString& program, const QStringList& arguments = {})
{
    const QString bin = QCoreApplication::applicationDirPath();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return -1.0;
    ::fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            environment.emplace_back(*e);
    environment.push_back("LD_PRELOAD=" + (bin + QStringLiteral("/libquarnel_first_paint_probe.so")).toStdString());
    environment.push_back("QUARNEL_FIRST_PAINT_FD=" + std::to_string(pipe_ends[1]));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string path = (bin + u'/' + program).toStdString();
    std::vector<std::string> argument_texts{path};
    for (const QString& argument : arguments)
        argument_texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& text : argument_texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // Both programs write their platform's complaints to the same place: nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::close(pipe_ends[1]);
    char byte = 0;
    ssize_t got = spawned == 0 ? ::read(pipe_ends[0], &byte, 1) : -1;
    while (got < 0 && errno == EINTR)
        got = ::read(pipe_ends[0], &byte, 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return got == 1 ? seconds : -1.0;
}

// The editor's window as it stands after start-up, written where the same-window floor reads it.
QString write_editor_outline(const QTemporaryDir& dir)
{
    MainWindow window(tiles());
    window.start();
    QCoreApplication::processEvents();
    QSaveFile file(dir.filePath(QStringLiteral("window.outline")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bench::outline_of_window(window).toUtf8()) < 0 || !file.commit())
        return {};
    return file.fileName();
}

// Start-up from process start to the first painted window, the editor beside its floors: an empty
// main window of the same size; the same window in plain Qt with nothing behind it; and the same
// texts and pictures drawn by one widget, the least any program showing them can do. Each is a
// program of its own; they are started in turns, their order turning round at each iteration,
// and timed the same way from outside.
void BM_StartUp(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString outline = dir.isValid() ? write_editor_outline(dir) : QString();
    if (outline.isEmpty()) {
        state.SkipWithError("the editor's window could not be written out");
        return;
    }
    struct Side {
        QString program;
        QStringList arguments;
        double total = 0.0;
    };
    std::array<Side, 4> sides{
        Side{QStringLiteral("quarnel"), {}}, Side{QStringLiteral("quarnel_floor_empty_window"), {}},
        Side{QStringLiteral("quarnel_floor_same_window"), {outline}},
        Side{QStringLiteral("quarnel_floor_same_window"), {outline, QStringLiteral("--painted")}}};
    std::size_t first = 0;
    for (auto _ : state) {
        std::array<double, sides.size()> seconds{};
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            const std::size_t i = (first + turn) % sides.size();
            seconds[i] = seconds_to_first_paint(sides[i].program, sides[i].arguments);
        }
        if (*std::min_element(seconds.begin(), seconds.end()) < 0.0) {
            state.SkipWithError("a program ended without painting");
            return;
        }
        state.SetIterationTime(seconds[0]);
        for (std::size_t i = 0; i < sides.size(); ++i)
            sides[i].total += seconds[i];
        first = (first + 1) % sides.size();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = benchmark::Counter(sides[1].total / n * 1e6);
    state.counters["operation_us"] = benchmark::Counter(sides[0].total / n * 1e6);
    state.counters["same_window_us"] = benchmark::Counter(sides[2].total / n * 1e6);
    state.counters["painted_us"] = benchmark::Counter(sides[3].total / n * 1e6);
    state.counters["ratio"] = benchmark::Counter(sides[0].total / sides[1].total);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Where start-up's time goes: building the window, showing it, loading the 68 thumbnails.
void BM_Construct(benchmark::State& state)
{
    for (auto _ : state) {
        MainWindow w(tiles());
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_Construct)->Name("BM_StartUpPart/construct")->Unit(benchmark::kMillisecond);
void BM_ConstructAndShow(benchmark::State& state)
{
    for (auto _ : state) {
        MainWindow w(tiles());
        w.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_ConstructAndShow)->Name("BM_StartUpPart/construct_and_show")->Unit(benchmark::kMillisecond);
void BM_LoadPalette(benchmark::State& state)
{
    MainWindow w(tiles());
    for (auto _ : state) {
        // A cache of its own each time: the 68 thumbnails read and decoded, as at start-up.
        PictureCache cache;
        w.palette().load_palette(w.pictures(), cache);
    }
}
BENCHMARK(BM_LoadPalette)->Name("BM_StartUpPart/load_palette")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return quarnel::bench::run_widget_benchmarks(argc, argv, [](const quarnel::bench::TargetReporter& reporter) {
        quarnel::bench::print_counter_ratio(reporter, "start-up to first paint / empty window", "BM_StartUp", 1.2);
        quarnel::bench::print_counter_ratio(reporter, "the same window in plain Qt / empty window", "BM_StartUp",
                                            "same_window_us", "baseline_us");
        quarnel::bench::print_counter_ratio(reporter, "the same drawn by one widget / empty window", "BM_StartUp",
                                            "painted_us", "baseline_us");
        quarnel::bench::print_counter_ratio(reporter, "start-up / the same window in plain Qt", "BM_StartUp",
                                            "operation_us", "same_window_us");
    });
}
