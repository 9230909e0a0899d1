// The undo history's costs, each beside a baseline measured in the same run. Time: undoing a
// whole-map "Apply element" through the Edit menu beside the apply itself through the panel, in
// turns (an undo needs its apply first, so the two keep that order), and beside the floor of an
// undo: copying the old cells back from a plain copy and painting them. Memory: the heap that a
// history of 200 whole-map steps takes, measured with the allocator's own count, beside the cap,
// and what a step of random values keeps beside the bytes it changes.

#include "bench/BaselineComparison.h"
#include "bench/TargetReporter.h"
#include "edit/EditHistory.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/OverviewRenderer.h"
#include "ui/main/RectanglePanel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QRandomGenerator>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace quarnel;
using quarnel::bench::Clock;
using quarnel::bench::print_target;
using quarnel::bench::run_widget_benchmarks;
using quarnel::bench::seconds_since;
using quarnel::bench::TargetReporter;

namespace {

class SilentReporter final : public MessageReporter {
public:
    void show_error(const QString&) override { std::abort(); }
};

// The maps undo is measured over. Patches: squares of 8 x 8 cells of one element, as land and
// sea lie in a game map. Noise: a random element in every cell, so that nothing an undo puts
// back repeats and the overview has a new colour at almost every cell to paint. Heights the same.
enum class MapKind { Patches, Noise };

void vary(EditorState& s, MapKind kind)
{
    QRandomGenerator random(5);
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x) {
            if (kind == MapKind::Patches && ((x - 1) % 8 != 0 || (y - 1) % 8 != 0)) {
                const int px = x - (x - 1) % 8, py = y - (y - 1) % 8;
                s.terrain.cell(x, y) = s.terrain.cell(px, py);
                s.elevation.first(x, y) = s.elevation.first(px, py);
                continue;
            }
            s.apply_element_to_cell(x, y, static_cast<Direction>(1 + random.bounded(4)),
                                    static_cast<ElementId>(1 + random.bounded(68)));
            s.elevation.first(x, y) = static_cast<std::uint8_t>(random.bounded(256));
        }
}

// A started main window over such a map, its overview painted, the panel's corners over the
// whole map as its scroll bars set them.
std::unique_ptr<MainWindow> varied_window(MapKind kind)
{
    auto w = std::make_unique<MainWindow>(test::bundled_tiles());
    w->start();
    vary(w->state(), kind);
    for (auto [bar, value] : {std::pair{"VScroll1", 1}, {"VScroll2", 640}, {"VScroll3", 1}, {"VScroll4", 320}})
        w->panel().findChild<QScrollBar*>(QString::fromLatin1(bar))->setValue(value);
    w->panel().set_element(39);
    w->refresh(1);
    QCoreApplication::processEvents();
    return w;
}

void report(benchmark::State& state, double base_total, double op_total)
{
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = benchmark::Counter(base_total / n * 1e6);
    state.counters["operation_us"] = benchmark::Counter(op_total / n * 1e6);
    state.counters["ratio"] = benchmark::Counter(op_total / base_total);
}

