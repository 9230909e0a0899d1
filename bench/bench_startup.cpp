// Start-up as the user sees it, beside its floors. Every program is started on an X server of this
// run's own (Xvfb) and timed from its start to the moment its first window has been painted whole,
// as the server's DAMAGE extension shows it; the programs take turns, their order turning round
// at each iteration:
//  - the editor;
//  - an empty main window of the same size, with the same menus and an empty status line;
//  - the editor's window rebuilt from its outline in plain Qt, with nothing behind it;
//  - the same texts, pictures and boxes drawn by one widget: the least a program does to lay this
//    window's content out and show it, the floor the editor's start-up is held to;
//  - a window showing a ready picture of the editor's first frame.
// Then the memory the editor holds once it rests after start-up, beside the empty window's; and
// what the map view adds to it with every tile decoded, beside the tiles' own bytes. The ratios
// are printed at the end.

#include "bench/FirstFrameWatch.h"
#include "bench/TargetReporter.h"
#include "bench/WindowOutline.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TilePalette.h"

#include <QApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace quarnel;

namespace {

constexpr double kStartUpBound = 1.1;
constexpr double kMemoryBound = 1.1;
constexpr double kMiB = 1 << 20;

// The server every program of this run is started on, and the watch over its screen.
std::unique_ptr<bench::OwnXServer> server;
std::unique_ptr<bench::FirstFrameWatch> watch;

QString bin() { return QCoreApplication::applicationDirPath(); }

// The tile set the editor itself would use: the one bundled beside the executables.
TilePictureSet tiles() { return TilePictureSet::for_this_system(bin().toStdString()); }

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

// The editor's first frame as the server showed it, for the ready-picture floor.
QString write_editor_first_frame(const QTemporaryDir& dir)
{
    const auto frame = watch->run(bin() + QStringLiteral("/quarnel"), {}, {.picture = true});
    const QString file = dir.filePath(QStringLiteral("first-frame.png"));
    return frame && !frame->picture.isNull() && frame->picture.save(file) ? file : QString();
}

struct Side {
    const char* counter;
    QString program;
    QStringList arguments;
    double total = 0.0;
};

void BM_StartUp(benchmark::State& state)
{
    const QTemporaryDir dir;
    const QString outline = dir.isValid() ? write_editor_outline(dir) : QString();
    const QString picture = dir.isValid() ? write_editor_first_frame(dir) : QString();
    if (outline.isEmpty() || picture.isEmpty()) {
        state.SkipWithError("the editor's window could not be written out");
        return;
    }
    const QString floor = bin() + QStringLiteral("/quarnel_floor_same_window");
    std::array sides{
        Side{"operation_us", bin() + QStringLiteral("/quarnel"), {}},
        Side{"empty_window_us", bin() + QStringLiteral("/quarnel_floor_empty_window"), {}},
        Side{"same_window_us", floor, {outline}},
        Side{"baseline_us", floor, {outline, QStringLiteral("--painted")}},
        Side{"ready_picture_us", floor, {QStringLiteral("--picture"), picture}},
    };
    std::size_t first = 0;
    for (auto _ : state) {
        std::array<double, sides.size()> seconds{};
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            const std::size_t i = (first + turn) % sides.size();
            const auto frame = watch->run(sides[i].program, sides[i].arguments);
            if (!frame) {
                state.SkipWithError("a program ended without showing its window");
                return;
            }
            seconds[i] = frame->seconds;
        }
        state.SetIterationTime(seconds[0]);
        for (std::size_t i = 0; i < sides.size(); ++i)
            sides[i].total += seconds[i];
        first = (first + 1) % sides.size();
    }
    const auto n = static_cast<double>(state.iterations());
    for (const Side& side : sides)
        state.counters[side.counter] = benchmark::Counter(side.total / n * 1e6);
    state.counters["ratio"] = benchmark::Counter(sides[0].total / sides[3].total);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The resident memory of the editor and of the empty window once each rests after start-up, in
// turns.
void BM_MemoryAtRest(benchmark::State& state)
{
    std::array sides{Side{"operation_MiB", bin() + QStringLiteral("/quarnel"), {}},
                     Side{"baseline_MiB", bin() + QStringLiteral("/quarnel_floor_empty_window"), {}}};
    bool editor_first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            Side& side = sides[static_cast<std::size_t>((turn == 0) == editor_first ? 0 : 1)];
            const auto frame = watch->run(side.program, side.arguments, {.rest_memory = true});
            if (!frame || frame->rest_bytes <= 0) {
                state.SkipWithError("a program ended without showing its window");
                return;
            }
            side.total += static_cast<double>(frame->rest_bytes) / kMiB;
        }
        editor_first = !editor_first;
    }
    const auto n = static_cast<double>(state.iterations());
    for (const Side& side : sides)
        state.counters[side.counter] = benchmark::Counter(side.total / n);
    state.counters["ratio"] = benchmark::Counter(sides[0].total / sides[1].total);
}
BENCHMARK(BM_MemoryAtRest)->Iterations(10)->Unit(benchmark::kMillisecond);

