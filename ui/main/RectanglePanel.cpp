#include "ui/main/RectanglePanel.h"

#include "ui/widgets/ControlTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quarnel {

namespace {

constexpr TwipsRect kFrameRect{10800, 2880, 2895, 6735};

using Kind = ControlSpec::Kind;

std::vector<ControlSpec> rectangle_panel_layout()
{
    constexpr unsigned kReadOnlyNumber = ControlSpec::Disabled | ControlSpec::RightAligned;
    return {
        control_row(Kind::Label, "Label6", "Element's ID", {840, 360, 975, 255}),
        control_row(Kind::Label, "Label7", "Element's direction", {720, 1080, 1335, 255}),
        control_row(Kind::Label, "Label2", "Element's coordinates", {240, 2640, 1575, 255}),
        control_row(Kind::Label, "Label9", "X", {120, 3000, 135, 255}),
        control_row(Kind::Label, "Label11", "from", {240, 3240, 375, 255}),
        control_row(Kind::Label, "Label13", "to", {1560, 3240, 255, 255}, {}, ControlSpec::Centred),
        control_row(Kind::Label, "Label10", "Y", {120, 4080, 135, 255}),
        control_row(Kind::Label, "Label12", "from", {240, 4320, 375, 255}),
        control_row(Kind::Label, "Label14", "to", {1560, 4320, 255, 255}, {}, ControlSpec::Centred),
        control_row(Kind::Label, "Label26", "Element's height <0 to 255>", {120, 4920, 1215, 495}, {},
                    ControlSpec::Centred | ControlSpec::WordWrap),
        control_row(Kind::TextBox, "EID", "1", {960, 600, 735, 285}, {}, kReadOnlyNumber),
        control_row(Kind::TextBox, "xm1", "320", {600, 3240, 495, 285}, {}, kReadOnlyNumber),
        control_row(Kind::TextBox, "xm2", "340", {1800, 3240, 495, 285}, {}, kReadOnlyNumber),
        control_row(Kind::TextBox, "ym1", "160", {600, 4320, 495, 285}, {}, kReadOnlyNumber),
        control_row(Kind::TextBox, "ym2", "170", {1800, 4320, 495, 285}, {}, kReadOnlyNumber),
        control_row(Kind::TextBox, "wys", "0", {1560, 5040, 615, 285}, {}, ControlSpec::Disabled),
        scroll_row(Kind::VScrollBar, "VScroll1", {1200, 2880, 255, 975}, 1, 640, 320),
        scroll_row(Kind::VScrollBar, "VScroll2", {2400, 2880, 255, 975}, 1, 640, 320),
        scroll_row(Kind::VScrollBar, "VScroll3", {1200, 3960, 255, 975}, 1, 320, 160),
        scroll_row(Kind::VScrollBar, "VScroll4", {2400, 3960, 255, 975}, 1, 320, 170),
        scroll_row(Kind::HScrollBar, "HScroll1", {240, 5400, 2535, 255}, 0, 255, 0),
        control_row(Kind::Option, "Option1", "N (default)", {1200, 1440, 1095, 375}, {}, ControlSpec::Checked),
        control_row(Kind::Option, "Option4", "W", {600, 1800, 495, 375}),
        control_row(Kind::Option, "Option2", "E", {1560, 1800, 495, 375}),
        control_row(Kind::Option, "Option3", "S", {1200, 2160, 615, 375}),
        control_row(Kind::Button, "apply", "Apply element", {240, 5760, 1215, 375}),
        control_row(Kind::Button, "applyhill", "Apply height", {1560, 5760, 1215, 375}),
        control_row(Kind::Button, "refresh", "Refresh area", {240, 6240, 1215, 375}),
        control_row(Kind::Button, "clear", "Clear area", {1560, 6240, 1215, 375}),
    };
}

// N, E, S, W.
constexpr std::array<const char*, 4> kDirectionOptions{"Option1", "Option2", "Option3", "Option4"};

// Each bar and the box it writes.
struct BarAndBox {
    const char* bar;
    const char* box;
};
constexpr std::array kBarsAndBoxes{
    BarAndBox{"VScroll1", "xm1"}, BarAndBox{"VScroll2", "xm2"}, BarAndBox{"VScroll3", "ym1"},
    BarAndBox{"VScroll4", "ym2"}, BarAndBox{"HScroll1", "wys"},
};

int number_in(const QLineEdit& box) { return box.text().toInt(); }

void exchange_if_greater(QLineEdit& first, QLineEdit& second)
{
    if (number_in(first) > number_in(second)) {
        const QString t = first.text();
        first.setText(second.text());
        second.setText(t);
    }
}

int mouse_cell(float units, int last)
{
    const float whole = std::floor(units);
    if (!(whole >= 1.0f))
        return 1;
    if (whole >= static_cast<float>(last))
        return last;
    return static_cast<int>(whole);
}

}  // namespace

