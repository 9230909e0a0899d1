#include "ui/zoom/ZoomEditor.h"

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/widgets/WholeNumber.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace quarnel {

namespace {

using Kind = ControlSpec::Kind;

// The placeholder covers the whole box, its outline on the border.
constexpr QSize kPlaceholderSize(65, 65);
// The grid: box k in row k div 5 and column k mod 5, 960 twips (64 pixels) apart, so that the
// one-pixel borders of neighbouring 65-pixel boxes overlap.
constexpr int kGridLeft = 1080;
constexpr int kGridTop = 720;
constexpr int kBoxPitch = 960;
constexpr int kBoxSide = 975;
// Four pitches and one full box: 4 * 960 + 975 = 4815 twips, or 321 pixels. The grid's constants
// are multiples of 15, so the conversion to pixels loses nothing and the boxes stay evenly spaced.
constexpr int kGridSpan = 4 * kBoxPitch + kBoxSide;
constexpr int kClientWidth = 10980;
constexpr int kClientHeight = 5910;

// The layout and the constructor's lookup both build names here, so they cannot drift apart.
// Numbers 0 to 4 are the column boxes, 5 to 9 the row boxes.
QString coordinate_box_name(int i) { return QStringLiteral("Text1_%1").arg(i); }
QString tile_box_name(int k) { return QStringLiteral("Picture1_%1").arg(k); }

std::vector<ControlSpec> zoom_editor_layout()
{
    constexpr unsigned kReadOnlyNumber = ControlSpec::Disabled | ControlSpec::RightAligned;
    const QString frame = QStringLiteral("Frame1");
    std::vector<ControlSpec> t = {
        {.name = "xcaption",
         .kind = Kind::Label,
         .text = "X c o o r d i n a t e s",
         .rect = {kGridLeft, 30, kGridSpan, 360},
         .flags = ControlSpec::Centred | ControlSpec::LargeFont},
        // One letter wide, so that every letter stands on a line of its own.
        {.name = "ycaption",
         .kind = Kind::Label,
         .text = "Y c o o r d i n a t e s",
         .rect = {60, kGridTop, 300, kGridSpan},
         .flags = ControlSpec::Stacked | ControlSpec::LargeFont},
        {.name = "HScroll2",
         .kind = Kind::HScrollBar,
         .rect = {kGridLeft, kGridTop + kGridSpan, kGridSpan, 255},
         .minimum = 3,
         .maximum = 638,
         .value = 3,
         .accessible_name = "X coordinates"},
        {.name = "VScroll1",
         .kind = Kind::VScrollBar,
         .rect = {kGridLeft + kGridSpan, kGridTop, 255, kGridSpan},
         .minimum = 3,
         .maximum = 318,
         .value = 3,
         .accessible_name = "Y coordinates"},
        {.name = "paneltitle",
         .kind = Kind::Label,
         .text = "This panel serves for the precision design ",
         .rect = {6360, 120, 4500, 300}},
        {.name = "Frame1", .kind = Kind::Frame, .text = "Element's data", .rect = {6360, 450, 4500, 5190}},
        {.name = "eidlabel",
         .kind = Kind::Label,
         .text = "Element's ID",
         .rect = {150, 390, 1200, 300},
         .parent = frame},
        {.name = "EID",
         .kind = Kind::TextBox,
         .text = "1",
         .rect = {1425, 390, 750, 300},
         .parent = frame,
         .flags = kReadOnlyNumber,
         .accessible_name = "Element's ID"},
        {.name = "VScroll2",
         .kind = Kind::VScrollBar,
         .rect = {2250, 270, 255, 540},
         .parent = frame,
         .minimum = 1,
         .maximum = 68,
         .value = 1,
         .accessible_name = "Element's ID"},
        {.name = "directionlabel",
         .kind = Kind::Label,
         .text = "Element's direction",
         .rect = {150, 930, 3000, 270},
         .parent = frame},
        // A compass: N on top, W left, E right, S below.
        {.name = "Option1",
         .kind = Kind::Option,
         .text = "N (default)",
         .rect = {1755, 1230, 1500, 300},
         .parent = frame,
         .flags = ControlSpec::Checked},
        {.name = "Option4", .kind = Kind::Option, .text = "W", .rect = {930, 1560, 750, 300}, .parent = frame},
        {.name = "Option2", .kind = Kind::Option, .text = "E", .rect = {2580, 1560, 750, 300}, .parent = frame},
        {.name = "Option3", .kind = Kind::Option, .text = "S", .rect = {1755, 1890, 750, 300}, .parent = frame},
        {.name = "coordinateslabel",
         .kind = Kind::Label,
         .text = "Element's coordinates",
         .rect = {150, 2340, 3150, 270},
         .parent = frame},
        {.name = "clicklabel",
         .kind = Kind::Label,
         .text = "(click on the map)",
         .rect = {150, 2610, 3150, 270},
         .parent = frame},
        {.name = "xlabel", .kind = Kind::Label, .text = "X", .rect = {150, 2970, 210, 300}, .parent = frame},
        {.name = "xm1",
         .kind = Kind::TextBox,
         .text = "320",
         .rect = {390, 2940, 840, 330},
         .parent = frame,
         .flags = kReadOnlyNumber,
         .accessible_name = "X"},
        {.name = "ylabel", .kind = Kind::Label, .text = "Y", .rect = {1500, 2970, 210, 300}, .parent = frame},
        {.name = "ym1",
         .kind = Kind::TextBox,
         .text = "160",
         .rect = {1740, 2940, 840, 330},
         .parent = frame,
         .flags = kReadOnlyNumber,
         .accessible_name = "Y"},
        {.name = "heightlabel",
         .kind = Kind::Label,
         .text = "Element's height <0 to 255>",
         .rect = {150, 3480, 3240, 270},
         .parent = frame},
        {.name = "wys",
         .kind = Kind::TextBox,
         .text = "0",
         .rect = {150, 3780, 840, 330},
         .parent = frame,
         .flags = ControlSpec::Disabled,
         .accessible_name = "Element's height <0 to 255>"},
        {.name = "HScroll1",
         .kind = Kind::HScrollBar,
         .rect = {150, 4200, 4200, 255},
         .parent = frame,
         .minimum = 0,
         .maximum = 255,
         .value = 0,
         .accessible_name = "Element's height <0 to 255>"},
        {.name = "app", .kind = Kind::Button, .text = "Apply element", .rect = {150, 4620, 2040, 420}, .parent = frame},
        {.name = "aphill",
         .kind = Kind::Button,
         .text = "Apply height",
         .rect = {2310, 4620, 2040, 420},
         .parent = frame},
    };
    // Column boxes above their columns, row boxes left of their rows, "1" to "5" each.
    for (int c = 0; c < ZoomEditor::view_side; ++c)
        t.push_back({.name = coordinate_box_name(c),
                     .kind = Kind::TextBox,
                     .text = QString::number(c + 1),
                     .rect = {kGridLeft + 180 + kBoxPitch * c, 390, 615, 300},
                     .accessible_name = QStringLiteral("X coordinate of column %1").arg(c + 1)});
    for (int r = 0; r < ZoomEditor::view_side; ++r)
        t.push_back({.name = coordinate_box_name(ZoomEditor::view_side + r),
                     .kind = Kind::TextBox,
                     .text = QString::number(r + 1),
                     .rect = {420, kGridTop + 330 + kBoxPitch * r, 600, 300},
                     .accessible_name = QStringLiteral("Y coordinate of row %1").arg(r + 1)});
    for (int k = 0; k < ZoomEditor::box_count; ++k)
        t.push_back({.name = tile_box_name(k),
                     .kind = Kind::Picture,
                     .rect = {kGridLeft + kBoxPitch * (k % ZoomEditor::view_side),
                              kGridTop + kBoxPitch * (k / ZoomEditor::view_side), kBoxSide, kBoxSide},
                     .flags = ControlSpec::Bordered,
                     .value = k,
                     .accessible_name = QStringLiteral("Tile in column %1, row %2")
                                            .arg(k % ZoomEditor::view_side + 1)
                                            .arg(k / ZoomEditor::view_side + 1)});
    return t;
}

// Moves the bar a step for each notch, toward its start for a turn away from the user, as a
// wheel over the bar itself does; the bar's own notification does the rest.
void step_bar(QScrollBar& bar, int notches)
{
    // The bar clamps the value to its range, so turning further at an end changes nothing and
    // sends no notification.
    if (notches != 0)
        bar.setValue(bar.value() - notches);
}

// Writes the bound into the box when the number lies beyond it, as the Apply steps do.
int clamp_box(QLineEdit& box, long long number, int low, int high)
{
    // The number is compared before it is narrowed, so a huge entry, which read_whole_number()
    // holds at 1,000,000,000,000, becomes the bound and not whatever the cast to int would leave
    // of it.
    if (number > high) {
        box.setText(QString::number(high));
        return high;
    }
    if (number < low) {
        box.setText(QString::number(low));
        return low;
    }
    return static_cast<int>(number);
}

}  // namespace

ZoomEditor::ZoomEditor(MapDocument& document, const TilePictureSet& pictures, PictureCache& cache, QWidget* parent)
    : QWidget(parent, Qt::Window), document_(document), pictures_(pictures), cache_(cache),
      placeholder_(placeholder_picture(kPlaceholderSize))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Editor of the zoomed map"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsRect{0, 0, kClientWidth, kClientHeight}.pixels().size());
    apply_window_font(*this);
    apply_window_colours(*this);

    const ControlLookup controls = build_controls(*this, zoom_editor_layout());
    for (int k = 0; k < box_count; ++k) {
        boxes_[static_cast<std::size_t>(k)] = controls.get<PictureBox>(tile_box_name(k));
        connect(boxes_[static_cast<std::size_t>(k)], &PictureBox::clicked, this, &ZoomEditor::select_cell);
    }
    for (std::size_t i = 0; i < coordinates_.size(); ++i)
        coordinates_[i] = controls.get<QLineEdit>(coordinate_box_name(static_cast<int>(i)));
    directions_.emplace(controls, std::array<const char*, 4>{"Option1", "Option2", "Option3", "Option4"});
    view_column_bar_ = controls.get<QScrollBar>("HScroll2");
    view_row_bar_ = controls.get<QScrollBar>("VScroll1");
    element_bar_ = controls.get<QScrollBar>("VScroll2");
    height_bar_ = controls.get<QScrollBar>("HScroll1");
    element_box_ = controls.get<QLineEdit>("EID");
    column_box_ = controls.get<QLineEdit>("xm1");
    row_box_ = controls.get<QLineEdit>("ym1");
    height_box_ = controls.get<QLineEdit>("wys");

    connect(view_column_bar_, &QScrollBar::valueChanged, this, &ZoomEditor::refresh_zoom_view);
    connect(view_row_bar_, &QScrollBar::valueChanged, this, &ZoomEditor::refresh_zoom_view);
    connect(element_bar_, &QScrollBar::valueChanged, this,
            [this](int value) { element_box_->setText(QString::number(value)); });
    connect(height_bar_, &QScrollBar::valueChanged, this,
            [this](int value) { height_box_->setText(QString::number(value)); });
    connect(controls.get<QPushButton>("app"), &QPushButton::clicked, this, &ZoomEditor::apply_element);
    connect(controls.get<QPushButton>("aphill"), &QPushButton::clicked, this, &ZoomEditor::apply_height);
    // Every change of the terrain reloads the 25 tiles, also one beyond the view: its own Apply
    // element does, and a reload shows a tile file replaced on disk since.
    connect(&document, &MapDocument::cells_changed, this, [this](const QRect&, ChangedParts parts) {
        if (parts.terrain)
            reload_tiles();
    });
    // So does a tile file rewritten, replaced or deleted on disk, as soon as the cache tells it.
    connect(&cache_, &PictureCache::changed, this, &ZoomEditor::reload_tiles);
}