// What the map view adds to the resting editor: opened on the whole map, then moved over every
// tile at 64 pixels a cell (the tiles' own size) and at 32 and 16; beside the bytes of the tiles
// decoded.
void BM_MapViewMemory(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), server->display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/quarnel-bench-bus"));
        child.setProcessEnvironment(environment);
        child.start(bin() + QStringLiteral("/quarnel_map_view_memory"),
                    {QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("16")});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the map view's memory could not be read");
            return;
        }
        std::map<QString, double> readings;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (const QList<QByteArray> f = line.split(' '); f.size() == 2)
                readings[QString::fromLatin1(f[0])] = f[1].toDouble() / kMiB;
        state.counters["tiles_MiB"] = readings["tiles"];
        state.counters["view_opened_MiB"] = readings["view"] - readings["rest"];
        state.counters["at_64_MiB"] = readings["64"] - readings["view"];
        state.counters["then_at_32_MiB"] = readings["32"] - readings["64"];
        state.counters["then_at_16_MiB"] = readings["16"] - readings["32"];
        state.counters["ratio"] = benchmark::Counter((readings["64"] - readings["view"]) / readings["tiles"]);
    }
}
BENCHMARK(BM_MapViewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where start-up's time goes, in this process: building the window, showing it, loading the 68
// thumbnails.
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

void print_memory_lines(const bench::TargetReporter& reporter)
{
    const auto found = std::find_if(reporter.counters.begin(), reporter.counters.end(),
                                    [](const auto& run) { return run.first.starts_with("BM_MapViewMemory"); });
    if (found == reporter.counters.end() || found->second.at("tiles_MiB") <= 0.0)
        return;
    const std::map<std::string, double>& c = found->second;
    const double tiles = c.at("tiles_MiB");
    const auto line = [tiles](const char* what, double added) {
        std::printf("%-44s %9.2f MiB / %7.2f MiB = %5.2fx (target <= 1.0x) %s\n", what, added, tiles, added / tiles,
                    added <= tiles ? "met" : "MISSED");
    };
    line("map view, every tile at 64 / tiles' bytes", c.at("at_64_MiB"));
    line("  and then at 32 and 16 / tiles' bytes", c.at("at_64_MiB") + c.at("then_at_32_MiB") + c.at("then_at_16_MiB"));
    std::printf("  (the view opened on the whole map before: %.2f MiB)\n", c.at("view_opened_MiB"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the application: this process builds the editor's window on the same server, so that
    // its outline has the places and fonts the programs started there get.
    server = std::make_unique<bench::OwnXServer>();
    watch = std::make_unique<bench::FirstFrameWatch>(server->display());
    if (!watch->error().isEmpty()) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(watch->error()));
        return 1;
    }
    setenv("DISPLAY", server->display().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int status = bench::run_widget_benchmarks(argc, argv, [](const bench::TargetReporter& reporter) {
        bench::print_counter_ratio(reporter, "start-up to first frame / one widget's", "BM_StartUp", kStartUpBound);
        bench::print_counter_ratio(reporter, "start-up to first frame / empty window", "BM_StartUp", "operation_us",
                                   "empty_window_us");
        bench::print_counter_ratio(reporter, "the same in plain Qt / empty window", "BM_StartUp", "same_window_us",
                                   "empty_window_us");
        bench::print_counter_ratio(reporter, "the same drawn by one widget / empty window", "BM_StartUp", "baseline_us",
                                   "empty_window_us");
        bench::print_counter_ratio(reporter, "a ready picture of it / empty window", "BM_StartUp", "ready_picture_us",
                                   "empty_window_us");
        if (const auto sides = bench::counter_pair(reporter, "BM_MemoryAtRest", "operation_MiB", "baseline_MiB"))
            std::printf("%-44s %9.2f MiB / %7.2f MiB = %5.2fx (target <= %.1fx) %s\n", "memory at rest / empty window",
                        sides->first, sides->second, sides->first / sides->second, kMemoryBound,
                        sides->first / sides->second <= kMemoryBound ? "met" : "MISSED");
        print_memory_lines(reporter);
    });
    watch.reset();
    server.reset();
    return status;
}
