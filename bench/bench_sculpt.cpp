// The height tools and the reference picture in the editor as it runs, each beside its floor in the
// same run:
//  - a Smooth stroke of 640 dabs of 16 x 16 cells along a row of the map, both height bytes, through
//    the document with the map view open (its dabs, their recording for the history, the step, and
//    the notices to every view, which mark what to paint next), beside the least work that gives
//    the same heights: the same 640 passes of the 3 x 3 mean over the same cells of a plain copy of
//    the height bytes;
//  - a repaint of a 1920 x 1080 map view at several zooms with the reference picture over the whole
//    map at 50 %, beside the same repaint without it, before the view scrolls across and after
//    (its rows of the picture moved); and the same after each scroll of a cell along a row, which
//    moves the view's rows of the picture and makes the columns that come in (no bound: told as
//    it is);
//  - what the reference picture keeps, in the picture and at each zoom; and the heap held while the
//    widest and the tallest pictures the limits allow (33,554,432 x 1 and 1 x 33,554,432) are read
//    as the reference picture, beside the same file read into colours that are thrown away (the
//    reader's own bands alone), the heap sampled at each band.
// The lines after the table give the ratios.

#include "bench/BaselineComparison.h"
#include "bench/MapViewEditor.h"
#include "bench/TargetReporter.h"
#include "files/SettingsFile.h"
#include "render/ReferencePicture.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Memory.h"
#include "tests/support/Pictures.h"
#include "ui/main/MainWindow.h"
#include "ui/mapview/HeightTools.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace quarnel;

namespace {

constexpr double kStrokeRatioBound = 2.0;
constexpr double kRepaintRatioBound = 1.5;
constexpr int kBrush = 16;
constexpr int kRow = 160;
// The zoom levels timed: 1/4, 1, 3, 6, 16, 32, 64 and 128 pixels a cell; scrolled at 1 to 64.
constexpr std::array kRepaintLevels{0, 3, 5, 7, 10, 12, 14, 15};
constexpr std::array kScrollLevels{3, 7, 10, 14};

std::vector<std::string> memory_lines;

// The editor with heights that vary from cell to cell, the map view open.
class Editor : public bench::MapViewEditor {
public:
    Editor() : MapViewEditor(true, test::bundled_tiles(), Heights::Varied) {}
};

// The floor: 640 dabs of the 3 x 3 mean along the row on plain bytes, dab after dab as the stroke
// lays them, each of the sums of the values before it, rounded half up, of the neighbours on the
// map; the sums made a row of three first, then three rows, in arrays on the stack.
void smooth_floor(std::vector<std::uint8_t>& bytes)
{
    constexpr int half = (kBrush - 1) / 2;
    for (int centre = 1; centre <= TerrainMap::width; ++centre) {
        const int left = std::max(1, centre - half), right = std::min(TerrainMap::width, centre - half + kBrush - 1);
        const int top = std::max(1, kRow - half), bottom = std::min(TerrainMap::height, kRow - half + kBrush - 1);
        const int first_row = std::max(1, top - 1), last_row = std::min(TerrainMap::height, bottom + 1);
        std::array<std::array<std::uint16_t, 2 * kBrush>, kBrush + 2> sums{};
        for (int y = first_row; y <= last_row; ++y) {
            const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y - 1) * ElevationMap::row_bytes;
            for (int x = left; x <= right; ++x)
                for (int b = 0; b < 2; ++b) {
                    unsigned s = row[2 * (x - 1) + b];
                    if (x > 1)
                        s += row[2 * (x - 2) + b];
                    if (x < TerrainMap::width)
                        s += row[2 * x + b];
                    sums[static_cast<std::size_t>(y - first_row)][static_cast<std::size_t>(2 * (x - left) + b)]
                        = static_cast<std::uint16_t>(s);
                }
        }
        for (int y = top; y <= bottom; ++y) {
            std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y - 1) * ElevationMap::row_bytes;
            const unsigned rows = 1u + (y > 1) + (y < TerrainMap::height);
            for (int x = left; x <= right; ++x) {
                const unsigned n = rows * (1u + (x > 1) + (x < TerrainMap::width));
                for (int b = 0; b < 2; ++b) {
                    const auto at = static_cast<std::size_t>(2 * (x - left) + b);
                    unsigned s = sums[static_cast<std::size_t>(y - first_row)][at];
                    if (y > 1)
                        s += sums[static_cast<std::size_t>(y - 1 - first_row)][at];
                    if (y < TerrainMap::height)
                        s += sums[static_cast<std::size_t>(y + 1 - first_row)][at];
                    row[2 * (x - 1) + b] = static_cast<std::uint8_t>(n == 9 ? (s + 4) / 9 : (s + n / 2) / n);
                }
            }
        }
    }
}

