#include "ui/zoom/ZoomEditor.h"

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/zoom/WholeNumber.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <string>
#include <vector>

namespace quarnel {

namespace {

using Kind = ControlSpec::Kind;

// Tiles are 64 x 64; the placeholder fills the same place.
constexpr QSize kTileSize(64, 64);
// The grid: box k in row k div 5 and column k mod 5, 960 twips (64 pixels) apart, so that the
// one-pixel borders of neighbouring 65-pixel boxes overlap.
constexpr int kGridLeft = 1080;
constexpr int kGridTop = 720;
constexpr int kBoxPitch = 960;
constexpr int kBoxSide = 975;
constexpr int kGridSpan = 4 * kBoxPitch + kBoxSide;
constexpr int kClientWidth = 10980;
constexpr int kClientHeight = 5910;

std::vector<ControlSpec> zoom_editor_layout()
{
    constexpr unsigned kReadOnlyNumber = ControlSpec::Disabled | ControlSpec::RightAligned;
    const QString frame = QStringLiteral("Frame1");
    std::vector<ControlSpec> t = {
        control_row(Kind::Label, "xcaption", "X c o o r d i n a t e s", {kGridLeft, 30, kGridSpan, 360}, {},
                    ControlSpec::Centred | ControlSpec::LargeFont),
        // One letter wide, so that every letter stands on a line of its own.
        control_row(Kind::Label, "ycaption", "Y c o o r d i n a t e s", {60, kGridTop, 300, kGridSpan}, {},
                    ControlSpec::Stacked | ControlSpec::LargeFont),
        scroll_row(Kind::HScrollBar, "HScroll2", {kGridLeft, kGridTop + kGridSpan, kGridSpan, 255}, 3, 638, 3),
        scroll_row(Kind::VScrollBar, "VScroll1", {kGridLeft + kGridSpan, kGridTop, 255, kGridSpan}, 3, 318, 3),
        control_row(Kind::Label, "paneltitle", "This panel serves for the precision design ", {6360, 120, 4500, 300}),
        control_row(Kind::Frame, "Frame1", "Element's data", {6360, 450, 4500, 5190}),
        control_row(Kind::Label, "eidlabel", "Element's ID", {150, 390, 1200, 300}, frame),
        control_row(Kind::TextBox, "EID", "1", {1425, 390, 750, 300}, frame, kReadOnlyNumber),
        scroll_row(Kind::VScrollBar, "VScroll2", {2250, 270, 255, 540}, 1, 68, 1, frame),
        control_row(Kind::Label, "directionlabel", "Element's direction", {150, 930, 3000, 270}, frame),
        // A compass: N on top, W left, E right, S below.
        control_row(Kind::Option, "Option1", "N (default)", {1755, 1230, 1500, 300}, frame, ControlSpec::Checked),
        control_row(Kind::Option, "Option4", "W", {930, 1560, 750, 300}, frame),
        control_row(Kind::Option, "Option2", "E", {2580, 1560, 750, 300}, frame),
        control_row(Kind::Option, "Option3", "S", {1755, 1890, 750, 300}, frame),
        control_row(Kind::Label, "coordinateslabel", "Element's coordinates", {150, 2340, 3150, 270}, frame),
        control_row(Kind::Label, "clicklabel", "(click on the map)", {150, 2610, 3150, 270}, frame),
        control_row(Kind::Label, "xlabel", "X", {150, 2970, 210, 300}, frame),
        control_row(Kind::TextBox, "xm1", "320", {390, 2940, 840, 330}, frame, kReadOnlyNumber),
        control_row(Kind::Label, "ylabel", "Y", {1500, 2970, 210, 300}, frame),
        control_row(Kind::TextBox, "ym1", "160", {1740, 2940, 840, 330}, frame, kReadOnlyNumber),
        control_row(Kind::Label, "heightlabel", "Element's height <0 to 255>", {150, 3480, 3240, 270}, frame),
        control_row(Kind::TextBox, "wys", "0", {150, 3780, 840, 330}, frame, ControlSpec::Disabled),
        scroll_row(Kind::HScrollBar, "HScroll1", {150, 4200, 4200, 255}, 0, 255, 0, frame),
        control_row(Kind::Button, "app", "Apply element", {150, 4620, 2040, 420}, frame),
        control_row(Kind::Button, "aphill", "Apply height", {2310, 4620, 2040, 420}, frame),
    };
    // Column boxes above their columns, row boxes left of their rows, "1" to "5" each.
    for (int c = 0; c < ZoomEditor::view_side; ++c)
        t.push_back(control_row(Kind::TextBox, QStringLiteral("Text1_%1").arg(c), QString::number(c + 1),
                                {kGridLeft + 180 + kBoxPitch * c, 390, 615, 300}));
    for (int r = 0; r < ZoomEditor::view_side; ++r)
        t.push_back(control_row(Kind::TextBox, QStringLiteral("Text1_%1").arg(ZoomEditor::view_side + r),
                                QString::number(r + 1), {420, kGridTop + 330 + kBoxPitch * r, 600, 300}));
    for (int k = 0; k < ZoomEditor::box_count; ++k)
        t.push_back(picture_row(Kind::Picture, QStringLiteral("Picture1_%1").arg(k),
                                {kGridLeft + kBoxPitch * (k % ZoomEditor::view_side),
                                 kGridTop + kBoxPitch * (k / ZoomEditor::view_side), kBoxSide, kBoxSide},
                                k, ControlSpec::Bordered));
    return t;
}

// Writes the bound into the box when the number lies beyond it, as the Apply steps do.
int clamp_box(QLineEdit& box, long long number, int low, int high)
{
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

ZoomEditor::ZoomEditor(EditorWindows& windows, PictureCache& pictures, QWidget* parent)
    : QWidget(parent, Qt::Window), windows_(windows), pictures_(pictures), placeholder_(placeholder_picture(kTileSize))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Editor of the zoomed map"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsRect{0, 0, kClientWidth, kClientHeight}.pixels().size());
    apply_window_font(*this);

    const std::vector<ControlSpec> table = zoom_editor_layout();
    build_controls(*this, table);

    for (int k = 0; k < box_count; ++k) {
        boxes_[static_cast<std::size_t>(k)] = findChild<PictureBox*>(QStringLiteral("Picture1_%1").arg(k));
        connect(boxes_[static_cast<std::size_t>(k)], &PictureBox::clicked, this, &ZoomEditor::select_cell);
    }
    for (std::size_t i = 0; i < coordinates_.size(); ++i)
        coordinates_[i] = findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(i));
    directions_.emplace(*this, std::array<const char*, 4>{"Option1", "Option2", "Option3", "Option4"});
    hscroll2_ = findChild<QScrollBar*>(QStringLiteral("HScroll2"));
    vscroll1_ = findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    vscroll2_ = findChild<QScrollBar*>(QStringLiteral("VScroll2"));
    hscroll1_ = findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    eid_ = findChild<QLineEdit*>(QStringLiteral("EID"));
    xm1_ = findChild<QLineEdit*>(QStringLiteral("xm1"));
    ym1_ = findChild<QLineEdit*>(QStringLiteral("ym1"));
    wys_ = findChild<QLineEdit*>(QStringLiteral("wys"));

