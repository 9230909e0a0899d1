// The main window's costs beside baselines measured in the same run (start-up has a program of its
// own, bench_startup): the overview's full repaint and a whole-map "Apply element" beside
// their floors, the least work that puts the same pixels on screen (a scan-line loop and one
// repaint of a plain widget), the two sides taking turns within every iteration; and operations
// through the real progress bar beside a sink that does nothing. The ratios are printed at the end.

#include "bench/BaselineComparison.h"
#include "bench/TargetReporter.h"
#include "files/MapFile.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/TilePictureSet.h"
#include "tests/support/ModalWatch.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace quarnel;
using quarnel::bench::Clock;
using quarnel::bench::compare_timed;
using quarnel::bench::print_counter_ratio;
using quarnel::bench::print_ratio;
using quarnel::bench::run_widget_benchmarks;
using quarnel::bench::seconds_since;
using quarnel::bench::TargetReporter;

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

// Counts the paint events a widget receives, so that a benchmark can wait for its repaint.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

// Runs the event loop until the widget has been painted since it had `before` paints.
void wait_for_paint(const PaintCount& paints, int before)
{
    QElapsedTimer waited;
    waited.start();
    while (paints.count == before) {
        if (waited.elapsed() > 5000)
            qFatal("a widget was not repainted");
        QCoreApplication::processEvents();
    }
}

// The floor's widget: an image inside the canvas's frame, painted as it stands, in a window of its own.
class FloorCanvas final : public QFrame {
public:
    FloorCanvas() : image_(OverviewCanvas::area_width, OverviewCanvas::area_height, QImage::Format_RGB32)
    {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setAttribute(Qt::WA_OpaquePaintEvent);
        image_.fill(Qt::gray);
        resize(OverviewCanvas::area_width + 2 * OverviewCanvas::border,
               OverviewCanvas::area_height + 2 * OverviewCanvas::border);
        show();
    }
    QImage& image() { return image_; }
    // One repaint of what the image now holds.
    void repaint_image()
    {
        const int before = paints_.count;
        update(contentsRect());
        wait_for_paint(paints_, before);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawImage(contentsRect().topLeft(), image_);
    }

private:
    QImage image_;
    PaintCount paints_{*this};
};

// The floor of an overview repaint: each of the drawing area's pixels that shows a cell written
// once, from the cell as the map holds it now, its colour through a table in the image's format;
// the pixels that show cells side by side a loop over those cells. Which cell each pixel row and
// column shows (of two map rows that share a pixel row, the one painted last) is taken beforehand
// from the canvas's own axes: geometry, not work of the repaint.
class ScanLineFloor {
public:
    explicit ScanLineFloor(const TerrainMap& map) : map_(map)
    {
        for (std::size_t i = 0; i < rgb_.size(); ++i) {
            const auto c = static_cast<std::uint32_t>(ElementCatalogue::colour_values()[i]);
            rgb_[i] = qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                           static_cast<int>((c >> 16) & 0xFFu));
        }
        const std::vector<std::int16_t>& row_of = OverviewCanvas::rows().last_painters(1);
        for (int py = 0; py < OverviewCanvas::area_height; ++py)
            if (const int r = row_of[static_cast<std::size_t>(py)]; r >= 0)
                rows_.push_back({py, r});
    }
    void write(QImage& image) const
    {
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (const Row& shown : rows_) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + shown.pixel * stride);
            const TerrainCell* row = map_.row_from(1, shown.cell + 1);
            for (const OverviewAxis::Run& run : columns_) {
                QRgb* out = line + run.first_pixel;
                const TerrainCell* cell = row + run.first_cell;
                for (int k = 0; k < run.count; ++k)
                    out[k] = rgb_[cell[k].colour_ref.index()];
            }
        }
        benchmark::ClobberMemory();
    }

private:
    // Pixel row `pixel` shows cell row `cell` (0-based).
    struct Row {
        int pixel;
        int cell;
    };
    const TerrainMap& map_;
    std::array<QRgb, ElementCatalogue::colour_count> rgb_{};
    // Runs of pixels that show cells side by side.
    const std::vector<OverviewAxis::Run>& columns_ = OverviewCanvas::columns().painter_runs(1);
    std::vector<Row> rows_;
};

// A map of many colours, so that a repaint cannot pass for a fill.
void lay_varied_map(EditorState& state)
{
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x)
            state.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4, 1 + (x * 5 + y * 11) % 68);
}

// Whether the floor writes the pixels the overview shows after a refresh of quality 1.
bool draws_the_overview(const ScanLineFloor& floor, MainWindow& w)
{
    w.refresh(1);
    QCoreApplication::processEvents();
    const QImage& shown = w.overview().image();
    QImage drawn(shown.size(), QImage::Format_RGB32);
    drawn.fill(Qt::gray);
    floor.write(drawn);
    return drawn == shown.convertToFormat(QImage::Format_RGB32);
}

// Runs the event loop idle for a while, as it is while the input box waits for its answer.
void idle_for(std::chrono::milliseconds how_long)
{
    QEventLoop loop;
    QTimer::singleShot(how_long, &loop, &QEventLoop::quit);
    loop.exec();
}