// To be called once the listeners are connected, as both the request for the element zoom and the
// first view_changed() go out from here.
void ZoomEditor::run_load_step()
{
    emit element_zoom_requested();
    // The boxes show their tiles from the start, not only after the first scroll.
    refresh_zoom_view();
}

void ZoomEditor::select_direction(Direction direction) { directions_->select(direction); }

// EID is what apply_element() reads, so writing the box is enough. The element bar keeps its own
// value, and its next step counts from there.
void ZoomEditor::set_element(ElementId element) { element_box_->setText(QString::number(element)); }

void ZoomEditor::refresh_zoom_view()
{
    // Both values are cell numbers counted from 1 and name the middle of the view, not its corner.
    const int h = view_column_bar_->value();
    const int v = view_row_bar_->value();
    load_tiles(h, v);
    // A step along one bar leaves the other bar's five numbers as they are; setting them again
    // would lay their text out anew.
    const auto set_number = [](QLineEdit& box, int number) {
        const QString text = QString::number(number);
        if (box.text() != text)
            box.setText(text);
    };
    // With the bar at 3 the boxes read 1 to 5, at 638 they read 636 to 640. They are more than
    // captions, since select_cell() takes its coordinates from them.
    for (int c = 0; c < view_side; ++c)
        set_number(*coordinates_[static_cast<std::size_t>(c)], h + c - 2);
    for (int r = 0; r < view_side; ++r)
        set_number(*coordinates_[static_cast<std::size_t>(view_side + r)], v + r - 2);
    // Sent last, so that a listener finds the tiles and numbers already in step with the rectangle
    // it gets.
    emit view_changed(view_cells());
}