void BM_smooth_stroke_640_dabs(benchmark::State& state)
{
    Editor editor;
    editor.look_at(10, 320, kRow);  // 16 pixels a cell, the stroke's middle in the view
    MapDocument& document = editor.window->document();
    ToolContext context(document);
    context.brush_size = kBrush;
    context.height_bytes = HeightByteChoice::both;
    const std::unique_ptr<MapTool> smooth = make_smooth_tool(context);
    const auto at = [](int x) { return MapTool::Point{QPointF(x + 0.5, kRow + 0.5), QPoint(x, kRow)}; };

    std::span<std::uint8_t> map = document.unrecorded_state().elevation.bytes();
    const std::vector<std::uint8_t> start(map.begin(), map.end());
    std::vector<std::uint8_t> floor;
    bench::compare_timed(
        state,
        [&] {
            floor = start;
            const auto begin = bench::Clock::now();
            smooth_floor(floor);
            return bench::seconds_since(begin);
        },
        [&] {
            std::memcpy(map.data(), start.data(), start.size());
            const auto begin = bench::Clock::now();
            smooth->press(at(1));
            for (int x = 2; x <= TerrainMap::width; ++x)
                smooth->move(at(x));
            smooth->release(at(TerrainMap::width));
            return bench::seconds_since(begin);
        });
    // The same heights, and a step of the history for the stroke.
    if (std::memcmp(map.data(), floor.data(), floor.size()) != 0 || document.history().stack().count() < 1)
        std::abort();
}

// A picture of the largest size kept, of the shape of the map, whose neighbouring pixels differ.
QImage largest_picture()
{
    const int width = 2048;
    const int height = 1024;
    if (qint64{width} * height > ReferencePicture::largest_kept)
        std::abort();
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x + y) * 5) & 0xFF);
    }
    return picture;
}

const char* level_name(int level)
{
    static std::vector<std::string> names;
    if (names.empty())
        for (const MapViewport::Scale s : MapViewport::levels)
            names.push_back(s.cells > 1 ? "1/" + std::to_string(s.cells) : std::to_string(s.pixels));
    return names[static_cast<std::size_t>(level)].c_str();
}

void BM_repaint_with_reference_picture(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const bool scrolled = state.range(1) != 0;
    Editor editor;
    ReferencePicture reference;
    if (!reference.set_picture(largest_picture()))
        std::abort();
    reference.set_opacity(50);
    editor.look_at(level, 320, kRow);
    MapCanvas& canvas = editor.canvas();
    if (scrolled) {
        // A cell across and back, with the picture: the view's rows of it moved there and back.
        canvas.set_reference(&reference);
        for (const int x : {321, 320}) {
            canvas.centre_on(x, kRow);
            editor.surface().repaint();
        }
    }
    bench::compare(
        state,
        [&] {
            canvas.set_reference(nullptr);
            editor.surface().repaint();
        },
        [&] {
            canvas.set_reference(&reference);
            editor.surface().repaint();
        });
    state.SetLabel(std::string(level_name(level)) + " pixels a cell" + (scrolled ? ", scrolled across" : ""));
}

// The same after scrolls of a cell, as a wheel scrolls, along 240 cells one way and then back:
// the view's rows of the picture moved a cell and the columns that come in made; beside the same
// scrolls and repaints without the picture.
void BM_scroll_with_reference_picture(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    Editor with;
    Editor without;
    ReferencePicture reference;
    if (!reference.set_picture(largest_picture()))
        std::abort();
    reference.set_opacity(50);
    with.canvas().set_reference(&reference);
    with.look_at(level, 200, kRow);
    without.look_at(level, 200, kRow);
    struct Sweep {
        int x = 200;
        int step = 1;
    };
    const auto scroll = [](Editor& e, Sweep& at) {
        if (at.x + at.step < 200 || at.x + at.step > 440)
            at.step = -at.step;
        at.x += at.step;
        e.canvas().centre_on(at.x, kRow);
        e.surface().repaint();
    };
    Sweep at_with;
    Sweep at_without;
    bench::compare(
        state, [&] { scroll(without, at_without); }, [&] { scroll(with, at_with); });
    state.SetLabel(std::string(level_name(level)) + " pixels a cell");
}

