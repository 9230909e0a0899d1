/*
 * Puts the main window together and routes choices between the overview, the rectangle panel, the
 * palette, the map view and the zoom windows. The panel holds the chosen element, direction,
 * height and corners: other windows send their choices to it and follow its signals. Terrain and
 * heights made from pictures go to the document, which the views follow themselves. The map view,
 * the file dialogs and the picture actions are made on first use. Closing asks about unsaved work,
 * closes the other windows and then emits ended.
 */
#include "ui/main/MainWindow.h"

#include "ui/dialogs/ExportPictureAction.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/HeightsFromPictureAction.h"
#include "ui/dialogs/TerrainFromPictureAction.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/OverviewRenderer.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/QualityBox.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/main/TilePalette.h"
#include "ui/main/ZoomWindows.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/CachedTileSource.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/FileDrops.h"
#include "ui/widgets/RecentFilesMenu.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUndoStack>

#include <vector>

namespace quarnel {

namespace {

constexpr Colour kClearGrey = 0xC0C0C0;

// How long a note of what was done stays in the status line.
constexpr int kNoteMs = 8000;

// MenuItemRow::menu points into kMenus by position, so reordering the menus means renumbering the
// item rows.
struct MenuSpec {
    // Becomes the QMenu's object name; the title is what the user reads.
    const char* name;
    const char* title;
};
// The Parts' File and Zoom first, then Edit and View.
constexpr std::array kMenus{MenuSpec{"File", "File"}, MenuSpec{"zoom", "Zoom"}, MenuSpec{"Edit", "Edit"},
                            MenuSpec{"View", "View"}};

// Single bits, so a row can combine them: kEverywhere | kUndoStep is 2 + 8 = 10, and build_menus
// tests each bit on its own.
enum MenuItemFlags : unsigned {
    kSeparated = 1,   // a separator before it
    kEverywhere = 2,  // its keys work in every window of the program
    kOverlay = 4,     // a toggle of what the map view draws over the cells
    kUndoStep = 8,    // the history's "Undo <step>" and "Redo <step>", disabled when there is none
    kRedoStep = 16,
};

// One menu entry, of three sorts: one that runs a command, an overlay toggle, or a history step.
// The last two leave command null, and a history step leaves text null too, as the undo stack
// supplies it.
struct MenuItemRow {
    // Index into kMenus, used unchecked: 0 to 3.
    int menu;
    const char* name;
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture and get the window as
    // their argument.
    void (*command)(MainWindow&);
    const char* keys = nullptr;  // several apart with "; "
    unsigned flags = 0;
};

// Items appear in the order of their rows within each menu. The order of the kOverlay rows matters
// beyond that: it gives the positions in overlay_toggles_ that chosen_overlays reads, so a toggle
// added or moved here must be matched there.
const std::array kMenuItems{
    MenuItemRow{0, "newmap", "New map", [](MainWindow& w) { w.new_map(); }},
    MenuItemRow{0, "open", "Open map", [](MainWindow& w) { w.show_file_dialog(FileDialogKind::OpenMap); }},
    MenuItemRow{0, "open_el", "Open elevaton",
                [](MainWindow& w) { w.show_file_dialog(FileDialogKind::OpenElevation); }},
    MenuItemRow{0, "Save_m", "Save map", [](MainWindow& w) { w.show_file_dialog(FileDialogKind::SaveMap); }},
    MenuItemRow{0, "save_el", "Save elevation",
                [](MainWindow& w) { w.show_file_dialog(FileDialogKind::SaveElevation); }},
    MenuItemRow{0, "Exit", "Exit", [](MainWindow& w) { w.exit_program(); }},
    MenuItemRow{1, "mapzoom", "Editor of the zoomed map", [](MainWindow& w) { w.open_zoom_editor(); }},
    MenuItemRow{1, "elzoom", "Element zoom", [](MainWindow& w) { w.show_element_zoom(); }},
    MenuItemRow{2, "undo", nullptr, nullptr, "Ctrl+Z", kEverywhere | kUndoStep},
    MenuItemRow{2, "redo", nullptr, nullptr, "Ctrl+Y; Ctrl+Shift+Z", kEverywhere | kRedoStep},
    MenuItemRow{2, "heightsfrompicture", "Heights from picture\u2026", [](MainWindow& w) { w.heights_from_picture(); },
                nullptr, kSeparated},
    MenuItemRow{2, "terrainfrompicture", "Terrain from picture\u2026", [](MainWindow& w) { w.terrain_from_picture(); }},
    MenuItemRow{3, "mapview", "Map view", [](MainWindow& w) { w.show_map_view(); }, "Ctrl+M", kEverywhere},
    MenuItemRow{3, "grid", "Grid", nullptr, nullptr, kSeparated | kOverlay},
    MenuItemRow{3, "heights", "Heights", nullptr, nullptr, kOverlay},
    MenuItemRow{3, "relief", "Relief", nullptr, nullptr, kOverlay},
    MenuItemRow{3, "unknowncodes", "Unknown codes", nullptr, nullptr, kOverlay},
    MenuItemRow{3, "exportpicture", "Export picture\u2026", [](MainWindow& w) { w.export_picture(); }, nullptr,
                kSeparated},
};

}  // namespace

// The order of the steps counts. The session comes first, as the layout's views take its document.
// build_layout makes bar_, which the file drops and the menus are given, and status_, whose height
// goes into the window's size.
MainWindow::MainWindow(TilePictureSet pictures, QWidget* parent)
    : QMainWindow(parent), session_(std::move(pictures), QDir::currentPath())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quarnel v. 1.4"));
    apply_window_colours(*this);
    build_layout();
    drops_ = new FileDrops(session_.files(), *bar_, this);
    drops_->accept_on(*this);
    build_menus();
    // The routes carry the zoom windows' choices to the panel. editor_made looks for the map view
    // at the time of the call, since the editor may be made first; connect_map_view then joins the
    // two from the other side.
    zoom_windows_ = std::make_unique<ZoomWindows>(
        session_, *this,
        ZoomWindows::Routes{.panel_direction = [this](Direction d) { panel_->select_direction(d); },
                            .panel_element = [this](ElementId e) { panel_->set_element(e); },
                            .editor_made =
                                [this](ZoomEditor& editor) {
                                    if (map_view_)
                                        connect_zoom_editor_to_map_view(editor, *map_view_);
                                },
                            .window_made = [this](QWidget& window) { drops_->accept_on(window); }});
    // The status line adds to the client area, below it.
    resize(twips_to_pixels(main_client_width),
           twips_to_pixels(main_client_height) + menuBar()->sizeHint().height() + status_->sizeHint().height());