// The rectangle is in cells, not pixels, and counts from 1: with both bars at 3 it is (1, 1) with
// five cells each way.
QRect ZoomEditor::view_cells() const
{
    return QRect(view_column_bar_->value() - 2, view_row_bar_->value() - 2, view_side, view_side);
}

void ZoomEditor::centre_on(int x, int y)
{
    // Each bar's change would rebuild the view; both are set (within their ranges, which keep the
    // view on the map) before it is rebuilt once, where it ends.
    {
        const QSignalBlocker column_blocker(view_column_bar_);
        const QSignalBlocker row_blocker(view_row_bar_);
        // A cell near the edge is not centred: for x = 1 the bar stops at 3, and the cell shows in
        // the first column.
        view_column_bar_->setValue(x);
        view_row_bar_->setValue(y);
    }
    refresh_zoom_view();
}

// Serves when the map has changed under a view that stays put: the numbers are left alone and
// view_changed() is not sent.
void ZoomEditor::reload_tiles() { load_tiles(view_column_bar_->value(), view_row_bar_->value()); }

void ZoomEditor::load_tiles(int h, int v)
{
    // The 25 names are looked up together, each folder on the way looked at once for all.
    std::vector<std::string> texts;
    std::array<int, box_count> text_of{};
    for (int k = 0; k < box_count; ++k) {
        const int x = h + k % view_side - 2;
        const int y = v + k / view_side - 2;
        const std::string_view name = document_.state().terrain.cell(x, y).picture.text();
        // An empty name (no element applied yet) or the empty mark "0" names no tile file.
        const bool no_tile = name.empty() || name == "0";
        text_of[static_cast<std::size_t>(k)] = no_tile ? -1 : static_cast<int>(texts.size());
        if (!no_tile)
            texts.push_back(TilePictureSet::tile_path(name));
    }
    const std::vector<std::filesystem::path> files = pictures_.resolve_all(texts);
    const PictureCache::Together together(cache_);
    for (int k = 0; k < box_count; ++k) {
        const int t = text_of[static_cast<std::size_t>(k)];
        boxes_[static_cast<std::size_t>(k)]->load(
            cache_, t < 0 ? std::filesystem::path() : files[static_cast<std::size_t>(t)], placeholder_);
    }
}

