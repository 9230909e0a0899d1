#pragma once

#include "edit/MapDocument.h"
#include "ui/widgets/DirectionOptions.h"

#include <QGroupBox>
#include <QRect>

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace quarnel {

// Frame1, "Element's data": an element, its direction, two corners and a height, held as text in
// disabled boxes, and the two operations that lay them over the rectangle through the document.
class RectanglePanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit RectanglePanel(MapDocument& document, QWidget* parent = nullptr);

    // Set from the palette and the element zoom; nothing runs on this side.
    void select_direction(Direction direction);
    void set_element(ElementId element);

    // The map view's picker: the height into wys, by its bar, which stays beside it.
    void set_height(int height);

    // What the boxes hold, for a window made later: the element in EID, the height in wys and
    // the corners (xm1, ym1) and (xm2, ym2), in the order the boxes hold them.
    ElementId element() const;
    int height() const;
    QRect corners() const;

    // A mouse button let go over the overview, at a map point that may lie beyond its edges.
    void set_corner_from_mouse(Qt::MouseButton button, float x, float y);

    void apply_element();
    void apply_height();

    Direction selected_direction() const;

    QPushButton& refresh_button() const { return *refresh_button_; }
    QPushButton& clear_button() const { return *clear_button_; }

signals:
    // EID took a new text; element is the number it holds (0 for none).
    void element_shown(ElementId element);
    // EID or the selected direction changed, by whatever wrote them: the chosen element for the
    // map view's tools.
    void choice_changed(ElementId element, Direction direction);
    // wys changed.
    void height_changed(int height);
    // A corner box changed: the rectangle between the corners, as the boxes now hold them.
    void corners_changed(const QRect& corners);

private:
    void put_corners_in_order();
    void move_corner_bars_to_boxes();

    MapDocument& document_;
    QLineEdit* element_box_ = nullptr;          // EID
    QLineEdit* from_column_box_ = nullptr;      // xm1
    QLineEdit* to_column_box_ = nullptr;        // xm2
    QLineEdit* from_row_box_ = nullptr;         // ym1
    QLineEdit* to_row_box_ = nullptr;           // ym2
    QLineEdit* height_box_ = nullptr;           // wys
    std::array<QScrollBar*, 4> corner_bars_{};  // VScroll1 to VScroll4: xm1, xm2, ym1, ym2
    QScrollBar* height_bar_ = nullptr;          // HScroll1
    std::optional<DirectionOptions> directions_;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
};

}  // namespace quarnel
