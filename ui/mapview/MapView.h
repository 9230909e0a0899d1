#pragma once

#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/ReplaceDialog.h"
#include "ui/widgets/CachedTileSource.h"

#include <QHash>
#include <QMainWindow>
#include <QRect>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;

namespace quarnel {

class EditorSession;
class ElementPalette;
class HeightToolBar;
class MiniMap;
class ReferencePictures;
class PictureCache;

// "Map view": the whole map in real tiles, zoomed and moved freely, where the work is done: tools
// that lay the element, direction and height chosen here or in the main window's panel (the two
// bound together), a palette, a mini-map, a selection that the tools keep to, copy, cut, paste as
// a stamp, delete and replace, a readout of the cell under the pointer and the outlines of the
// panel's corners and of the zoomed editor's view. Its menus hold the main window's commands (the
// same actions) beside its own; its tool, zoom and edit keys work from every window while it is
// open, except in a text box. It follows the document's changes itself. Modeless; it stays when
// closed, and keeps its size and place between runs in the settings.
class MapView final : public QMainWindow {
    Q_OBJECT
public:
    // Its tiles come through the session's cache, which it shares with every window; its menus
    // take the session's shared actions.
    explicit MapView(EditorSession& session, QWidget* parent = nullptr);
    ~MapView() override;

    MapCanvas& canvas() const { return *canvas_; }
    ElementPalette& palette() const { return *palette_; }
    MiniMap& mini_map() const { return *mini_map_; }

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

    // The edit commands, as their actions run them.
    void copy();
    void cut();
    void paste();
    void delete_cells();
    // "Replace…": asks, then replaces as asked.
    void replace();
    // Replaces as asked, one step, the count told in the status bar and returned.
    std::size_t replace_cells(const ReplaceDialog::Request& request);

signals:
    // The palette, the tool bar's boxes, the picker, and Z and X, for the panel.
    void element_picked(ElementId element);
    void direction_chosen(Direction direction);
    void height_picked(int height);
    // A cell was double-clicked: the zoomed editor is to show it.
    void zoom_view_requested(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An action of this window, whose keys work from every window while this one is open.
    QAction* add_action(const char* name, const QString& text, const QList<QKeySequence>& keys, const QString& tip);
    void build_tool_bars();
    void build_choice_bar();
    void build_menus(EditorSession& session);
    void build_docks(EditorSession& session);
    // The reference picture, under the canvas's cells and the mini-map's, and its View commands.
    void build_reference();
    void turn(int quarter_turns);
    void show_chosen_tile();
    void show_pick(const Pick& pick, QPoint cell);
    void show_readout();
    void show_zoom();
    void show_selection();
    void note(const QString& text);
    // True when cells are selected; else says what to do.
    bool cells_selected(const QString& command);
    void save_settings() const;

    MapDocument& document_;
    const EditorState& state_;
    const TilePictureSet& pictures_;
    PictureCache& cache_;
    CachedTileSource tiles_;
    MapCanvas* canvas_ = nullptr;
    ElementPalette* palette_ = nullptr;
    MiniMap* mini_map_ = nullptr;
    ReferencePictures* references_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* selection_label_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QLabel* chosen_tile_ = nullptr;
    QLabel* chosen_text_ = nullptr;
    QSpinBox* element_box_ = nullptr;
    QComboBox* direction_box_ = nullptr;
    QSpinBox* height_box_ = nullptr;
    QSpinBox* brush_box_ = nullptr;
    HeightToolBar* height_bar_ = nullptr;
    QLineEdit* go_to_box_ = nullptr;
    std::vector<QAction*> tool_actions_;  // one a row of map_tool_rows()
    std::vector<QAction*> everywhere_;
    QHash<QString, QAction*> own_actions_;
    QMenu* view_menu_ = nullptr;
    ToolChoice choice_;
    ReplaceDialog::Request replace_request_;
    std::optional<QPoint> pointer_cell_;
};

}  // namespace quarnel
