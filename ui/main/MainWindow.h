#pragma once

#include "edit/MapDocument.h"
#include "model/ProgressSink.h"
#include "model/TilePictureSet.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/EditorSession.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;

namespace quarnel {

class ExportPictureAction;
class FileDrops;
class HeightsFromPictureAction;
class TerrainFromPictureAction;
class OverviewCanvas;
class ProgressBar;
class QualityBox;
class RectanglePanel;
class StatusLine;
class TilePalette;
class ZoomWindows;

// Form1: carries the palette, the overview, the rectangle panel and the progress bar, with a
// status line under them, and opens every other window from its menus. What the editor works on
// lives in its session, whose parts each window is given; every view follows the document's
// changes itself, and this window passes on only what one window chose to another.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TilePictureSet pictures, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: clears the saved flags, shows the window centred, loads the
    // palette, marks the map empty and zeroes the heights, with progress on the bar.
    void start();
    // Reads the files named at start-up (either may be empty) as the Open dialogs' OK would, with
    // what went wrong in the same "Error" boxes.
    void read_files(const QString& map_path, const QString& heights_path);

    EditorSession& session() { return session_; }
    MapDocument& document() { return session_.document(); }
    // The document's state, for tests and benchmarks that set up a map outside the user's work.
    EditorState& state() { return session_.document().unrecorded_state(); }
    EditHistory& history() { return session_.document().history(); }
    const TilePictureSet& pictures() const { return session_.pictures(); }
    PictureCache& picture_cache() { return session_.cache(); }
    // The working folder when the window was made, where the file dialogs start while no file was
    // read or saved.
    const QString& start_folder() const { return session_.start_folder(); }
    ProgressSink& progress();

    // The zoomed map editor Form2, made hidden (its load step running) when it does not exist.
    ZoomEditor& zoom_editor_for_choice();
    // Shows the element zoom Form4, making it when it does not exist.
    void show_element_zoom();
    // Shows the map view, making it when it does not exist.
    void show_map_view();

    // The menu commands, as their items run them.
    void new_map();
    void open_zoom_editor();
    void show_file_dialog(FileDialogKind kind);
    // "Exit": closes the main window, which asks first while work is unsaved.
    void exit_program();
    // "Export picture…" of the View menu: the map as it is now, or its heights, as a PNG picture;
    // the path written shows in the status line.
    void export_picture();
    // "Heights from picture…" of the Edit menu: the heights a picture stands for, one step of the
    // history.
    void heights_from_picture();
    // "Terrain from picture…" of the Edit menu: the terrain a picture stands for, shown first, then
    // one step of the history, on the cells selected in the map view while any are.
    void terrain_from_picture();

    // "Clear area" and "Refresh area" of the overview; refresh_area asks for the factor.
    void clear_area();
    void refresh_area();
    // Repaints the overview from the map at quality q (1 to 3), then rests the bar at 205000
    // and 1; any other q only rests the bar. The progress goes to the window's bar, or to the
    // sink given.
    void refresh(int q);
    void refresh(int q, ProgressSink& progress);

    OverviewCanvas& overview() const { return *canvas_; }
    ProgressBar& progress_bar() const { return *bar_; }
    RectanglePanel& panel() const { return *panel_; }
    TilePalette& palette() const { return *palette_; }
    StatusLine& status_line() const { return *status_; }

    // The windows opened from the menus, while they exist.
    ZoomEditor* zoom_editor() const;
    ElementZoom* element_zoom() const;
    MapView* map_view() const { return map_view_; }
    FileDialog* file_dialog(FileDialogKind kind) const;

signals:
    // The main window has closed for good: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_layout();
    void build_menus();
    void connect_map_view(MapView& view);
    void connect_zoom_editor_to_map_view(ZoomEditor& editor, MapView& view);
    // What the View menu's toggles ask the map view to draw.
    MapCanvas::Overlays chosen_overlays() const;
    bool confirm_exit();
    void close_other_windows();

    EditorSession session_;
    QWidget* form_ = nullptr;
    OverviewCanvas* canvas_ = nullptr;
    ProgressBar* bar_ = nullptr;
    RectanglePanel* panel_ = nullptr;
    TilePalette* palette_ = nullptr;
    StatusLine* status_ = nullptr;
    QLabel* pointer_column_label_ = nullptr;  // xmouse
    QLabel* pointer_row_label_ = nullptr;     // ymouse
    std::unique_ptr<ZoomWindows> zoom_windows_;
    FileDrops* drops_ = nullptr;
    QPointer<MapView> map_view_;
    std::vector<QAction*> overlay_toggles_;  // Grid, Heights, Unknown codes
    std::array<QPointer<FileDialog>, 4> dialogs_;
    QPointer<QualityBox> quality_box_;  // "Quality factor"
    // They keep what was chosen last (the picture's options, its folder) for the next time.
    std::unique_ptr<ExportPictureAction> export_picture_;
    std::unique_ptr<HeightsFromPictureAction> heights_from_picture_;
    std::unique_ptr<TerrainFromPictureAction> terrain_from_picture_;
};

}  // namespace quarnel