    // What one window chose reaches the others here, the zoom windows' choices through
    // ZoomWindows, and the map view's in connect_map_view as it is made. The map and the heights
    // reach every view through the document, which each view follows itself.
    connect(canvas_, &OverviewCanvas::pointer_moved, this, [this](int x, int y) {
        pointer_column_label_->setText(QString::number(x));
        pointer_row_label_->setText(QString::number(y));
    });
    // The same signal also feeds the two coordinate labels above; the status line has a slot of
    // its own to clear the cell when the pointer leaves.
    connect(canvas_, &OverviewCanvas::pointer_moved, status_, &StatusLine::show_cell);
    connect(canvas_, &OverviewCanvas::pointer_left, status_, &StatusLine::clear_cell);
    connect(canvas_, &OverviewCanvas::button_released, panel_, &RectanglePanel::set_corner_from_mouse);
    connect(&panel_->refresh_button(), &QPushButton::clicked, this, &MainWindow::refresh_area);
    connect(&panel_->clear_button(), &QPushButton::clicked, this, &MainWindow::clear_area);
    connect(palette_, &TilePalette::element_chosen, panel_, &RectanglePanel::set_element);
    // The palette rings the boxes of the element that EID holds.
    connect(panel_, &RectanglePanel::element_shown, palette_, &TilePalette::highlight_element);
    // The signal tells of later changes only, so the element the panel starts with is passed on by
    // hand.
    palette_->highlight_element(panel_->element());
}

