// A step of the zoomed editor's view and of the element zoom's preview, each from the change of
// the scroll bar to the end of the repaint, beside its floor in the same run: the same boxes
// painting pictures already decoded, in one repaint. Floor and operation alternate within every
// iteration so that both see the same machine state.

#include "bench/BaselineComparison.h"
#include "model/TilePictureSet.h"
#include "tests/support/Fixtures.h"
#include "ui/widgets/EditorWindows.h"
#include "ui/widgets/PictureBox.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

using namespace quarnel;
using quarnel::bench::compare;

namespace {

class NullTarget final : public ElementTarget {
public:
    void select_direction(Direction) override {}
    void set_element_text(const QString&) override {}
};

// The main window's part, over the bundled tile set beside the executable.
class BenchWindows final : public EditorWindows {
public:
    explicit BenchWindows(TilePictureSet pictures) : pictures_(std::move(pictures))
    {
        NullProgressSink progress;
        state_.fill_new_map(progress);
        // Neighbouring cells name different tiles, so the 25 files are 25 different ones.
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                state_.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4, 1 + (x * 5 + y * 11) % 68);
    }
    EditorState& state() override { return state_; }
    const TilePictureSet& pictures() const override { return pictures_; }
    void fill_box(float, float, float, float, Colour) override {}
    ElementTarget& rectangle_panel() override { return target_; }
    ElementTarget& zoom_editor_for_choice() override { return target_; }
    void show_element_zoom() override {}

private:
    EditorState state_;
    TilePictureSet pictures_;
    NullTarget target_;
};

// A box of the floor: a picture already decoded, at its own size inside a one-pixel line, or
// filling the box.
class FloorBox final : public QWidget {
public:
    FloorBox(QRect place, bool bordered, QWidget* parent) : QWidget(parent), bordered_(bordered) { setGeometry(place); }
    void show_picture(const QPixmap& picture)
    {
        picture_ = &picture;
        update();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        if (bordered_) {
            painter.setClipRect(rect().adjusted(1, 1, -1, -1));
            painter.drawPixmap(1, 1, *picture_);
            painter.setClipping(false);
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            painter.drawPixmap(0, 0, *picture_);
        }
    }

private:
    bool bordered_;
    const QPixmap* picture_ = nullptr;
};

// A window of the same size as window with a floor box in place of each of its boxes.
class FloorWindow final : public QWidget {
public:
    FloorWindow(const QWidget& window, const std::vector<const PictureBox*>& boxes, bool bordered)
    {
        resize(window.size());
        for (const PictureBox* box : boxes)
            boxes_.push_back(new FloorBox(box->geometry(), bordered, this));
    }
    void show_pictures(const std::vector<QPixmap>& pictures)
    {
        for (std::size_t k = 0; k < boxes_.size(); ++k)
            boxes_[k]->show_picture(pictures[k]);
    }
    const std::vector<FloorBox*>& boxes() const { return boxes_; }

private:
    std::vector<FloorBox*> boxes_;
};

std::vector<QPixmap> pictures_of(const std::vector<const PictureBox*>& boxes)
{
    std::vector<QPixmap> pictures;
    for (const PictureBox* box : boxes) {
        if (box->shows_placeholder())
            std::abort();
        pictures.push_back(box->picture());
    }
    return pictures;
}

// One step of a scroll bar, forth and back in turns, as an arrow click makes it.
void step(QScrollBar& bar, bool forth)
{
    bar.triggerAction(forth ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

void BM_zoom_view_step(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    ZoomEditor editor(windows);
    editor.show();
    auto* h = editor.findChild<QScrollBar*>(QStringLiteral("HScroll2"));
    auto* v = editor.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    v->setValue(50);
    std::vector<const PictureBox*> boxes;
    for (int k = 0; k < ZoomEditor::box_count; ++k)
        boxes.push_back(&editor.tile_box(k));
    // The two views the steps go between, as the editor shows them.
    h->setValue(101);
    const std::vector<QPixmap> right = pictures_of(boxes);
    h->setValue(100);
    const std::vector<QPixmap> left = pictures_of(boxes);
    QCoreApplication::processEvents();

    FloorWindow floor(editor, boxes, true);
    floor.show_pictures(left);
    floor.show();
    QCoreApplication::processEvents();
    const int floor_paints = floor.boxes()[0]->paints;

    bool editor_forth = true;
    bool floor_forth = true;
    compare(
        state,
        [&] {
            floor.show_pictures(floor_forth ? right : left);
            floor_forth = !floor_forth;
            QCoreApplication::processEvents();
        },
        [&] {
            step(*h, editor_forth);
            editor_forth = !editor_forth;
            QCoreApplication::processEvents();
        });
    // Both sides really painted at every step.
    if (floor.boxes()[0]->paints - floor_paints < static_cast<int>(state.iterations()))
        std::abort();
}

void BM_element_preview_step(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    ElementZoom zoom(windows);
    zoom.show();
    auto* bar = zoom.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    const std::vector<const PictureBox*> boxes{&zoom.image()};
    bar->setValue(40);
    const std::vector<QPixmap> next = pictures_of(boxes);
    bar->setValue(39);
    const std::vector<QPixmap> first = pictures_of(boxes);
    QCoreApplication::processEvents();

    FloorWindow floor(zoom, boxes, false);
    floor.show_pictures(first);
    floor.show();
    QCoreApplication::processEvents();

    bool zoom_forth = true;
    bool floor_forth = true;
    compare(
        state,
        [&] {
            floor.show_pictures(floor_forth ? next : first);
            floor_forth = !floor_forth;
            QCoreApplication::processEvents();
        },
        [&] {
            step(*bar, zoom_forth);
            zoom_forth = !zoom_forth;
            QCoreApplication::processEvents();
        });
}

}  // namespace

BENCHMARK(BM_zoom_view_step)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_element_preview_step)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