// What the picture and one view's layer keep, after a repaint of the view at a few zooms.
void BM_reference_memory(benchmark::State& state)
{
    for (auto _ : state) {
        Editor editor;
        ReferencePicture reference;
        if (!reference.set_picture(largest_picture()))
            std::abort();
        char line[256];
        std::snprintf(line, sizeof line, "the reference picture kept: %d x %d pixels, %5.2f MB",
                      reference.picture().width(), reference.picture().height(),
                      static_cast<double>(reference.picture().sizeInBytes()) / (1 << 20));
        memory_lines.emplace_back(line);
        editor.canvas().set_reference(&reference);
        for (const int level : {0, 3, 5, 7, 10, 15}) {
            editor.look_at(level, 320, kRow);
            std::snprintf(line, sizeof line, "beside it, the 1920 x 1080 view's layer at %3s pixels a cell: %5.2f MB",
                          level_name(level), static_cast<double>(editor.canvas().reference_bytes()) / (1 << 20));
            memory_lines.emplace_back(line);
        }
    }
}

// The most heap above `start` seen at each band of a read.
class HeapWatch final : public ProgressSink {
public:
    explicit HeapWatch(long long start) : start_(start) {}
    void set_maximum(float) override { look(); }
    void set_value(float) override { look(); }
    double peak_mb() const { return static_cast<double>(peak_) / (1 << 20); }

private:
    void look() { peak_ = std::max(peak_, test::heap_in_use() - start_); }
    long long start_;
    long long peak_ = 0;
};

// Colours taken and thrown away: the reader's own memory alone.
class DroppedColours final : public ColourSink {
public:
    void begin(const PictureShape&) override {}
    void take(int, int, int, int count, const QRgba64* colours) override
    {
        benchmark::DoNotOptimize(colours[count - 1]);
    }
};

void BM_reference_read_memory(benchmark::State& state, bool wide)
{
    constexpr int length = 33554432;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.png"));
    {
        QByteArray raw(wide ? length + 1 : 2 * length, '\0');
        for (int i = 0; i < length; ++i)
            raw[wide ? 1 + i : 2 * i + 1] = static_cast<char>((i * 7) & 0xFF);
        if (!test::write_file(file, test::png_of_rows(test::PngFormat(wide ? length : 1, wide ? 1 : length), raw)))
            std::abort();
    }
    if (test::heap_in_use() < 0) {
        state.SkipWithError("the heap cannot be told here");
        return;
    }
    for (auto _ : state) {
        HeapWatch alone(test::heap_in_use());
        DroppedColours dropped;
        if (read_picture_colours(file, map_picture_limits, dropped, alone).end != ReadEnd::done)
            std::abort();
        QImage kept;
        HeapWatch reading(test::heap_in_use());
        if (read_reference_picture(file, kept, reading).end != ReadEnd::done)
            std::abort();
        char line[256];
        std::snprintf(line, sizeof line,
                      "reading %s as the reference picture: heap %5.1f MB at most (the reader alone %5.1f MB, the "
                      "%d x %d kept %4.1f MB)",
                      wide ? "33,554,432 x 1" : "1 x 33,554,432", reading.peak_mb(), alone.peak_mb(), kept.width(),
                      kept.height(), static_cast<double>(kept.sizeInBytes()) / (1 << 20));
        memory_lines.emplace_back(line);
    }
}

}  // namespace

BENCHMARK(BM_smooth_stroke_640_dabs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_repaint_with_reference_picture)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int scrolled : {0, 1})
            for (const int level : kRepaintLevels)
                b->Args({level, scrolled});
    })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scroll_with_reference_picture)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int level : kScrollLevels)
            b->Arg(level);
    })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reference_read_memory, wide, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reference_read_memory, tall, false)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The view's place is kept in a folder of this run's own.
    QTemporaryDir settings;
    SettingsFile::use_for_program(settings.filePath(QStringLiteral("quarnel.conf")));
    return bench::run_widget_benchmarks(argc, argv, [](const bench::TargetReporter& r) {
        bench::print_counter_ratio(r, "smooth stroke, 640 dabs of 16 x 16 / floor", "BM_smooth_stroke_640_dabs",
                                   kStrokeRatioBound);
        for (const int scrolled : {0, 1})
            for (const int level : kRepaintLevels) {
                const std::string what = std::string("repaint, picture at 50 %, ") + level_name(level) + " px"
                                         + (scrolled ? ", scrolled" : "") + " / without";
                bench::print_counter_ratio(r, what.c_str(),
                                           "BM_repaint_with_reference_picture/" + std::to_string(level) + "/"
                                               + std::to_string(scrolled) + "/",
                                           kRepaintRatioBound);
            }
        // A scroll moves the view's rows of the picture: told as it is, without a bound.
        for (const int level : kScrollLevels) {
            const std::string what = std::string("scroll, picture at 50 %, ") + level_name(level) + " px / without";
            bench::print_counter_ratio(r, what.c_str(),
                                       "BM_scroll_with_reference_picture/" + std::to_string(level) + "/",
                                       "operation_us", "baseline_us");
        }
        for (const std::string& line : memory_lines)
            std::printf("%s\n", line.c_str());
    });
}