// Reached from both sides, when an editor is made while the map view exists and when the map view
// is made while an editor exists, so the outline appears in either order of opening.
void MainWindow::connect_zoom_editor_to_map_view(ZoomEditor& editor, MapView& view)
{
    // Its view outlined on the map view while both exist: the map view is the connections'
    // context, so that they go with it, whichever goes first.
    view.set_zoom_view(editor.view_cells());
    connect(&editor, &ZoomEditor::view_changed, &view, [&view](const QRect& cells) { view.set_zoom_view(cells); });
    // Takes the outline away with the editor. The lambda may hold the view by reference because Qt
    // drops the connection once the view, its context, is destroyed.
    connect(&editor, &QObject::destroyed, &view, [&view] { view.set_zoom_view(std::nullopt); });
}

// Meant to run once for each map view, as show_map_view does when it makes one: a second call on
// the same view would double every connection.
void MainWindow::connect_map_view(MapView& view)
{
    // What the panel holds now, then whatever it comes to hold: the element, direction and height
    // the tools lay, and the corners outlined.
    view.set_choice(panel_->element(), panel_->selected_direction());
    view.set_height(panel_->height());
    view.set_corners(panel_->corners());
    view.set_overlays(chosen_overlays());
    if (ZoomEditor* editor = zoom_editor())
        connect_zoom_editor_to_map_view(*editor, view);
    // Signals report changes from here on, which is why the present values were set by hand first.
    connect(panel_, &RectanglePanel::choice_changed, &view, &MapView::set_choice);
    connect(panel_, &RectanglePanel::height_changed, &view, &MapView::set_height);
    connect(panel_, &RectanglePanel::corners_changed, &view, &MapView::set_corners);
    // The picker and the turning keys choose in the panel, which tells the view back.
    connect(&view, &MapView::direction_chosen, panel_, &RectanglePanel::select_direction);
    // A picked element goes to the panel, whose choice_changed then brings it to the view's tools,
    // so both keep the same choice.
    connect(&view, &MapView::element_picked, panel_, &RectanglePanel::set_element);
    connect(&view, &MapView::height_picked, panel_, &RectanglePanel::set_height);
    // open_zoom_editor refuses a map that is not filled, so the editor is looked up afterwards and
    // may still be null.
    connect(&view, &MapView::zoom_view_requested, this, [this](int x, int y) {
        open_zoom_editor();
        if (ZoomEditor* editor = zoom_editor())
            editor->centre_on(x, y);
    });
}

// Reads the toggles by position: grid 0, heights 1, relief 2, unknown codes 3, as build_menus
// collected them from kMenuItems. Callable only after the menus are built.
MapCanvas::Overlays MainWindow::chosen_overlays() const
{
    // The toggles in the menu's order.
    return {.grid = overlay_toggles_.at(0)->isChecked(),
            .heights = overlay_toggles_.at(1)->isChecked(),
            .relief = overlay_toggles_.at(2)->isChecked(),
            .unknown_codes = overlay_toggles_.at(3)->isChecked()};
}

// Defined here, where the headers above make the classes held by smart pointers complete, as
// deleting them requires.
MainWindow::~MainWindow() = default;

