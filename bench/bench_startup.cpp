// Start-up beside its floor: the editor and an empty main window of the same size in a program of
// its own, both started as processes in turns and timed from outside to their first paint; and
// where the editor's start-up time goes, in this process. The ratio is printed at the end.

#include "bench/TargetReporter.h"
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
#include <QTemporaryDir>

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

// Starts program with the first-paint probe preloaded and returns the seconds from the start to
// its first painted window, or a negative number when it ended without painting.
double seconds_to_first_paint(const QString& program)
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
    std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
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

// Start-up from process start to the first painted window, the editor beside its floor: an empty
// main window of the same size in a program of its own. The two are started in turns, the first
// of each pair alternating, and timed the same way from outside.
void BM_StartUp(benchmark::State& state)
{
    double floor_total = 0.0;
    double editor_total = 0.0;
    bool floor_first = true;
    for (auto _ : state) {
        double editor = 0.0;
        double floor = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool run_floor = (turn == 0) == floor_first;
            (run_floor ? floor : editor) = seconds_to_first_paint(
                run_floor ? QStringLiteral("quarnel_floor_empty_window") : QStringLiteral("quarnel"));
        }
        if (editor < 0.0 || floor < 0.0) {
            state.SkipWithError("a program ended without painting");
            return;
        }
        state.SetIterationTime(editor);
        editor_total += editor;
        floor_total += floor;
        floor_first = !floor_first;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = benchmark::Counter(floor_total / n * 1e6);
    state.counters["operation_us"] = benchmark::Counter(editor_total / n * 1e6);
    state.counters["ratio"] = benchmark::Counter(editor_total / floor_total);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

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
    });
}