void ZoomEditor::wheelEvent(QWheelEvent* event)
{
    // The tile boxes leave the wheel to the window; elsewhere it goes on as it would.
    const QRect grid = TwipsRect{kGridLeft, kGridTop, kGridSpan, kGridSpan}.pixels();
    if (!grid.contains(event->position().toPoint())) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // A tilted wheel or a sideways swipe moves the view sideways; so does the wheel with Shift,
    // which some systems hand on turned sideways already.
    const bool sideways = event->modifiers().testFlag(Qt::ShiftModifier);
    // Shift with a delta of (0, -120) gives across = -120 and down = 0, which is one column to the
    // right. If the system has already turned the delta sideways, y is 0 and x is taken instead.
    const int across = sideways ? (delta.y() != 0 ? delta.y() : delta.x()) : delta.x();
    const int down = sideways ? 0 : delta.y();
    // Each direction has its own counter, so a slanting swipe does not mix its part turns. A delta
    // of 0 completes nothing and keeps the remainder.
    step_bar(*view_column_bar_, column_wheel_.take(across));
    step_bar(*view_row_bar_, row_wheel_.take(down));
    // Accepted even when no notch was completed, so that the small deltas of a touchpad do not
    // travel on to a parent.
    event->accept();
}

// Only fills in the target; the map changes when an Apply button is pressed. With both view bars
// at 3, box 7 takes column box 2 and row box 6, which read X = 3 and Y = 2.
void ZoomEditor::select_cell(int k)
{
    column_box_->setText(coordinates_[static_cast<std::size_t>(k % view_side)]->text());
    row_box_->setText(coordinates_[static_cast<std::size_t>(view_side + k / view_side)]->text());
}

