#pragma once

#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/WheelNotches.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>
#include <optional>

class QLineEdit;
class QScrollBar;

namespace quarnel {

class PictureBox;
class PictureCache;

// Form2, "Editor of the zoomed map": a 5 x 5 view of real tiles for work on single cells. The
// wheel over the grid moves the view a cell a notch, down and up, or sideways with Shift. Its
// tiles follow every change of the terrain, its own applies among them. It deletes itself on
// close.
class ZoomEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int view_side = 5;
    static constexpr int box_count = view_side * view_side;

    // Its tiles come through cache, the decoded pictures the main window shares among its windows.
    ZoomEditor(MapDocument& document, const TilePictureSet& pictures, PictureCache& cache, QWidget* parent = nullptr);

    // The load step, run once by whoever made the window, after connecting it: asks for the
    // element zoom, then shows the view at the scroll bars' start.
    void run_load_step();

    // Set from the element zoom; nothing runs here and VScroll2 keeps its place.
    void select_direction(Direction direction);
    void set_element(ElementId element);

    // Rebuilds the view from HScroll2 and VScroll1: the 25 tiles, then the ten coordinate boxes.
    void refresh_zoom_view();
    // The 25 boxes show their cells' tiles anew, as the files now stand on disk; the coordinate
    // boxes keep what they hold. Run on every change of the terrain, wherever it lies, and when
    // the picture cache tells that tile files changed on disk.
    void reload_tiles();
    // The cells the view shows: columns h - 2 to h + 2 of rows v - 2 to v + 2.
    QRect view_cells() const;
    // Moves the view so that it shows the cell (x, y), as near its middle as the map's edges let
    // it, and rebuilds it, also when the bars stay where they were.
    void centre_on(int x, int y);
    // A click on tile box k: the cell's coordinates from the column and row boxes as they stand.
    void select_cell(int k);
    // The app and aphill buttons. Either does nothing when a box holds no whole number.
    void apply_element();
    void apply_height();

    // The tile box k (Picture1_k), for what it last loaded.
    const PictureBox& tile_box(int k) const { return *boxes_[static_cast<std::size_t>(k)]; }

signals:
    // The load step wants the element zoom shown beside this window.
    void element_zoom_requested();
    // The view was rebuilt over these cells.
    void view_changed(const QRect& cells);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // Step 2 of the view: every box shows its cell's tile as the file now stands on disk.
    void load_tiles(int h, int v);

    MapDocument& document_;
    const TilePictureSet& pictures_;
    PictureCache& cache_;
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
    WheelNotches row_wheel_;
    WheelNotches column_wheel_;
};

}  // namespace quarnel