// Baseline: "Apply element" over the whole map, as a click on the panel's button runs it, with
// the repaint it asks for. Operation: "Undo Apply element" from the Edit menu, with its repaint.
// Arg: the map under the apply, 0 patches, 1 noise.
void BM_UndoApplyElementWholeMap(benchmark::State& state)
{
    auto w = varied_window(static_cast<MapKind>(state.range(0)));
    QAction* undo = w->findChild<QAction*>(QStringLiteral("undo"));
    double apply_total = 0, undo_total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        w->panel().apply_element();
        QCoreApplication::processEvents();
        apply_total += seconds_since(start);
        start = Clock::now();
        undo->trigger();
        QCoreApplication::processEvents();
        const double undo_seconds = seconds_since(start);
        undo_total += undo_seconds;
        state.SetIterationTime(undo_seconds);
    }
    report(state, apply_total, undo_total);
}
BENCHMARK(BM_UndoApplyElementWholeMap)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same without windows: the history's own part of an apply and of its undo, over noise.
void BM_HistoryUndoApplyElementWholeMap(benchmark::State& state)
{
    auto editor = std::make_unique<EditorState>();
    vary(*editor, MapKind::Noise);
    EditHistory history(*editor);
    double apply_total = 0, undo_total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        history.change_rectangle(QStringLiteral("Apply element"), QRect(1, 1, TerrainMap::width, TerrainMap::height),
                                 {.terrain = true, .heights = HeightBytes::First}, [&] {
                                     editor->apply_element_to_rectangle(1, 1, 640, 320, 1, 39);
                                     editor->set_first_height_bytes(1, 1, 640, 320, 0);
                                 });
        apply_total += seconds_since(start);
        start = Clock::now();
        history.undo();
        const double undo_seconds = seconds_since(start);
        undo_total += undo_seconds;
        state.SetIterationTime(undo_seconds);
    }
    report(state, apply_total, undo_total);
}
BENCHMARK(BM_HistoryUndoApplyElementWholeMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Baseline: the least an undo of that apply can do: copy the cells' words and height bytes back
// from plain copies (the second bytes as they were, which the apply left alone) and paint the whole
// overview from the map again. Operation: the undo.
void BM_UndoBesideItsFloor(benchmark::State& state)
{
    auto w = varied_window(MapKind::Noise);
    EditorState& s = w->state();
    QAction* undo = w->findChild<QAction*>(QStringLiteral("undo"));
    const std::vector<TerrainCell> old_cells(s.terrain.cells().begin(), s.terrain.cells().end());
    const std::vector<std::uint8_t> old_heights(s.elevation.bytes().begin(), s.elevation.bytes().end());
    double floor_total = 0, undo_total = 0;
    for (auto _ : state) {
        w->panel().apply_element();
        QCoreApplication::processEvents();
        auto start = Clock::now();
        std::memcpy(static_cast<void*>(s.terrain.cells().data()), old_cells.data(),
                    old_cells.size() * sizeof(TerrainCell));
        std::memcpy(s.elevation.bytes().data(), old_heights.data(), old_heights.size());
        OverviewRenderer(s.terrain, w->overview()).paint_cells(1, 1, TerrainMap::width, TerrainMap::height);
        QCoreApplication::processEvents();
        floor_total += seconds_since(start);

        // The same apply again, so that the undo takes back the same change.
        w->panel().apply_element();
        QCoreApplication::processEvents();
        start = Clock::now();
        undo->trigger();
        QCoreApplication::processEvents();
        const double undo_seconds = seconds_since(start);
        undo_total += undo_seconds;
        state.SetIterationTime(undo_seconds);
        benchmark::DoNotOptimize(s.terrain.cells().data());
    }
    report(state, floor_total, undo_total);
}
BENCHMARK(BM_UndoBesideItsFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// The heap that 200 whole-map steps take, beside the cap, and the history's own count of it.
// Arg 0: opening a map of random codes and laying one element over it, in turns; arg 1: opening
// one height file of noise after another, the most a whole-map step can keep, beside the bytes
// each changes (the file's 409,600); arg 2: 100,000 one-cell steps instead, for the share each
// step pays beyond its values.
void BM_HistoryMemory(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::size_t heap = 0, counted = 0;
    int kept = 0;
    for (auto _ : state) {
        auto editor = std::make_unique<EditorState>();
        test::start_up(*editor);
        NullProgressSink progress;
        SilentReporter messages;
        const std::size_t before = heap_in_use();
        {
            EditHistory history(*editor);
            const QRect whole(1, 1, TerrainMap::width, TerrainMap::height);
            const int steps = kind == 2 ? 100000 : 200;
            for (int i = 0; i < steps; ++i) {
                if (kind == 2) {
                    const int x = 1 + i % TerrainMap::width, y = 1 + i / TerrainMap::width % TerrainMap::height;
                    history.change_rectangle(QStringLiteral("Apply element"), QRect(x, y, 1, 1), {.terrain = true},
                                             [&] { editor->apply_element_to_cell(x, y, 1 + i % 4, 1 + i % 68); });
                } else if (kind == 1 || i % 2 == 0) {
                    const bool heights = kind == 1;
                    QByteArray bytes
                        = test::random_bytes(static_cast<quint32>(i), heights ? elevation_file_size : map_file_size);
                    history.begin_change(QStringLiteral("Open"), whole,
                                         heights ? CellParts{.heights = HeightBytes::Both}
                                                 : CellParts{.terrain = true});
                    const bool done = heights
                                          ? read_elevation(bytes, QStringLiteral("noise"), *editor, progress, messages)
                                          : read_map(bytes, QStringLiteral("noise"), *editor, progress, messages);
                    history.finish_change(done);
                } else {
                    history.change_rectangle(QStringLiteral("Apply element"), whole,
                                             {.terrain = true, .heights = HeightBytes::First}, [&] {
                                                 editor->apply_element_to_rectangle(1, 1, 640, 320, 1, 39);
                                                 editor->set_first_height_bytes(1, 1, 640, 320, 7);
                                             });
                }
            }
            heap = heap_in_use() - before;
            counted = history.memory_used();
            kept = history.stack().count();
        }
        benchmark::DoNotOptimize(editor.get());
    }
    state.counters["heap_MB"] = benchmark::Counter(static_cast<double>(heap) / (1 << 20));
    state.counters["counted_MB"] = benchmark::Counter(static_cast<double>(counted) / (1 << 20));
    state.counters["cap_MB"] = benchmark::Counter(static_cast<double>(EditHistory::memory_cap) / (1 << 20));
    state.counters["steps_kept"] = benchmark::Counter(kept);
    if (kind == 1)
        state.counters["step_per_changed"]
            = benchmark::Counter(static_cast<double>(heap) / kept / static_cast<double>(elevation_file_size));
}
BENCHMARK(BM_HistoryMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_widget_benchmarks(argc, argv, [](const TargetReporter& reporter) {
        const double cap = static_cast<double>(EditHistory::memory_cap) / (1 << 20);
        print_target(reporter, "undo / apply, whole-map Apply element, patches",
                     "BM_UndoApplyElementWholeMap/0/manual_time", "ratio", "x", 2.0);
        print_target(reporter, "undo / apply, whole-map Apply element, noise",
                     "BM_UndoApplyElementWholeMap/1/manual_time", "ratio", "x", 2.0);
        print_target(reporter, "the history alone: undo / apply, noise",
                     "BM_HistoryUndoApplyElementWholeMap/manual_time", "ratio", "x", 2.0);
        print_target(reporter, "undo / its floor, noise", "BM_UndoBesideItsFloor/manual_time", "ratio", "x", 1.3);
        print_target(reporter, "heap of 200 steps: open map and apply, in turns", "BM_HistoryMemory/0/iterations:1",
                     "heap_MB", " MB", cap);
        print_target(reporter, "heap of 200 steps: open heights of noise", "BM_HistoryMemory/1/iterations:1", "heap_MB",
                     " MB", cap);
        print_target(reporter, "  a step of them / the bytes it changes", "BM_HistoryMemory/1/iterations:1",
                     "step_per_changed", "x", 1.1);
        print_target(reporter, "heap of 100,000 one-cell steps", "BM_HistoryMemory/2/iterations:1", "heap_MB", " MB",
                     cap);
    });
}
