/*
 * Keeps an element, a direction, two corners and a height as text in boxes, and hands them to the
 * document when an apply button is pressed. The boxes hold the state: scroll bars, mouse and
 * setters write text into them, the getters parse it back, and each change of text sends the
 * panel's signals. The corners may stand in either order until an apply method sorts them. Code
 * that writes a corner box directly must then call move_corner_bars_to_boxes, or the bars fall out
 * of step.
 */
#include "ui/main/RectanglePanel.h"

#include "ui/main/OverviewAxis.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/GroupBoxStyle.h"
#include "ui/widgets/WholeNumber.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace quarnel {

namespace {

constexpr TwipsRect kFrameRect{10800, 2880, 2895, 6735};

using Kind = ControlSpec::Kind;

// The names are the keys by which the constructor finds the controls, so a rename here must be
// made there too. The boxes are disabled, so their text comes from code and not from typing. Each
// start value stands twice, in a box's text and in its bar's value, and the two must agree, as 320
// does in xm1 and VScroll1.
std::vector<ControlSpec> rectangle_panel_layout()
{
    constexpr unsigned kReadOnlyNumber = ControlSpec::Disabled | ControlSpec::RightAligned;
    constexpr unsigned kCentred = ControlSpec::Centred;
    return {
        {.name = "Label6", .kind = Kind::Label, .text = "Element's ID", .rect = {840, 360, 975, 255}},
        {.name = "Label7", .kind = Kind::Label, .text = "Element's direction", .rect = {720, 1080, 1335, 255}},
        {.name = "Label2", .kind = Kind::Label, .text = "Element's coordinates", .rect = {240, 2640, 1575, 255}},
        {.name = "Label9", .kind = Kind::Label, .text = "X", .rect = {120, 3000, 135, 255}},
        {.name = "Label11", .kind = Kind::Label, .text = "from", .rect = {240, 3240, 375, 255}},
        {.name = "Label13", .kind = Kind::Label, .text = "to", .rect = {1560, 3240, 255, 255}, .flags = kCentred},
        {.name = "Label10", .kind = Kind::Label, .text = "Y", .rect = {120, 4080, 135, 255}},
        {.name = "Label12", .kind = Kind::Label, .text = "from", .rect = {240, 4320, 375, 255}},
        {.name = "Label14", .kind = Kind::Label, .text = "to", .rect = {1560, 4320, 255, 255}, .flags = kCentred},
        {.name = "Label26",
         .kind = Kind::Label,
         .text = "Element's height <0 to 255>",
         .rect = {120, 4920, 1215, 495},
         .flags = kCentred | ControlSpec::WordWrap},
        {.name = "EID",
         .kind = Kind::TextBox,
         .text = "1",
         .rect = {960, 600, 735, 285},
         .flags = kReadOnlyNumber,
         .accessible_name = "Element's ID"},
        {.name = "xm1",
         .kind = Kind::TextBox,
         .text = "320",
         .rect = {600, 3240, 495, 285},
         .flags = kReadOnlyNumber,
         .accessible_name = "X from"},
        {.name = "xm2",
         .kind = Kind::TextBox,
         .text = "340",
         .rect = {1800, 3240, 495, 285},
         .flags = kReadOnlyNumber,
         .accessible_name = "X to"},
        {.name = "ym1",
         .kind = Kind::TextBox,
         .text = "160",
         .rect = {600, 4320, 495, 285},
         .flags = kReadOnlyNumber,
         .accessible_name = "Y from"},
        {.name = "ym2",
         .kind = Kind::TextBox,
         .text = "170",
         .rect = {1800, 4320, 495, 285},
         .flags = kReadOnlyNumber,
         .accessible_name = "Y to"},
        {.name = "wys",
         .kind = Kind::TextBox,
         .text = "0",
         .rect = {1560, 5040, 615, 285},
         .flags = ControlSpec::Disabled,
         .accessible_name = "Element's height <0 to 255>"},
        {.name = "VScroll1",
         .kind = Kind::VScrollBar,
         .rect = {1200, 2880, 255, 975},
         .minimum = 1,
         .maximum = 640,
         .value = 320,
         .accessible_name = "X from"},
        // At xm2's "340": a bar stands at its box's value from the start.
        {.name = "VScroll2",
         .kind = Kind::VScrollBar,
         .rect = {2400, 2880, 255, 975},
         .minimum = 1,
         .maximum = 640,
         .value = 340,
         .accessible_name = "X to"},
        {.name = "VScroll3",
         .kind = Kind::VScrollBar,
         .rect = {1200, 3960, 255, 975},
         .minimum = 1,
         .maximum = 320,
         .value = 160,
         .accessible_name = "Y from"},
        {.name = "VScroll4",
         .kind = Kind::VScrollBar,
         .rect = {2400, 3960, 255, 975},
         .minimum = 1,
         .maximum = 320,
         .value = 170,
         .accessible_name = "Y to"},
        {.name = "HScroll1",
         .kind = Kind::HScrollBar,
         .rect = {240, 5400, 2535, 255},
         .minimum = 0,
         .maximum = 255,
         .value = 0,
         .accessible_name = "Element's height <0 to 255>"},
        {.name = "Option1",
         .kind = Kind::Option,
         .text = "N (default)",
         .rect = {1200, 1440, 1095, 375},
         .flags = ControlSpec::Checked},
        {.name = "Option4", .kind = Kind::Option, .text = "W", .rect = {600, 1800, 495, 375}},
        {.name = "Option2", .kind = Kind::Option, .text = "E", .rect = {1560, 1800, 495, 375}},
        {.name = "Option3", .kind = Kind::Option, .text = "S", .rect = {1200, 2160, 615, 375}},
        {.name = "apply", .kind = Kind::Button, .text = "Apply element", .rect = {240, 5760, 1215, 375}},
        {.name = "applyhill", .kind = Kind::Button, .text = "Apply height", .rect = {1560, 5760, 1215, 375}},
        {.name = "refresh", .kind = Kind::Button, .text = "Refresh area", .rect = {240, 6240, 1215, 375}},
        {.name = "clear", .kind = Kind::Button, .text = "Clear area", .rect = {1560, 6240, 1215, 375}},
    };
}

// N, E, S, W.
constexpr std::array<const char*, 4> kDirectionOptions{"Option1", "Option2", "Option3", "Option4"};

// Each bar and the box it writes.
struct BarAndBox {
    const char* bar;
    const char* box;
};
// The order matters: the first four bars fill corner_bars_ by position, and
// move_corner_bars_to_boxes lists its boxes in that same order. HScroll1 has to stay behind them,
// because index 4 is past the end of corner_bars_.
constexpr std::array kBarsAndBoxes{
    BarAndBox{"VScroll1", "xm1"}, BarAndBox{"VScroll2", "xm2"}, BarAndBox{"VScroll3", "ym1"},
    BarAndBox{"VScroll4", "ym2"}, BarAndBox{"HScroll1", "wys"},
};

// The boxes hold what this program wrote; anything else reads as 0.
int number_in(const QLineEdit& box)
{
    // The clamp works in long long before the cast, so a text of 3000000000 reads as 2147483647
    // and does not wrap.
    return static_cast<int>(std::clamp<long long>(read_whole_number(box.text()).value_or(0),
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Compares the numbers but swaps the texts, and tells whether it did; equal values stay as they
// are. The boxes change one after the other, so listeners hear an intermediate state: 340 and 320
// pass through 320 and 320 before they become 320 and 340.
bool exchange_if_greater(QLineEdit& first, QLineEdit& second)
{
    if (number_in(first) <= number_in(second))
        return false;
    const QString t = first.text();
    first.setText(second.text());
    second.setText(t);
    return true;
}

}  // namespace

RectanglePanel::RectanglePanel(MapDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral("Element's data"), parent), document_(document)
{
    setObjectName(QStringLiteral("Frame1"));
    setStyle(&GroupBoxStyle::instance());
    setGeometry(kFrameRect.pixels());
    setFlat(false);

    // Everything below looks controls up by name, so the table has to be built first.
    const ControlLookup controls = build_controls(*this, rectangle_panel_layout());
    element_box_ = controls.get<QLineEdit>("EID");
    from_column_box_ = controls.get<QLineEdit>("xm1");
    to_column_box_ = controls.get<QLineEdit>("xm2");
    from_row_box_ = controls.get<QLineEdit>("ym1");
    to_row_box_ = controls.get<QLineEdit>("ym2");
    height_box_ = controls.get<QLineEdit>("wys");
    // This class attaches no handler to these two buttons; they are reached through
    // refresh_button() and clear_button().
    refresh_button_ = controls.get<QPushButton>("refresh");
    clear_button_ = controls.get<QPushButton>("clear");

    for (std::size_t i = 0; i < kBarsAndBoxes.size(); ++i) {
        const BarAndBox& row = kBarsAndBoxes[i];
        auto* bar = controls.get<QScrollBar>(QString::fromLatin1(row.bar));
        auto* box = controls.get<QLineEdit>(QString::fromLatin1(row.box));
        // Leaves out HScroll1, the fifth row, which is kept in height_bar_ instead.
        if (i < corner_bars_.size())
            corner_bars_[i] = bar;
        // Without tracking, valueChanged comes on arrows, pages, keys and the thumb's release only.
        connect(bar, &QScrollBar::valueChanged, box, [box](int value) { box->setText(QString::number(value)); });
    }

    // The options exist only once the controls are built, which is why the member is an optional
    // filled here and not in the initializer list.
    directions_.emplace(controls, kDirectionOptions);

    // Connected before tell_choice, and Qt calls slots in the order of connection, so for a new
    // EID element_shown goes out ahead of choice_changed.
    connect(element_box_, &QLineEdit::textChanged, this, [this] { emit element_shown(element()); });

    // What the map view works with, told as it changes, whoever changes it.
    const auto tell_choice = [this] { emit choice_changed(element(), selected_direction()); };
    connect(element_box_, &QLineEdit::textChanged, this, tell_choice);
    for (QRadioButton* option : directions_->options())
        connect(option, &QRadioButton::toggled, this, [tell_choice](bool checked) {
            // A change of direction toggles two options, one off and one on. Only the one switched
            // on tells, so listeners get one signal per change.
            if (checked)
                tell_choice();
        });
    connect(height_box_, &QLineEdit::textChanged, this, [this] { emit height_changed(height()); });
    // Each box tells on its own, so moving a corner in both directions sends corners_changed
    // twice, the first time with only one coordinate new.
    for (QLineEdit* corner : {from_column_box_, from_row_box_, to_column_box_, to_row_box_})
        connect(corner, &QLineEdit::textChanged, this, [this] { emit corners_changed(corners()); });
    height_bar_ = controls.get<QScrollBar>("HScroll1");

    connect(controls.get<QPushButton>("apply"), &QPushButton::clicked, this, &RectanglePanel::apply_element);
    connect(controls.get<QPushButton>("applyhill"), &QPushButton::clicked, this, &RectanglePanel::apply_height);
}

void RectanglePanel::select_direction(Direction direction) { directions_->select(direction); }

// Setting the number already shown changes no text, so neither element_shown nor choice_changed is
// sent.
void RectanglePanel::set_element(ElementId element) { element_box_->setText(QString::number(element)); }

Direction RectanglePanel::selected_direction() const { return directions_->selected(); }

void RectanglePanel::set_height(int height)
{
    // The bar limits the value to its range of 0 to 255. Reading it back below gives the box the
    // limited number, so 300 ends as 255 in both.
    height_bar_->setValue(height);
    // The bar at that value already sends nothing, while wys may hold Apply height's 1.
    height_box_->setText(QString::number(height_bar_->value()));
}

ElementId RectanglePanel::element() const { return number_in(*element_box_); }

int RectanglePanel::height() const { return number_in(*height_box_); }

QRect RectanglePanel::corners() const
{
    // This QRect constructor takes the second point as the last cell inside, so columns 320 to 340
    // have a width of 21. The corners are passed unsorted: from 340 to 320 gives a rectangle whose
    // left() is greater than its right(), and receivers of corners_changed have to expect that.
    return QRect(QPoint(number_in(*from_column_box_), number_in(*from_row_box_)),
                 QPoint(number_in(*to_column_box_), number_in(*to_row_box_)));
}

// The left button sets the "from" corner and the right button the "to" corner; other buttons
// change nothing. The corners are not sorted here, so a "from" point may lie beyond the "to" point
// until something is applied.
void RectanglePanel::set_corner_from_mouse(Qt::MouseButton button, float x, float y)
{
    // A pointer position that is no number stands for the first cell.
    const QString column = QString::number(cell_at(x, 640).value_or(1));
    const QString row = QString::number(cell_at(y, 320).value_or(1));
    if (button == Qt::RightButton) {
        to_column_box_->setText(column);
        to_row_box_->setText(row);
    } else if (button == Qt::LeftButton) {
        from_column_box_->setText(column);
        from_row_box_->setText(row);
    } else {
        return;
    }
    // Needed because the texts were written directly; without it the next arrow click would start
    // from the bar's old place and throw the corner back there.
    move_corner_bars_to_boxes();
}

// Rows and columns are sorted separately, which keeps the rectangle the same while its corners may
// change: (340, 160) to (320, 170) becomes (320, 160) to (340, 170).
void RectanglePanel::put_corners_in_order()
{
    const bool rows = exchange_if_greater(*from_row_box_, *to_row_box_);
    // Both exchanges run before the test below; calling them inside the || would skip the columns
    // whenever the rows had been swapped.
    const bool columns = exchange_if_greater(*from_column_box_, *to_column_box_);
    if (rows || columns)
        move_corner_bars_to_boxes();
}

void RectanglePanel::move_corner_bars_to_boxes()
{
    // Each bar stands at its box's value, so that an arrow moves the corner by one from where it
    // is; moved quietly, since its change handler would only write the box again.
    const std::array<QLineEdit*, 4> boxes{from_column_box_, to_column_box_, from_row_box_, to_row_box_};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The blocker lives for one pass of the loop, so each bar sends its signals again as soon
        // as it has been moved.
        const QSignalBlocker quiet(corner_bars_[i]);
        // A number outside the bar's range moves the bar only to its end; the box keeps its text.
        corner_bars_[i]->setValue(number_in(*boxes[i]));
    }
}

void RectanglePanel::apply_element()
{
    const Direction d = selected_direction();
    // Has to come before corners() is read, so that the document gets the first corner at or
    // before the second in both directions.
    put_corners_in_order();
    // The cast to 8 bits loses nothing, because what this class writes into wys lies between 0 and
    // 255. A height of 0 is passed on as it is, unlike in apply_height.
    document_.apply_element(corners(), d, number_in(*element_box_), static_cast<std::uint8_t>(number_in(*height_box_)));
}

void RectanglePanel::apply_height()
{
    // A height of 0 is raised to 1 in the box itself, so the user sees the value that is applied
    // and height_changed is sent. The bar is left at 0, which is why set_height writes the box
    // even when the bar does not move.
    if (number_in(*height_box_) < 1)
        height_box_->setText(QStringLiteral("1"));
    put_corners_in_order();
    // The box is read again here, after the line above may have changed it.
    document_.apply_height(corners(), static_cast<std::uint8_t>(number_in(*height_box_)));
}

}  // namespace quarnel