// Makes the child widgets with their parents, which delete them, so the raw pointers kept in
// members own nothing.
void MainWindow::build_layout()
{
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("Form1_client"));
    QPalette background = form_->palette();
    background.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    form_->setPalette(background);
    form_->setAutoFillBackground(true);
    apply_window_font(*form_);
    // Controls keep their places: the client is a plain surface without a layout.
    form_->setMinimumSize(0, 0);
    setCentralWidget(form_);

    // Builds the labels from the layout's table and finds two of them again by object name;
    // "xmouse" and "ymouse" must therefore match names in that table.
    const ControlLookup controls = build_controls(*form_, main_window_labels());
    pointer_column_label_ = controls.get<QLabel>("xmouse");
    pointer_row_label_ = controls.get<QLabel>("ymouse");

    canvas_ = new OverviewCanvas(form_);
    canvas_->setGeometry(overview_canvas_place.pixels());
    // Called by the captions beside them, as a screen reader tells them.
    canvas_->setAccessibleName(QStringLiteral("Working area"));
    canvas_->follow(document());

    bar_ = new ProgressBar(form_);
    bar_->setGeometry(progress_bar_place.pixels());
    bar_->setAccessibleName(QStringLiteral("Progress bar"));

    panel_ = new RectanglePanel(document(), form_);
    palette_ = new TilePalette(*form_, this);

    status_ = new StatusLine(document(), this);
    setStatusBar(status_);
}

// Needs bar_ from build_layout, which the recent files menus are given. Every action is also added
// to the session's actions, so other windows can show the same object with the same checked and
// enabled state.
void MainWindow::build_menus()
{
    std::array<QMenu*, kMenus.size()> menus{};
    for (std::size_t i = 0; i < kMenus.size(); ++i) {
        menus[i] = menuBar()->addMenu(QString::fromLatin1(kMenus[i].title));
        menus[i]->setObjectName(QString::fromLatin1(kMenus[i].name));
    }
    const QUndoStack& steps = history().stack();
    for (const MenuItemRow& row : kMenuItems) {
        // The stack's own actions follow its undo and redo texts and turn themselves off when
        // there is no step. Only the last case reads row.text, which is null in the history rows;
        // it goes through fromUtf8 because some texts hold an ellipsis.
        QAction* action = (row.flags & kUndoStep) != 0   ? steps.createUndoAction(this)
                          : (row.flags & kRedoStep) != 0 ? steps.createRedoAction(this)
                                                         : new QAction(QString::fromUtf8(row.text), this);
        action->setObjectName(QString::fromLatin1(row.name));
        // The map view's menus show the same actions.
        session_.actions().add(*action);
        // "Ctrl+Y; Ctrl+Shift+Z" is split into two shortcuts, either of which triggers the action.
        if (row.keys != nullptr)
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.keys)));
        // By default a shortcut works only while the action's own window is active; this one also
        // answers in the map view and the zoom windows.
        if ((row.flags & kEverywhere) != 0)
            action->setShortcutContext(Qt::ApplicationShortcut);
        QMenu* menu = menus[static_cast<std::size_t>(row.menu)];
        if ((row.flags & kSeparated) != 0)
            menu->addSeparator();
        menu->addAction(action);
        // Overlay rows take this branch whether or not they have a command. On a change all
        // toggles are read again and sent as one set; without a map view nothing is sent, and
        // connect_map_view reads them when one is made.
        if ((row.flags & kOverlay) != 0) {
            action->setCheckable(true);
            overlay_toggles_.push_back(action);
            connect(action, &QAction::toggled, this, [this] {
                if (map_view_)
                    map_view_->set_overlays(chosen_overlays());
            });
        } else if (row.command != nullptr) {
            // Captures a copy of the function pointer. History rows have no command and are
            // skipped, as the stack's actions already carry out the step.
            connect(action, &QAction::triggered, this, [this, command = row.command] { command(*this); });
        }
    }
    // After Exit, the File menu's last item; the map view's File menu shows them as a menu of their
    // own.
    new RecentFilesMenu(*menus[0], session_.files(), *bar_, *this);
    // Not put into this window's menu bar: it is handed to the session's actions for other windows
    // to show.
    auto* recent = new QMenu(QStringLiteral("Recent files"), this);
    recent->setObjectName(QStringLiteral("recentFiles"));
    new RecentFilesMenu(*recent, session_.files(), *bar_, *this, RecentFilesMenu::Place::Alone);
    session_.actions().set_recent_files(recent);
}