void ZoomEditor::apply_element()
{
    const std::optional<long long> x_number = read_whole_number(column_box_->text());
    const std::optional<long long> y_number = read_whole_number(row_box_->text());
    const std::optional<long long> e_number = read_whole_number(element_box_->text());
    // EID is only ever written with an element number; anything else must not index the catalogue.
    if (!x_number || !y_number || !e_number || *e_number < 1 || *e_number > ElementCatalogue::element_count)
        return;

    const Direction d = directions_->selected();
    const int x = clamp_box(*column_box_, *x_number, 1, TerrainMap::width);
    const int y = clamp_box(*row_box_, *y_number, 1, TerrainMap::height);
    ElementId e = static_cast<ElementId>(*e_number);
    if (const std::int16_t substitute = ElementCatalogue::alias_of(static_cast<std::int16_t>(e)); substitute != 0) {
        e = substitute;
        element_box_->setText(QString::number(e));
    }
    // The terrain alone; the overview and the tiles show it as they show every change.
    document_.apply_element(QRect(x, y, 1, 1), d, e, std::nullopt);
}

void ZoomEditor::apply_height()
{
    const std::optional<long long> x_number = read_whole_number(column_box_->text());
    const std::optional<long long> y_number = read_whole_number(row_box_->text());
    const std::optional<long long> height_number = read_whole_number(height_box_->text());
    if (!x_number || !y_number || !height_number)
        return;

    const int x = clamp_box(*column_box_, *x_number, 1, TerrainMap::width);
    const int y = clamp_box(*row_box_, *y_number, 1, TerrainMap::height);
    const int height = clamp_box(*height_box_, *height_number, 1, 255);
    document_.apply_height(QRect(x, y, 1, 1), static_cast<std::uint8_t>(height));
}

}  // namespace quarnel
