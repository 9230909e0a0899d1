#pragma once

#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/EditorWindows.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace quarnel {

class PictureBox;
class PictureCache;

// Form2, "Editor of the zoomed map": a 5 x 5 view of real tiles for work on single cells.
// Creating it runs its load step, which shows the element zoom. It deletes itself on close.
class ZoomEditor : public QWidget, public ElementTarget {
    Q_OBJECT
public:
    static constexpr int view_side = 5;
    static constexpr int box_count = view_side * view_side;

    // Its tiles come through pictures, the cache that the main window shares among its windows.
    ZoomEditor(EditorWindows& windows, PictureCache& pictures, QWidget* parent = nullptr);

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
    // Step 2 of the view: every box shows its cell's tile as the file now stands on disk.
    void load_tiles(int h, int v);

    EditorWindows& windows_;
    PictureCache& pictures_;
    std::array<PictureBox*, box_count> boxes_{};
    std::array<QLineEdit*, 2 * view_side> coordinates_{};  // Text1_0..4 columns, Text1_5..9 rows
    std::optional<DirectionOptions> directions_;
    QScrollBar* hscroll2_ = nullptr;
    QScrollBar* vscroll1_ = nullptr;
    QScrollBar* vscroll2_ = nullptr;
    QScrollBar* hscroll1_ = nullptr;
    QLineEdit* eid_ = nullptr;
    QLineEdit* xm1_ = nullptr;
    QLineEdit* ym1_ = nullptr;
    QLineEdit* wys_ = nullptr;
    QPixmap placeholder_;
};

}  // namespace quarnel
