#pragma once

#include "edit/EditHistory.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"
#include "model/TilePictureSet.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/PictureCache.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QLabel;

namespace quarnel {

class ExportPictureAction;
class HeightsFromPictureAction;
class OverviewCanvas;
class ProgressBar;
class QualityBox;
class RectanglePanel;
class StatusLine;
class TilePalette;

// Form1: owns the EditorState for the whole run, carries the palette, the overview, the
// rectangle panel and the progress bar, with a status line under them, and opens every other
// window.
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

    ProgressSink& progress();

    EditorState& state();
    // The editing session's undo history, beside the state.
    EditHistory& history() { return history_; }
    const TilePictureSet& pictures() const;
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

    // "Clear area" and "Refresh area" of the overview; refresh_area asks for the factor.
    void clear_area();
    void refresh_area();
    // Repaints the overview from the map at quality q (1 to 3), then rests the bar at 205000
    // and 1; any other q only rests the bar. The progress goes to the window's bar, or to the
    // sink given.
    void refresh(int q);
    void refresh(int q, ProgressSink& progress);
    // The factor that an answer of the input box stands for; nullopt when it is no 16-bit number.
    static std::optional<std::int16_t> quality_from_answer(const QString& answer);

    OverviewCanvas& overview() const { return *canvas_; }
    ProgressBar& progress_bar() const { return *bar_; }
    RectanglePanel& panel() const { return *panel_; }
    TilePalette& palette() const { return *palette_; }
    StatusLine& status_line() const { return *status_; }
    PictureCache& picture_cache() { return picture_cache_; }

    // The folder the file dialogs start in: the working folder when the window was made.
    const QString& start_folder() const { return start_folder_; }

    // The windows opened from the menus, while they exist.
    ZoomEditor* zoom_editor() const { return zoom_editor_; }
    ElementZoom* element_zoom() const { return element_zoom_; }
    MapView* map_view() const { return map_view_; }
    FileDialog* file_dialog(FileDialogKind kind) const;

signals:
    // The main window has closed for good: the program ends.
    void ended();
    // The map changed under the windows that show it: a new map, a map read, a rectangle laid.
    void map_changed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_layout();
    void build_menus();
    void connect_zoom_editor(ZoomEditor& editor);
    void connect_element_zoom(ElementZoom& zoom);
    void connect_map_view(MapView& view);
    void connect_zoom_editor_to_map_view(ZoomEditor& editor, MapView& view);
    // What the View menu's toggles ask the map view to draw.
    MapCanvas::Overlays chosen_overlays() const;
    void connect_file_dialog(FileDialog& dialog, FileDialogKind kind);
    // What the history hears of a file operation: a read is one step, and a done read or save is
    // what the saved flags are measured against from then on.
    void begin_file_operation(FileDialogKind kind);
    void end_file_operation(FileDialogKind kind, bool done, const QString& path);
    // Undo or redo changed these map cells: the overview shows them again.
    void show_changed_cells(const QRect& cells);
    // The element zoom, made when it does not exist; true when it was made now.
    bool make_element_zoom();
    // The zoomed editor's load step: the element zoom, placed beside the editor when both are new.
    void show_element_zoom_for_zoom_editor();
    // Window places: the zoom windows side by side, inside the screen.
    void place_element_zoom_beside_zoom_editor();
    void place_zoom_editor();
    // A window's frame on screen, or the frame it will have when shown.
    QRect frame_of(const QWidget& window) const;
    void set_pointer_display(int x, int y);
    // A whole new map is in place: the overview shows it as "Refresh area" with 1 would, without
    // a question and without progress, and the windows that show the map hear of it.
    void show_replaced_map();
    bool confirm_exit();
    void close_other_windows();

    EditorState state_;
    EditHistory history_{state_};
    TilePictureSet pictures_;
    // The decoded tiles, one for every window that shows them.
    PictureCache picture_cache_;
    QString start_folder_;
    QWidget* form_ = nullptr;
    OverviewCanvas* canvas_ = nullptr;
    ProgressBar* bar_ = nullptr;
    RectanglePanel* panel_ = nullptr;
    TilePalette* palette_ = nullptr;
    StatusLine* status_ = nullptr;
    QLabel* pointer_column_label_ = nullptr;  // xmouse
    QLabel* pointer_row_label_ = nullptr;     // ymouse
    QPointer<ZoomEditor> zoom_editor_;
    QPointer<ElementZoom> element_zoom_;
    QPointer<MapView> map_view_;
    QAction* grid_toggle_ = nullptr;
    QAction* heights_toggle_ = nullptr;
    QAction* unknown_toggle_ = nullptr;
    std::array<QPointer<FileDialog>, 4> dialogs_;
    QPointer<QualityBox> quality_box_;  // "Quality factor"
    // They keep what was chosen last (the picture's options, its folder) for the next time.
    std::unique_ptr<ExportPictureAction> export_picture_;
    std::unique_ptr<HeightsFromPictureAction> heights_from_picture_;
};

}  // namespace quarnel
