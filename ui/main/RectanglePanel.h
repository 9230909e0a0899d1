#pragma once

#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/EditorWindows.h"

#include <QGroupBox>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quarnel {

// Frame1, "Element's data": an element, its direction, two corners and a height, held as text in
// disabled boxes, and the two operations that lay them over the rectangle.
class RectanglePanel final : public QGroupBox, public ElementTarget {
    Q_OBJECT
public:
    explicit RectanglePanel(EditorWindows& windows, QWidget* parent = nullptr);

    void select_direction(Direction direction) override;
    void set_element_text(const QString& text) override;

    // A mouse button let go over the overview, at a map point that may lie beyond its edges.
    void set_corner_from_mouse(Qt::MouseButton button, float x, float y);

    void apply_element();
    void apply_height();

    Direction selected_direction() const;

    QPushButton& refresh_button() const { return *refresh_button_; }
    QPushButton& clear_button() const { return *clear_button_; }

private:
    void put_corners_in_order();

    EditorWindows& windows_;
    QLineEdit* element_box_ = nullptr;      // EID
    QLineEdit* from_column_box_ = nullptr;  // xm1
    QLineEdit* to_column_box_ = nullptr;    // xm2
    QLineEdit* from_row_box_ = nullptr;     // ym1
    QLineEdit* to_row_box_ = nullptr;       // ym2
    QLineEdit* height_box_ = nullptr;       // wys
    std::optional<DirectionOptions> directions_;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
};

}  // namespace quarnel
