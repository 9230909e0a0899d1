// A step of the zoomed editor's view and of the element zoom's preview, each from the change of
// the scroll bar to the end of the repaint, beside its floor in the same run. The zoomed editor's:
// the same boxes painting the pictures already decoded, in one repaint, with (first) or without
// (floor_tiles_only) the moving scroll bar and the changing number boxes that the step also
// repaints. The element zoom's: the pixels of every control the step repaints, drawn beforehand
// and copied. Floor and operation alternate within every iteration so that both see the same
// machine state.

#include "bench/BaselineComparison.h"
#include "bench/TargetReporter.h"
#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "tests/support/Fixtures.h"
#include "ui/widgets/ControlLookup.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

using namespace quarnel;
using quarnel::bench::compare;

namespace {

// The main window's part: the document and the bundled tile set beside the executable.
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
    MapDocument document;
    EditorState& state = document.unrecorded_state();
    TilePictureSet pictures;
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

// What a step shows besides the pictures: the scroll bar that moves and the number boxes whose
// numbers change, as plain copies of the window's own.
struct StepControls {
    const QScrollBar* bar = nullptr;
    std::vector<const QLineEdit*> numbers;
};

// A window of the same size as window with a floor box in place of each of its boxes, and copies
// of the step's other controls when there are any.
class FloorWindow final : public QWidget {
public:
    FloorWindow(const QWidget& window, const std::vector<const PictureBox*>& boxes, bool bordered,
                const StepControls& controls = {})
    {
        resize(window.size());
        setFont(window.font());
        for (const PictureBox* box : boxes)
            boxes_.push_back(new FloorBox(box->geometry(), bordered, this));
        if (controls.bar != nullptr) {
            bar_ = new QScrollBar(controls.bar->orientation(), this);
            bar_->setGeometry(controls.bar->geometry());
            bar_->setRange(controls.bar->minimum(), controls.bar->maximum());
            bar_->setValue(controls.bar->value());
        }
        for (const QLineEdit* number : controls.numbers) {
            auto* copy = new QLineEdit(number->text(), this);
            copy->setGeometry(number->geometry());
            copy->setFont(number->font());
            copy->setAlignment(number->alignment());
            copy->setEnabled(number->isEnabled());
            numbers_.push_back(copy);
        }
    }
    // One step: the bar moves, the numbers change, the pictures show.
    void step(bool forth, const std::vector<QPixmap>& pictures, const QStringList& numbers)
    {
        if (bar_ != nullptr)
            bar_->triggerAction(forth ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            numbers_[i]->setText(numbers[static_cast<qsizetype>(i)]);
        for (std::size_t k = 0; k < boxes_.size(); ++k)
            boxes_[k]->show_picture(pictures[k]);
    }
    const std::vector<FloorBox*>& boxes() const { return boxes_; }

private:
    std::vector<FloorBox*> boxes_;
    QScrollBar* bar_ = nullptr;
    std::vector<QLineEdit*> numbers_;
};

// What a window's boxes and number boxes show after a step.
struct Shown {
    std::vector<QPixmap> pictures;
    QStringList numbers;
};

Shown shown(const std::vector<const PictureBox*>& boxes, const std::vector<const QLineEdit*>& numbers)
{
    Shown s;
    for (const PictureBox* box : boxes) {
        if (box->shows_placeholder())
            std::abort();
        s.pictures.push_back(box->picture());
    }
    for (const QLineEdit* number : numbers)
        s.numbers << number->text();
    return s;
}

// One step of a scroll bar, forth and back in turns, as an arrow click makes it.
void step(QScrollBar& bar, bool forth)
{
    bar.triggerAction(forth ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

// Steps the bar forth and back, each step to the end of its repaint, beside floor_step(forth)
// making the same steps; floor_paints counts the floor's paints, which must keep up.
void compare_stepping(benchmark::State& state, const PictureCache& cache, QScrollBar& bar,
                      const std::function<void(bool)>& floor_step, const std::function<int()>& floor_paints)
{
    const int paints_before = floor_paints();
    const int decodes = cache.decodes();
    const int stats = cache.stats();
    bool window_forth = true;
    bool floor_forth = true;
    compare(
        state,
        [&] {
            floor_step(floor_forth);
            floor_forth = !floor_forth;
            QCoreApplication::processEvents();
        },
        [&] {
            step(bar, window_forth);
            window_forth = !window_forth;
            QCoreApplication::processEvents();
        });
    // The floor really painted at every step.
    if (floor_paints() - paints_before < static_cast<int>(state.iterations()))
        std::abort();
    // Files read and decoded during the steps: none, once both positions have been seen.
    state.counters["decodes"] = benchmark::Counter(cache.decodes() - decodes);
    // Files asked for their stat at each step: those the kernel's watch cannot vouch for.
    state.counters["stats_per_step"]
        = benchmark::Counter(static_cast<double>(cache.stats() - stats) / static_cast<double>(state.iterations()));
}

// Steps window's bar forth and back, each step to the end of its repaint, beside the floor doing
// the same steps from what the two positions show, already decoded.
void compare_steps(benchmark::State& state, const PictureCache& cache, QWidget& window, QScrollBar& bar,
                   std::vector<const PictureBox*> boxes, bool bordered, std::vector<const QLineEdit*> numbers,
                   bool floor_with_controls)
{
    // The two positions the steps go between, as the window shows them.
    const int start = bar.value();
    step(bar, true);
    const Shown forth = shown(boxes, numbers);
    step(bar, false);
    const Shown back = shown(boxes, numbers);
    if (bar.value() != start)
        std::abort();
    QCoreApplication::processEvents();

    const StepControls controls = floor_with_controls ? StepControls{&bar, numbers} : StepControls{};
    FloorWindow floor(window, boxes, bordered, controls);
    floor.step(false, back.pictures, back.numbers);
    floor.show();
    QCoreApplication::processEvents();
    compare_stepping(
        state, cache, bar,
        [&](bool floor_forth) {
            const Shown& next = floor_forth ? forth : back;
            floor.step(floor_forth, next.pictures, next.numbers);
        },
        [&] { return floor.boxes()[0]->paints; });
}

// The zoomed editor over the bundled tiles, at h = 100 and v = 50, steps of HScroll2: every one
// of the 25 boxes changes its tile, and the five column boxes their numbers.
template <bool floor_with_controls> void BM_zoom_view_step(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    PictureCache cache;
    ZoomEditor editor(windows.document, windows.pictures, cache);
    editor.show();
    auto* h = editor.findChild<QScrollBar*>(QStringLiteral("HScroll2"));
    editor.findChild<QScrollBar*>(QStringLiteral("VScroll1"))->setValue(50);
    h->setValue(100);
    std::vector<const PictureBox*> boxes;
    for (int k = 0; k < ZoomEditor::box_count; ++k)
        boxes.push_back(&editor.tile_box(k));
    std::vector<const QLineEdit*> columns;
    for (int c = 0; c < ZoomEditor::view_side; ++c)
        columns.push_back(editor.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(c)));
    compare_steps(state, cache, editor, *h, boxes, true, columns, floor_with_controls);
}

// A plain widget in a control's place that shows one of two pictures made beforehand, with the
// one-pixel line of a bordered picture box when asked to.
class TwoPictures final : public QWidget {
public:
    TwoPictures(const QRect& place, bool line, QWidget* parent) : QWidget(parent), line_(line)
    {
        setGeometry(place);
        setAttribute(Qt::WA_OpaquePaintEvent, !line);
    }
    QPixmap forth, back;
    int paints = 0;
    void show_picture(bool show_forth)
    {
        showing_forth_ = show_forth;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.drawPixmap(0, 0, showing_forth_ ? forth : back);
        if (!line_)
            return;
        // As the picture box draws it.
        const QColor colour = palette().color(QPalette::WindowText);
        painter.fillRect(0, 0, width(), 1, colour);
        painter.fillRect(0, height() - 1, width(), 1, colour);
        painter.fillRect(0, 1, 1, height() - 2, colour);
        painter.fillRect(width() - 1, 1, 1, height() - 2, colour);
    }

private:
    bool line_;
    bool showing_forth_ = false;
};

// The least work that shows what a step of the element zoom shows, with the controls it shows it
// in: a window of the same size and font whose scroll bar and number box are made from table rows
// as the window's are (so with the same styles), stepped and set as the step leaves them, and the
// picture already stretched drawn with its line, as the picture box draws it. Finding the file,
// looking at it and stretching the picture are done beforehand.
class SameControlsFloor final : public QWidget {
public:
    SameControlsFloor(const QWidget& window, QScrollBar& bar, QLineEdit& number, PictureBox& picture)
    {
        resize(window.size());
        apply_window_font(*this);
        const auto twips = [](const QRect& r) {
            return TwipsRect{15 * r.left(), 15 * r.top(), 15 * r.width(), 15 * r.height()};
        };
        const ControlSpec rows[] = {
            {.name = "bar",
             .kind = ControlSpec::Kind::VScrollBar,
             .rect = twips(bar.geometry()),
             .minimum = bar.minimum(),
             .maximum = bar.maximum(),
             .value = bar.value()},
            {.name = "number",
             .kind = ControlSpec::Kind::TextBox,
             .text = number.text(),
             .rect = twips(number.geometry()),
             .flags = number.isEnabled() ? 0u : unsigned{ControlSpec::Disabled}},
        };
        const ControlLookup controls = build_controls(*this, rows);
        bar_ = controls.get<QScrollBar>("bar");
        number_ = controls.get<QLineEdit>("number");
        picture_ = new TwoPictures(picture.geometry(), true, this);
        for (const bool forth : {true, false}) {
            ::step(bar, forth);
            QCoreApplication::processEvents();
            (forth ? picture_->forth : picture_->back) = picture.picture();
            (forth ? forth_number_ : back_number_) = number.text();
        }
    }
    void step(bool forth)
    {
        ::step(*bar_, forth);
        number_->setText(forth ? forth_number_ : back_number_);
        picture_->show_picture(forth);
    }
    int paints() const { return picture_->paints; }

private:
    QScrollBar* bar_ = nullptr;
    QLineEdit* number_ = nullptr;
    TwoPictures* picture_ = nullptr;
    QString forth_number_, back_number_;
};

// Less work still for the same pixels, beside it to read: each control the step repaints
// replaced by a plain widget that copies the control's own pixels at either position of the bar,
// drawn by the control beforehand.
class CopiedPixelsFloor final : public QWidget {
public:
    CopiedPixelsFloor(const QWidget& window, QScrollBar& bar, QLineEdit& number, PictureBox& picture)
    {
        resize(window.size());
        const std::array<QWidget*, 3> repainted{&picture, &bar, &number};
        for (const QWidget* control : repainted)
            parts_.push_back(new TwoPictures(control->geometry(), false, this));
        for (const bool forth : {true, false}) {
            ::step(bar, forth);
            QCoreApplication::processEvents();
            for (std::size_t i = 0; i < repainted.size(); ++i)
                (forth ? parts_[i]->forth : parts_[i]->back) = repainted[i]->grab();
        }
    }
    void step(bool forth)
    {
        for (TwoPictures* part : parts_)
            part->show_picture(forth);
    }
    int paints() const { return parts_.front()->paints; }

private:
    std::vector<TwoPictures*> parts_;
};

// The element zoom at element 39, steps of VScroll1, each to the end of its repaint: the picture,
// the bar and EID change; beside the floor making the same step.
template <typename Floor> void BM_element_preview_step(benchmark::State& state)
{
    BenchWindows windows(test::bundled_tiles());
    PictureCache cache;
    ElementZoom zoom(windows.state, windows.pictures, cache);
    zoom.show();
    auto* bar = zoom.findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    bar->setValue(39);
    QCoreApplication::processEvents();
    Floor floor(zoom, *bar, *zoom.findChild<QLineEdit*>(QStringLiteral("EID")),
                *zoom.findChild<PictureBox*>(QStringLiteral("Image1")));
    if (bar->value() != 39 || zoom.image().shows_placeholder())
        std::abort();
    floor.show();
    QCoreApplication::processEvents();
    compare_stepping(
        state, cache, *bar, [&](bool forth) { floor.step(forth); }, [&] { return floor.paints(); });
}

}  // namespace

// Floor: the same step of the bar and the same new numbers, with the 25 tiles already decoded.
BENCHMARK(BM_zoom_view_step<true>)->Name("BM_zoom_view_step")->UseManualTime()->Unit(benchmark::kMicrosecond);
// Floor: the 25 tiles already decoded drawn into the boxes, and nothing else.
BENCHMARK(BM_zoom_view_step<false>)
    ->Name("BM_zoom_view_step/floor_tiles_only")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Floor: the same scroll bar and number box stepped and set, the picture already stretched drawn.
BENCHMARK(BM_element_preview_step<SameControlsFloor>)
    ->Name("BM_element_preview_step")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Beside it to read: the pixels of the three controls copied.
BENCHMARK(BM_element_preview_step<CopiedPixelsFloor>)
    ->Name("BM_element_preview_step/floor_pixels_copied")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return quarnel::bench::run_widget_benchmarks(argc, argv, [](const quarnel::bench::TargetReporter& r) {
        quarnel::bench::print_counter_ratio(r, "element zoom step / same controls stepped",
                                            "BM_element_preview_step/manual_time", 1.5);
        quarnel::bench::print_counter_ratio(r, "element zoom step / its pixels copied",
                                            "BM_element_preview_step/floor_pixels_copied", "operation_us",
                                            "baseline_us");
    });
}