RectanglePanel::RectanglePanel(EditorWindows& windows, QWidget* parent)
    : QGroupBox(QStringLiteral("Element's data"), parent), windows_(windows)
{
    setObjectName(QStringLiteral("Frame1"));
    setGeometry(kFrameRect.pixels());
    setFlat(false);

    build_controls(*this, rectangle_panel_layout());
    eid_ = findChild<QLineEdit*>(QStringLiteral("EID"));
    xm1_ = findChild<QLineEdit*>(QStringLiteral("xm1"));
    xm2_ = findChild<QLineEdit*>(QStringLiteral("xm2"));
    ym1_ = findChild<QLineEdit*>(QStringLiteral("ym1"));
    ym2_ = findChild<QLineEdit*>(QStringLiteral("ym2"));
    wys_ = findChild<QLineEdit*>(QStringLiteral("wys"));
    refresh_ = findChild<QPushButton*>(QStringLiteral("refresh"));
    clear_ = findChild<QPushButton*>(QStringLiteral("clear"));

    for (const BarAndBox& row : kBarsAndBoxes) {
        auto* bar = findChild<QScrollBar*>(QString::fromLatin1(row.bar));
        auto* box = findChild<QLineEdit*>(QString::fromLatin1(row.box));
        // Without tracking, valueChanged comes on arrows, pages, keys and the thumb's release only.
        connect(bar, &QScrollBar::valueChanged, box, [box](int value) { box->setText(QString::number(value)); });
    }

    directions_.emplace(*this, kDirectionOptions);

    connect(findChild<QPushButton*>(QStringLiteral("apply")), &QPushButton::clicked, this,
            &RectanglePanel::apply_element);
    connect(findChild<QPushButton*>(QStringLiteral("applyhill")), &QPushButton::clicked, this,
            &RectanglePanel::apply_height);
}

void RectanglePanel::select_direction(Direction direction) { directions_->select(direction); }

void RectanglePanel::set_element_text(const QString& text) { eid_->setText(text); }

Direction RectanglePanel::selected_direction() const { return directions_->selected(); }

void RectanglePanel::set_corner_from_mouse(Qt::MouseButton button, float x, float y)
{
    const QString column = QString::number(mouse_cell(x, 640));
    const QString row = QString::number(mouse_cell(y, 320));
    if (button == Qt::RightButton) {
        xm2_->setText(column);
        ym2_->setText(row);
    } else if (button == Qt::LeftButton) {
        xm1_->setText(column);
        ym1_->setText(row);
    }
}

void RectanglePanel::put_corners_in_order()
{
    exchange_if_greater(*ym1_, *ym2_);
    exchange_if_greater(*xm1_, *xm2_);
}

void RectanglePanel::apply_element()
{
    EditorState& state = windows_.state();
    state.map_saved = 0;
    const Direction d = selected_direction();
    put_corners_in_order();
    const ElementId e = number_in(*eid_);
    // The boxes are written by this program only; a value outside the catalogue would index
    // past it, so such a box applies nothing.
    if (d < 1 || d > ElementCatalogue::direction_count || e < 1 || e > ElementCatalogue::element_count)
        return;
    const auto h = static_cast<std::uint8_t>(number_in(*wys_));
    const int x1 = number_in(*xm1_), x2 = number_in(*xm2_);
    const int y1 = number_in(*ym1_), y2 = number_in(*ym2_);
    state.apply_element_to_rectangle(x1, y1, x2, y2, d, e);
    // The first height bytes are part of the heights file: a change there is unsaved work.
    if (state.set_first_height_bytes(x1, y1, x2, y2, h))
        state.elevation_saved = 0;
    windows_.fill_box(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                      state.catalogue.entry(d, e).colour);
}

void RectanglePanel::apply_height()
{
    EditorState& state = windows_.state();
    state.elevation_saved = 0;
    if (number_in(*wys_) < 1)
        wys_->setText(QStringLiteral("1"));
    put_corners_in_order();
    const auto h = static_cast<std::uint8_t>(number_in(*wys_));
    const int x1 = number_in(*xm1_), x2 = number_in(*xm2_);
    const int y1 = number_in(*ym1_), y2 = number_in(*ym2_);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            state.set_cell_height(x, y, h);
}

}  // namespace quarnel
