// The main window's costs beside baselines measured in the same run: start-up beside an empty
// main window of the same size in a program of its own, both started as processes and timed from
// outside to their first paint; the overview's full repaint and a whole-map "Apply element" beside a
// plain loop over the same 204,800 pixels, and operations through the real progress bar beside
// a sink that does nothing. The ratios are printed at the end.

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

// One started window shared by the operation benchmarks; main ends it before the application.
std::unique_ptr<MainWindow> shared_window;

MainWindow& window()
{
    if (!shared_window) {
        shared_window = std::make_unique<MainWindow>(tiles());
        shared_window->start();
        shared_window->new_map();
        QCoreApplication::processEvents();
    }
    return *shared_window;
}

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

void BM_RefreshQuality1(benchmark::State& state)
{
    MainWindow& w = window();
    for (auto _ : state) {
        w.refresh(1);
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(w.overview().image().constBits());
}
BENCHMARK(BM_RefreshQuality1)->Unit(benchmark::kMicrosecond);

void BM_ApplyElementWholeMap(benchmark::State& state)
{
    MainWindow& w = window();
    RectanglePanel& panel = w.panel();
    int element = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.findChild<QLineEdit*>(QStringLiteral("xm1"))->setText(QStringLiteral("1"));
        panel.findChild<QLineEdit*>(QStringLiteral("xm2"))->setText(QStringLiteral("640"));
        panel.findChild<QLineEdit*>(QStringLiteral("ym1"))->setText(QStringLiteral("1"));
        panel.findChild<QLineEdit*>(QStringLiteral("ym2"))->setText(QStringLiteral("320"));
        // Alternate the element so that every pass really writes the cells.
        panel.set_element(element++ % 2 == 0 ? 39 : 1);
        state.ResumeTiming();
        panel.apply_element();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ApplyElementWholeMap)->Unit(benchmark::kMicrosecond);

// The baseline: the same 204,800 cells each setting its pixel of an image of the canvas's size.
void BM_SetPixelsLoop(benchmark::State& state)
{
    QImage image(OverviewCanvas::area_width, OverviewCanvas::area_height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    unsigned colour = 0xFF0000C0u;
    for (auto _ : state) {
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                image.setPixel(x * OverviewCanvas::area_width / 640, y * OverviewCanvas::area_height / 320, colour);
        colour ^= 0x00000080u;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SetPixelsLoop)->Unit(benchmark::kMicrosecond);

template <bool real_bar> void BM_FillNewMap(benchmark::State& state)
{
    MainWindow& w = window();
    NullProgressSink null;
    ProgressSink& sink = real_bar ? w.progress() : static_cast<ProgressSink&>(null);
    for (auto _ : state) {
        w.state().fill_new_map(sink);
        // Whatever the bar asked to redraw is drawn here, inside the timing.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FillNewMap<true>)->Name("BM_FillNewMap/bar")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillNewMap<false>)->Name("BM_FillNewMap/null")->Unit(benchmark::kMicrosecond);

template <bool real_bar> void BM_ClearElevation(benchmark::State& state)
{
    MainWindow& w = window();
    NullProgressSink null;
    ProgressSink& sink = real_bar ? w.progress() : static_cast<ProgressSink&>(null);
    for (auto _ : state) {
        w.state().clear_elevation(sink);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ClearElevation<true>)->Name("BM_ClearElevation/bar")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearElevation<false>)->Name("BM_ClearElevation/null")->Unit(benchmark::kMicrosecond);

class SilentReporter final : public MessageReporter {
public:
    void show_error(const QString&) override {}
};

// Reading a map file: 204,800 codes, a value per cell.
template <bool real_bar> void BM_ReadMap(benchmark::State& state)
{
    MainWindow& w = window();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("EAW.tm"));
    SilentReporter messages;
    NullProgressSink null;
    if (!write_map_file(path, w.state(), null, messages)) {
        state.SkipWithError("cannot write the map file");
        return;
    }
    ProgressSink& sink = real_bar ? w.progress() : static_cast<ProgressSink&>(null);
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_map_file(path, w.state(), sink, messages));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ReadMap<true>)->Name("BM_ReadMap/bar")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMap<false>)->Name("BM_ReadMap/null")->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime()
                                              * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond)
                                              / benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (run.counters.count("ratio") != 0)
                    compared[run.run_name.function_name]
                        = {run.counters.at("operation_us").value, run.counters.at("baseline_us").value};
            }
    }
    std::map<std::string, double> times;  // microseconds
    // Benchmarks that time their floor themselves: the operation's and the floor's microseconds.
    std::map<std::string, std::pair<double, double>> compared;
};

void print_line(const char* what, double operation, double floor, double target)
{
    const double ratio = operation / floor;
    std::printf("%-44s %9.1f us / %9.1f us = %5.2fx (target <= %.1fx) %s\n", what, operation, floor, ratio, target,
                ratio <= target ? "met" : "MISSED");
}

void print_compared(const RatioReporter& r, const char* what, const std::string& name, double target)
{
    const auto it = r.compared.find(name);
    if (it != r.compared.end() && it->second.second > 0.0)
        print_line(what, it->second.first, it->second.second, target);
}

void print_ratio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b, double target)
{
    const auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0.0)
        return;
    print_line(what, ia->second, ib->second, target);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    print_compared(reporter, "start-up to first paint / empty window", "BM_StartUp", 1.2);
    print_ratio(reporter, "refresh q=1 / set-pixel loop", "BM_RefreshQuality1", "BM_SetPixelsLoop", 3.0);
    print_ratio(reporter, "apply element, whole map / set-pixel loop", "BM_ApplyElementWholeMap", "BM_SetPixelsLoop",
                3.0);
    print_ratio(reporter, "new map: bar / null sink", "BM_FillNewMap/bar", "BM_FillNewMap/null", 1.2);
    print_ratio(reporter, "clear heights: bar / null sink", "BM_ClearElevation/bar", "BM_ClearElevation/null", 1.2);
    print_ratio(reporter, "read map file: bar / null sink", "BM_ReadMap/bar", "BM_ReadMap/null", 1.2);
    std::fflush(stdout);
    shared_window.reset();
    benchmark::Shutdown();
    return 0;
}