// Called once the window is constructed. The window is centred on the free part of its screen and
// shown before the palette is loaded and the first map is set up, so the bar that start_up_map
// reports to is already on screen.
void MainWindow::start()
{
    document().start_up_flags();
    // The catalogue filled itself when the state was made.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    show();
    palette_->load_palette(pictures(), picture_cache());
    document().start_up_map(*bar_);
}

// An empty path means that file is not wanted. The map is opened before the heights, and the
// heights are tried even when the map could not be read, as the result of the first call is not
// looked at.
void MainWindow::read_files(const QString& map_path, const QString& heights_path)
{
    ErrorBoxReporter messages(this);
    if (!map_path.isEmpty())
        session_.files().open(GameFileKind::map, map_path, *bar_, messages, this);
    if (!heights_path.isEmpty())
        session_.files().open(GameFileKind::heights, heights_path, *bar_, messages, this);
}

ProgressSink& MainWindow::progress() { return *bar_; }

ZoomEditor& MainWindow::zoom_editor_for_choice() { return zoom_windows_->editor_for_choice(); }
ZoomEditor* MainWindow::zoom_editor() const { return zoom_windows_->editor(); }
ElementZoom* MainWindow::element_zoom() const { return zoom_windows_->element_zoom(); }
void MainWindow::show_element_zoom() { zoom_windows_->show_element_zoom(); }

// A new map view is connected once, and later calls only bring it to the front. It gets file drops
// like the other windows.
void MainWindow::show_map_view()
{
    if (!map_view_) {
        map_view_ = new MapView(session_, this);
        drops_->accept_on(*map_view_);
        connect_map_view(*map_view_);
    }
    show_raised(*map_view_);
}

void MainWindow::new_map() { document().new_map(*bar_); }

// A map that is not filled gets an error box and no editor, so callers must not count on
// zoom_editor() being set afterwards.
void MainWindow::open_zoom_editor()
{
    if (!document().state().map_is_filled()) {
        show_error_box(this, QStringLiteral("Map has not been filled in 100%"));
        return;
    }
    zoom_windows_->show_editor();
}

// Null until show_file_dialog has made the dialog of this kind; the enum's value is the index into
// dialogs_.
FileDialog* MainWindow::file_dialog(FileDialogKind kind) const { return dialogs_[static_cast<std::size_t>(kind)]; }

void MainWindow::show_file_dialog(FileDialogKind kind)
{
    // A reference, so that the new dialog lands in the array itself. A QPointer turns null when
    // its dialog is deleted, and the next call then makes a fresh one.
    QPointer<FileDialog>& dialog = dialogs_[static_cast<std::size_t>(kind)];
    if (!dialog) {
        dialog = new FileDialog(kind, session_.files(), *bar_, this);
        drops_->accept_on(*dialog);
    }
    show_raised(*dialog);
}

// Goes through close(), so that Exit meets the same question in closeEvent as the window's own
// close button.
void MainWindow::exit_program() { close(); }

void MainWindow::export_picture()
{
    if (!export_picture_)
        export_picture_ = std::make_unique<ExportPictureAction>(*this);
    // Lives on the stack for this one export; run() gets it by name and has to be finished with it
    // on return.
    CachedTileSource tiles(pictures(), picture_cache());
    const MapDocument& map = document();
    const std::optional<QString> written
        = export_picture_->run({map.state(), tiles, map.map_file(), map.heights_file(), start_folder()});
    // With no path returned the status line is left alone.
    if (written)
        status_->showMessage(QStringLiteral("Picture written: %1").arg(QDir::toNativeSeparators(*written)), kNoteMs);
}