// "Refresh area" answered with 1: from the Return that closes the input box to the overview's
// repaint, beside the scan-line floor and one repaint of the floor's widget. The Return comes
// after the box has waited some 5 ms for it (the answer's timer), and the floor starts after as
// long an idle wait: both start from a machine that was idle, as after a user's keystroke.
void BM_RefreshFromReturn(benchmark::State& state)
{
    MainWindow& w = window();
    lay_varied_map(w.state());
    const ScanLineFloor floor(w.state().terrain);
    FloorCanvas floor_canvas;
    if (!draws_the_overview(floor, w)) {
        state.SkipWithError("the floor does not draw the overview's pixels");
        return;
    }
    PaintCount canvas_paints(w.overview());
    QCoreApplication::processEvents();
    compare_timed(
        state,
        [&] {
            idle_for(std::chrono::milliseconds(5));
            const auto start = Clock::now();
            floor.write(floor_canvas.image());
            floor_canvas.repaint_image();
            return seconds_since(start);
        },
        [&] {
            Clock::time_point start;
            const int before = canvas_paints.count;
            {
                test::ModalWatch<QInputDialog> answer([&start](QInputDialog& input) {
                    input.setTextValue(QStringLiteral("1"));
                    start = Clock::now();
                    input.accept();
                });
                w.refresh_area();
            }
            wait_for_paint(canvas_paints, before);
            return seconds_since(start);
        });
}
BENCHMARK(BM_RefreshFromReturn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same repaint's computation alone, with the progress on the real bar, beside the scan-line
// loop alone; the repaints it asks for run outside the timing.
void BM_RefreshComputation(benchmark::State& state)
{
    MainWindow& w = window();
    lay_varied_map(w.state());
    const ScanLineFloor floor(w.state().terrain);
    QImage floor_image(OverviewCanvas::area_width, OverviewCanvas::area_height, QImage::Format_RGB32);
    floor_image.fill(Qt::gray);
    compare_timed(
        state,
        [&] {
            const auto start = Clock::now();
            floor.write(floor_image);
            return seconds_since(start);
        },
        [&] {
            const auto start = Clock::now();
            w.refresh(1);
            const double seconds = seconds_since(start);
            QCoreApplication::processEvents();
            return seconds;
        });
}
BENCHMARK(BM_RefreshComputation)->UseManualTime()->Unit(benchmark::kMicrosecond);

// "Apply element" over the whole map to the overview's repaint, beside its floor: the 204,800 cell
// words and first height bytes stored, the drawing area filled through scan lines, one repaint.
void BM_ApplyElementWholeMap(benchmark::State& state)
{
    MainWindow& w = window();
    RectanglePanel& panel = w.panel();
    PaintCount canvas_paints(w.overview());
    FloorCanvas floor_canvas;
    std::vector<std::uint32_t> floor_cells(TerrainMap::cell_count);
    std::vector<std::uint8_t> floor_heights(2 * TerrainMap::cell_count);
    std::uint32_t floor_word = 0x00010203u;
    int element = 0;
    compare_timed(
        state,
        [&] {
            const auto start = Clock::now();
            floor_word ^= 0x00000100u;
            std::fill(floor_cells.begin(), floor_cells.end(), floor_word);
            // Each first byte written as its whole pair with the second as it was, which the
            // compiler widens where a store of every other byte stays a byte at a time.
            const auto first = static_cast<std::uint8_t>(floor_word);
            for (std::size_t i = 0; i < floor_heights.size(); i += 2) {
                std::uint16_t pair;
                std::memcpy(&pair, floor_heights.data() + i, sizeof pair);
                pair = static_cast<std::uint16_t>((pair & 0xFF00u) | first);
                std::memcpy(floor_heights.data() + i, &pair, sizeof pair);
            }
            QImage& image = floor_canvas.image();
            uchar* bits = image.bits();
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + y * image.bytesPerLine());
                std::fill(line, line + image.width(), static_cast<QRgb>(0xFF000000u | floor_word));
            }
            benchmark::ClobberMemory();
            floor_canvas.repaint_image();
            return seconds_since(start);
        },
        [&] {
            panel.findChild<QLineEdit*>(QStringLiteral("xm1"))->setText(QStringLiteral("1"));
            panel.findChild<QLineEdit*>(QStringLiteral("xm2"))->setText(QStringLiteral("640"));
            panel.findChild<QLineEdit*>(QStringLiteral("ym1"))->setText(QStringLiteral("1"));
            panel.findChild<QLineEdit*>(QStringLiteral("ym2"))->setText(QStringLiteral("320"));
            // Alternate the element so that every pass really writes the cells and the pixels. The
            // choice is the user's step before the click: its repaint (the element box, the
            // palette's ring) is over before the click, as it would be.
            panel.set_element(element++ % 2 == 0 ? 39 : 1);
            QCoreApplication::processEvents();
            const int before = canvas_paints.count;
            const auto start = Clock::now();
            panel.apply_element();
            wait_for_paint(canvas_paints, before);
            return seconds_since(start);
        });
}
BENCHMARK(BM_ApplyElementWholeMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv)
{
    return run_widget_benchmarks(argc, argv, [](const TargetReporter& reporter) {
        print_counter_ratio(reporter, "refresh q=1, Return to repaint / floor", "BM_RefreshFromReturn", 1.5);
        print_counter_ratio(reporter, "refresh q=1, computation / scan-line loop", "BM_RefreshComputation", 2.0);
        print_counter_ratio(reporter, "apply element, whole map, to repaint / floor", "BM_ApplyElementWholeMap", 1.3);
        print_ratio(reporter, "new map: bar / null sink", "BM_FillNewMap/bar", "BM_FillNewMap/null", 1.2);
        print_ratio(reporter, "clear heights: bar / null sink", "BM_ClearElevation/bar", "BM_ClearElevation/null", 1.2);
        print_ratio(reporter, "read map file: bar / null sink", "BM_ReadMap/bar", "BM_ReadMap/null", 1.2);
        // The shared window goes while the application still runs.
        shared_window.reset();
    });
}
