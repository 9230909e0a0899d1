// The zoomed editor's view rebuild and the element zoom's preview, each timed beside a plain loop
// that reads the same picture files with QImageReader in the same run. Both load from disk every
// time, so the ratio shows what the windows add on top of decoding the files. Baseline and
// operation alternate within every iteration so that both see the same machine state.

#include "bench/BaselineComparison.h"
#include "edit/EditHistory.h"
#include "model/TilePictureSet.h"
#include "tests/support/Fixtures.h"
#include "ui/widgets/PictureBox.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>

#include <cstdlib>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

using namespace quarnel;
using quarnel::bench::compare;

namespace {

// The main window's part: the state and the bundled tile set beside the executable.
struct BenchWindows {
    explicit BenchWindows(TilePictureSet set) : pictures(std::move(set))
    {
        NullProgressSink progress;
        state.fill_new_map(progress);
        // Neighbouring cells name different tiles, so the 25 files are 25 different ones.
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                state.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4, 1 + (x * 5 + y * 11) % 68);
    }
    EditorState state;
    EditHistory history{state};
    TilePictureSet pictures;
};

// Reads every file whole into an image, as plainly as Qt allows.
std::function<void()> read_plainly(QStringList files)
{
    return [files = std::move(files)] {
        for (const QString& file : files) {
            QImageReader reader(file);
            QImage image = reader.read();
            if (image.isNull())
                std::abort();
            benchmark::DoNotOptimize(image);
        }
    };
}

void BM_refresh_zoom_view(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    ZoomEditor editor(windows.state, windows.history, windows.pictures);
    editor.show();
    auto* h = editor.findChild<QScrollBar*>(QStringLiteral("HScroll2"));
    auto* v = editor.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    h->setValue(100);
    v->setValue(50);
    QStringList files;
    for (int k = 0; k < ZoomEditor::box_count; ++k) {
        if (editor.tile_box(k).shows_placeholder())
            std::abort();
        files << editor.tile_box(k).picture_file();
    }
    compare(state, read_plainly(files), [&] { editor.refresh_zoom_view(); });
}

void BM_show_element_preview(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    ElementZoom zoom(windows.state, windows.pictures);
    zoom.show();
    zoom.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->setValue(39);
    if (zoom.image().shows_placeholder())
        std::abort();
    compare(state, read_plainly({zoom.image().picture_file()}), [&] { zoom.show_element_preview(); });
}

}  // namespace

BENCHMARK(BM_refresh_zoom_view)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_show_element_preview)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