void MainWindow::heights_from_picture()
{
    // Kept between calls because the action remembers the folder of the last picture.
    if (!heights_from_picture_)
        heights_from_picture_ = std::make_unique<HeightsFromPictureAction>(*this);
    // Runs the whole choosing and reading first; the document is touched only when heights came
    // back, and they are moved in under the step name given.
    if (std::optional<ElevationMap> heights = heights_from_picture_->run(start_folder()))
        document().replace_heights(QStringLiteral("Heights from picture"), std::move(*heights));
}

void MainWindow::terrain_from_picture()
{
    if (!terrain_from_picture_)
        terrain_from_picture_ = std::make_unique<TerrainFromPictureAction>(*this);
    // The cells selected in the map view alone, while any are.
    const std::optional<CellSet> selected
        = document().selection().empty() ? std::nullopt : std::optional(document().selection().cells());
    // Points into selected, a copy of the selected cells, which stays alive to the end of this
    // method and so through both the dialog and the replacing. Null stands for the whole map.
    const CellSet* within = selected ? &*selected : nullptr;
    // The terrain that comes back covers every cell, so the cell set is passed a second time to
    // keep the replacing to the selection.
    if (const std::optional<TerrainMap> terrain
        = terrain_from_picture_->run(start_folder(), document().state(), within))
        document().replace_terrain(QStringLiteral("Terrain from picture"), *terrain, within);
}

// True means the window may go. When both map and elevation are saved nothing is asked; otherwise
// only Yes gives true, and Escape counts as No.
bool MainWindow::confirm_exit()
{
    if (document().map_saved() && document().elevation_saved())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning!!!"),
                    QStringLiteral("You haven't save your map or elevations. Are you sure?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::close_other_windows()
{
    // Each of them works on the state and the bar this window owns.
    zoom_windows_->close();
    if (map_view_)
        map_view_->close();
    // Slots of dialogs not opened yet, or already deleted, are null and passed over.
    for (QPointer<FileDialog>& dialog : dialogs_)
        if (dialog)
            dialog->close();
}

// The question comes before anything is closed, so that a No leaves all windows as they were.
// ended is emitted last, when the other windows have been told to close and the event is accepted.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!confirm_exit()) {
        event->ignore();
        return;
    }
    close_other_windows();
    event->accept();
    emit ended();
}

// Paints grey over the canvas, 1 to 640 across and 1 to 320 down. The document keeps its terrain,
// so refresh can draw it again.
void MainWindow::clear_area() { canvas_->fill_box(1.0f, 1.0f, 640.0f, 320.0f, kClearGrey); }

void MainWindow::refresh_area()
{
    if (!quality_box_)
        quality_box_ = new QualityBox(this);
    const QPointer<MainWindow> alive(this);
    const std::optional<QString> answer = quality_box_->ask();
    // The main window may have gone while the box waited.
    if (!alive)
        return;
    // A dismissed box leaves q empty: no error is shown and refresh gets 0. An answer of 2
    // refreshes with 2, while 5 brings the error box first and is then passed on as 5.
    const std::optional<std::int16_t> q = answer ? quality_from_answer(*answer) : std::nullopt;
    if (q && (*q < 1 || *q > 3))
        show_error_box(this, QStringLiteral("Wrong quality ratio"));
    // Every answer ends with the bar at rest; a factor out of range paints nothing.
    refresh(q.value_or(0));
}

void MainWindow::refresh(int q) { refresh(q, *bar_); }

// Draws the document's terrain on the overview canvas with factor q, reporting to the sink given,
// which need not be this window's bar. The last two calls run for every q and leave the sink at 1
// of 205000, close to empty.
void MainWindow::refresh(int q, ProgressSink& progress)
{
    OverviewRenderer(document().state().terrain, *canvas_).paint(q, progress);
    progress.set_maximum(205000.0f);
    progress.set_value(1.0f);
}

}  // namespace quarnel