    connect(hscroll2_, &QScrollBar::valueChanged, this, &ZoomEditor::refresh_zoom_view);
    connect(vscroll1_, &QScrollBar::valueChanged, this, &ZoomEditor::refresh_zoom_view);
    connect(vscroll2_, &QScrollBar::valueChanged, this, [this](int value) { eid_->setText(QString::number(value)); });
    connect(hscroll1_, &QScrollBar::valueChanged, this, [this](int value) { wys_->setText(QString::number(value)); });
    connect(findChild<QPushButton*>(QStringLiteral("app")), &QPushButton::clicked, this, &ZoomEditor::apply_element);
    connect(findChild<QPushButton*>(QStringLiteral("aphill")), &QPushButton::clicked, this, &ZoomEditor::apply_height);

    // The load step: the element zoom opens beside this window. The tile boxes stay empty.
    windows_.show_element_zoom();
}

void ZoomEditor::select_direction(Direction direction) { directions_->select(direction); }

void ZoomEditor::set_element_text(const QString& text) { eid_->setText(text); }

void ZoomEditor::refresh_zoom_view()
{
    const int h = hscroll2_->value();
    const int v = vscroll1_->value();
    load_tiles(h, v);
    for (int c = 0; c < view_side; ++c)
        coordinates_[static_cast<std::size_t>(c)]->setText(QString::number(h + c - 2));
    for (int r = 0; r < view_side; ++r)
        coordinates_[static_cast<std::size_t>(view_side + r)]->setText(QString::number(v + r - 2));
}

void ZoomEditor::load_tiles(int h, int v)
{
    const EditorState& state = windows_.state();
    // The 25 names are looked up together, each folder on the way looked at once for all.
    std::vector<std::string> texts;
    std::array<int, box_count> text_of{};
    for (int k = 0; k < box_count; ++k) {
        const int x = h + k % view_side - 2;
        const int y = v + k / view_side - 2;
        const std::string_view name = state.terrain.cell(x, y).picture.text();
        // An empty name (no element applied yet) or the empty mark "0" names no tile file.
        const bool no_tile = name.empty() || name == "0";
        text_of[static_cast<std::size_t>(k)] = no_tile ? -1 : static_cast<int>(texts.size());
        if (!no_tile)
            texts.push_back(TilePictureSet::tile_path(name));
    }
    const std::vector<std::filesystem::path> files = windows_.pictures().resolve_all(texts);
    for (int k = 0; k < box_count; ++k) {
        const int t = text_of[static_cast<std::size_t>(k)];
        boxes_[static_cast<std::size_t>(k)]->load(
            pictures_, t < 0 ? std::filesystem::path() : files[static_cast<std::size_t>(t)], placeholder_);
    }
}

void ZoomEditor::select_cell(int k)
{
    xm1_->setText(coordinates_[static_cast<std::size_t>(k % view_side)]->text());
    ym1_->setText(coordinates_[static_cast<std::size_t>(view_side + k / view_side)]->text());
}

void ZoomEditor::apply_element()
{
    const std::optional<long long> x_number = read_whole_number(xm1_->text());
    const std::optional<long long> y_number = read_whole_number(ym1_->text());
    const std::optional<long long> e_number = read_whole_number(eid_->text());
    // EID is only ever written with an element number; anything else must not index the catalogue.
    if (!x_number || !y_number || !e_number || *e_number < 1 || *e_number > ElementCatalogue::element_count)
        return;

    EditorState& state = windows_.state();
    state.map_saved = 0;
    const Direction d = directions_->selected();
    const int x = clamp_box(*xm1_, *x_number, 1, TerrainMap::width);
    const int y = clamp_box(*ym1_, *y_number, 1, TerrainMap::height);
    ElementId e = static_cast<ElementId>(*e_number);
    if (const std::int16_t substitute = ElementCatalogue::alias_of(static_cast<std::int16_t>(e)); substitute != 0) {
        e = substitute;
        eid_->setText(QString::number(e));
    }
    state.apply_element_to_cell(x, y, d, e);
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    windows_.fill_box(fx, fy, fx, fy, state.catalogue.entry(d, e).colour);
    load_tiles(hscroll2_->value(), vscroll1_->value());
}

void ZoomEditor::apply_height()
{
    const std::optional<long long> x_number = read_whole_number(xm1_->text());
    const std::optional<long long> y_number = read_whole_number(ym1_->text());
    const std::optional<long long> height_number = read_whole_number(wys_->text());
    if (!x_number || !y_number || !height_number)
        return;

    EditorState& state = windows_.state();
    state.elevation_saved = 0;
    const int x = clamp_box(*xm1_, *x_number, 1, TerrainMap::width);
    const int y = clamp_box(*ym1_, *y_number, 1, TerrainMap::height);
    const int height = clamp_box(*wys_, *height_number, 1, 255);
    state.set_cell_height(x, y, static_cast<std::uint8_t>(height));
}

}  // namespace quarnel
