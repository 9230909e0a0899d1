#pragma once

#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/EditorWindows.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QScrollBar;

namespace quarnel {

class PictureBox;

// Form2, "Editor of the zoomed map": a 5 x 5 view of real tiles for work on single cells.
// Creating it runs its load step, which shows the element zoom. It deletes itself on close.
class ZoomEditor : public QWidget, public ElementTarget {
    Q_OBJECT
public:
    static constexpr int view_side = 5;
    static constexpr int box_count = view_side * view_side;

    explicit ZoomEditor(EditorWindows& windows, QWidget* parent = nullptr);

    // Set from the element zoom; nothing runs here and VScroll2 keeps its place.
    void select_direction(Direction direction) override;
    void set_element_text(const QString& text) override;

    // Rebuilds the view from HScroll2 and VScroll1: the 25 tiles, then the ten coordinate boxes.
    void refresh_zoom_view();
    // A click on tile box k: the cell's coordinates from the column and row boxes as they stand.
    void select_cell(int k);
    // The app and aphill buttons. Either does nothing when a box holds no whole number.
    void apply_element();
    void apply_height();

    // The tile box k (Picture1_k), for what it last loaded.
    const PictureBox& tile_box(int k) const { return *boxes_[static_cast<std::size_t>(k)]; }

private:
    // Step 2 of the view: every box loads its cell's tile from disk again.
    void load_tiles(int h, int v);

    EditorWindows& windows_;
    std::array<PictureBox*, box_count> boxes_{};
    std::array<QLineEdit*, 2 * view_side> coordinates_{};  // Text1_0..4 columns, Text1_5..9 rows
    std::optional<DirectionOptions> directions_;
    QScrollBar* view_column_bar_ = nullptr;  // HScroll2
    QScrollBar* view_row_bar_ = nullptr;     // VScroll1
    QScrollBar* element_bar_ = nullptr;      // VScroll2
    QScrollBar* height_bar_ = nullptr;       // HScroll1
    QLineEdit* element_box_ = nullptr;       // EID
    QLineEdit* column_box_ = nullptr;        // xm1
    QLineEdit* row_box_ = nullptr;           // ym1
    QLineEdit* height_box_ = nullptr;        // wys
    QPixmap placeholder_;
};

}  // namespace quarnel
