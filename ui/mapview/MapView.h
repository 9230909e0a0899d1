#pragma once

#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/widgets/CachedTileSource.h"

#include <QMainWindow>
#include <QRect>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace quarnel {

class PictureCache;

// "Map view": the whole map in real tiles, zoomed and moved freely, with tools that lay the
// element, direction and height chosen in the main window's panel, a readout of the cell under the
// pointer and the outlines of the panel's corners and of the zoomed editor's view. It follows the
// document's changes itself. Modeless; it stays when closed, and keeps its size and place between
// runs in the settings.
class MapView final : public QMainWindow {
    Q_OBJECT
public:
    // Its tiles come through cache, the decoded pictures the main window shares among its windows.
    MapView(MapDocument& document, const TilePictureSet& pictures, PictureCache& cache, QWidget* parent = nullptr);

    MapCanvas& canvas() const { return *canvas_; }

    // From the panel: the chosen element and direction, the height, the corners.
    void set_choice(ElementId element, Direction direction);
    void set_height(int height);
    void set_corners(const QRect& corners);
    // From the zoomed editor: the cells its view shows, or none while it does not exist.
    void set_zoom_view(const std::optional<QRect>& cells);
    void set_overlays(const MapCanvas::Overlays& overlays) { canvas_->set_overlays(overlays); }

    // "Go to": centres the cell a text like "120, 45" names; any other text is told in the status
    // bar and moves nothing.
    void go_to(const QString& text);

signals:
    // The picker, and Z and X, for the panel.
    void element_picked(ElementId element);
    void direction_chosen(Direction direction);
    void height_picked(int height);
    // A cell was double-clicked: the zoomed editor is to show it.
    void zoom_view_requested(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* add_action(const char* name, const QString& text, const QKeySequence& key, const QString& tip);
    void build_tool_bar();
    void turn(int quarter_turns);
    void show_chosen_tile();
    void show_pick(const Pick& pick, QPoint cell);
    void show_readout();
    void show_zoom();
    void save_settings() const;

    const EditorState& state_;
    const TilePictureSet& pictures_;
    PictureCache& cache_;
    CachedTileSource tiles_;
    MapCanvas* canvas_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QLabel* chosen_tile_ = nullptr;
    QLabel* chosen_text_ = nullptr;
    QLineEdit* go_to_box_ = nullptr;
    ToolChoice choice_;
    std::optional<QPoint> pointer_cell_;
};

}  // namespace quarnel
