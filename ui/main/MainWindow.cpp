#include "ui/main/MainWindow.h"

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "ui/dialogs/ExportPictureAction.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/dialogs/HeightsFromPictureAction.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/OverviewRenderer.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/QualityBox.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/main/TilePalette.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/CachedTileSource.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QUndoStack>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace quarnel {

namespace {

constexpr int kClientWidth = twips_to_pixels(13905);
constexpr int kClientHeight = twips_to_pixels(9750);
constexpr Colour kClearGrey = 0xC0C0C0;

using Kind = ControlSpec::Kind;

constexpr FontSpec kHeadingFont{"MS Sans Serif", 13.5, true, false};
constexpr const char* kCredit = "The Quarnel team, December 2026";

std::vector<ControlSpec> main_window_layout()
{
    constexpr unsigned kCentred = ControlSpec::Centred;
    return {
        {.name = "Label1",
         .kind = Kind::Label,
         .text = "Terrain's tailes ",
         .rect = {1800, 0, 3135, 375},
         .flags = kCentred,
         .font = kHeadingFont},
        {.name = "Label28",
         .kind = Kind::Label,
         .text = "Click on the picture to choose the element",
         .rect = {5160, 120, 3135, 255}},
        {.name = "Label3",
         .kind = Kind::Label,
         .text = "Working area",
         .rect = {1560, 3360, 3255, 375},
         .flags = kCentred,
         .font = kHeadingFont},
        {.name = "Label29",
         .kind = Kind::Label,
         .text = "Working area serves only for the rough design",
         .rect = {5040, 3480, 3735, 255}},
        {.name = "Label15", .kind = Kind::Label, .text = "1,1", .rect = {240, 3600, 255, 255}},
        {.name = "Label16", .kind = Kind::Label, .text = "640,1", .rect = {10080, 3600, 495, 255}},
        {.name = "Label17", .kind = Kind::Label, .text = "1,320", .rect = {120, 8040, 495, 255}},
        {.name = "Label18", .kind = Kind::Label, .text = "640,320", .rect = {9840, 8160, 615, 255}},
        {.name = "Label25", .kind = Kind::Label, .text = "X", .rect = {1920, 8160, 135, 255}},
        {.name = "xmouse", .kind = Kind::Label, .text = "", .rect = {2280, 8160, 615, 255}},
        {.name = "Label27", .kind = Kind::Label, .text = "Y", .rect = {3240, 8160, 255, 255}},
        {.name = "ymouse", .kind = Kind::Label, .text = "", .rect = {3480, 8160, 615, 255}},
        {.name = "Label23", .kind = Kind::Label, .text = "Progress bar ", .rect = {120, 8880, 975, 255}},
        {.name = "Label24",
         .kind = Kind::Label,
         .text = kCredit,
         .rect = {120, 9360, 1935, 255},
         .font = {"MS Serif", 6.75, false, true}},
        // Below the first client area and partly past its right edge: seen only in a larger window.
        {.name = "Label5",
         .kind = Kind::Label,
         .text = kCredit,
         .rect = {13200, 10680, 1695, 135},
         .font = {"MS Serif", 6.0, false, false}},
    };
}

constexpr TwipsRect kCanvasRect{360, 3960, 10035, 4005};
constexpr TwipsRect kBarRect{1200, 8880, 2235, 300};

constexpr Qt::ConnectionType kDirect = Qt::DirectConnection;
// Between windows placed side by side, room for the frames the window manager adds.
constexpr int kWindowGap = 8;
// How long a note of what was done stays in the status line.
constexpr int kNoteMs = 8000;

struct MenuSpec {
    const char* name;
    const char* title;
};
constexpr std::array kMenus{MenuSpec{"File", "File"}, MenuSpec{"zoom", "Zoom"}};

struct MenuItemRow {
    int menu;
    const char* name;
    const char* text;
    void (*command)(MainWindow&);
};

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
};

// The whole map, as a rectangle of cells.
const QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);

void show_raised(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

MainWindow::MainWindow(TilePictureSet pictures, QWidget* parent)
    : QMainWindow(parent), pictures_(std::move(pictures)), start_folder_(QDir::currentPath())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quarnel v. 1.4"));
    build_layout();
    build_menus();
    // The status line adds to the client area, below it.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + status_->sizeHint().height());

    // Every route between the windows starts here: the windows only announce, and this window
    // connects them, the zoom windows, which come and go, in the two functions below as each is
    // made. Direct connections: every receiver has done its part, in the order connected, before
    // the sender goes on, which is the order of effects the windows' steps rely on.
    connect(canvas_, &OverviewCanvas::pointer_moved, this, &MainWindow::set_pointer_display, kDirect);
    connect(canvas_, &OverviewCanvas::button_released, panel_, &RectanglePanel::set_corner_from_mouse, kDirect);
    connect(panel_, &RectanglePanel::overview_fill_requested, canvas_, &OverviewCanvas::fill_box, kDirect);
    connect(&panel_->refresh_button(), &QPushButton::clicked, this, &MainWindow::refresh_area, kDirect);
    connect(&panel_->clear_button(), &QPushButton::clicked, this, &MainWindow::clear_area, kDirect);
    connect(palette_, &TilePalette::element_chosen, panel_, &RectanglePanel::set_element, kDirect);
    connect(&history_, &EditHistory::terrain_changed, this, &MainWindow::show_changed_cells, kDirect);
    connect(panel_, &RectanglePanel::map_changed, this, &MainWindow::map_changed, kDirect);
    // The status line reads the cell under the pointer, and the saved flags after every step.
    connect(canvas_, &OverviewCanvas::pointer_moved, status_, &StatusLine::show_cell, kDirect);
    connect(canvas_, &OverviewCanvas::pointer_left, status_, &StatusLine::clear_cell, kDirect);
    connect(&history_.stack(), &QUndoStack::indexChanged, status_, &StatusLine::refresh, kDirect);
    // The palette rings the boxes of the element that EID holds.
    connect(panel_, &RectanglePanel::element_shown, palette_, &TilePalette::highlight_element, kDirect);
    palette_->highlight_element(panel_->element());
}

void MainWindow::connect_zoom_editor(ZoomEditor& editor)
{
    connect(&editor, &ZoomEditor::overview_fill_requested, canvas_, &OverviewCanvas::fill_box, kDirect);
    connect(&editor, &ZoomEditor::element_zoom_requested, this, &MainWindow::show_element_zoom_for_zoom_editor,
            kDirect);
    connect(this, &MainWindow::map_changed, &editor, &ZoomEditor::reload_tiles, kDirect);
    connect(&history_, &EditHistory::terrain_changed, &editor, &ZoomEditor::reload_tiles, kDirect);
    if (map_view_)
        connect_zoom_editor_to_map_view(editor, *map_view_);
}

void MainWindow::connect_zoom_editor_to_map_view(ZoomEditor& editor, MapView& view)
{
    // Its view outlined on the map view while both exist: the map view is the connections'
    // context, so that they go with it, whichever goes first.
    view.set_zoom_view(editor.view_cells());
    connect(
        &editor, &ZoomEditor::view_changed, &view, [&view](const QRect& cells) { view.set_zoom_view(cells); }, kDirect);
    connect(
        &editor, &QObject::destroyed, &view, [&view] { view.set_zoom_view(std::nullopt); }, kDirect);
}

void MainWindow::connect_map_view(MapView& view)
{
    // What the panel holds now, then whatever it comes to hold: the element, direction and height
    // the tools lay, and the corners outlined.
    view.set_choice(panel_->element(), panel_->selected_direction());
    view.set_height(panel_->height());
    view.set_corners(panel_->corners());
    view.set_overlays(chosen_overlays());
    if (zoom_editor_)
        connect_zoom_editor_to_map_view(*zoom_editor_, view);
    connect(panel_, &RectanglePanel::choice_changed, &view, &MapView::set_choice, kDirect);
    connect(panel_, &RectanglePanel::height_changed, &view, &MapView::set_height, kDirect);
    connect(panel_, &RectanglePanel::corners_changed, &view, &MapView::set_corners, kDirect);
    // The picker and the turning keys choose in the panel, which tells the view back.
    connect(&view, &MapView::direction_chosen, panel_, &RectanglePanel::select_direction, kDirect);
    connect(&view, &MapView::element_picked, panel_, &RectanglePanel::set_element, kDirect);
    connect(&view, &MapView::height_picked, panel_, &RectanglePanel::set_height, kDirect);
    // Every change of the map or the heights is a step of the history, or its undo or redo.
    connect(&history_.stack(), &QUndoStack::indexChanged, &view, &MapView::show_map_changed, kDirect);
    connect(
        &view, &MapView::zoom_view_requested, this,
        [this](int x, int y) {
            open_zoom_editor();
            if (zoom_editor_)
                zoom_editor_->centre_on(x, y);
        },
        kDirect);
}

MapCanvas::Overlays MainWindow::chosen_overlays() const
{
    return {.grid = grid_toggle_->isChecked(),
            .heights = heights_toggle_->isChecked(),
            .unknown_codes = unknown_toggle_->isChecked()};
}

void MainWindow::connect_element_zoom(ElementZoom& zoom)
{
    // The direction to the main panel, then to the zoomed editor, which is made hidden when it
    // does not exist; then the element to both in the same order.
    connect(&zoom, &ElementZoom::direction_chosen, panel_, &RectanglePanel::select_direction, kDirect);
    connect(
        &zoom, &ElementZoom::direction_chosen, this,
        [this](Direction direction) { zoom_editor_for_choice().select_direction(direction); }, kDirect);
    connect(&zoom, &ElementZoom::element_chosen, panel_, &RectanglePanel::set_element, kDirect);
    connect(
        &zoom, &ElementZoom::element_chosen, this,
        [this](ElementId element) { zoom_editor_for_choice().set_element(element); }, kDirect);
}

void MainWindow::connect_file_dialog(FileDialog& dialog, FileDialogKind kind)
{
    // A read is one step, from the values before it to what it read; a successful read or save
    // tells the history what the file now holds.
    connect(
        &dialog, &FileDialog::file_operation_started, this, [this, kind] { begin_file_operation(kind); }, kDirect);
    connect(
        &dialog, &FileDialog::file_operation_finished, this,
        [this, kind](bool done, const QString& path) { end_file_operation(kind, done, path); }, kDirect);
}

void MainWindow::begin_file_operation(FileDialogKind kind)
{
    if (kind == FileDialogKind::OpenMap)
        history_.begin_change(QStringLiteral("Open map"), kWholeMap, {.terrain = true});
    else if (kind == FileDialogKind::OpenElevation)
        history_.begin_change(QStringLiteral("Open elevation"), kWholeMap, {.heights = HeightBytes::Both});
}

void MainWindow::end_file_operation(FileDialogKind kind, bool done, const QString& path)
{
    if (kind == FileDialogKind::OpenMap || kind == FileDialogKind::OpenElevation)
        history_.finish_change(done);
    if (done) {
        if (kind == FileDialogKind::OpenMap || kind == FileDialogKind::SaveMap) {
            history_.map_matches_file();
            status_->set_map_file(path);
        } else {
            history_.elevation_matches_file();
            status_->set_heights_file(path);
        }
    }
    // A save sets its flag without a step of the history.
    status_->refresh();
    // A map read whole is a new picture of everything.
    if (done && kind == FileDialogKind::OpenMap)
        show_replaced_map();
}

MainWindow::~MainWindow() = default;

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

    const ControlLookup controls = build_controls(*form_, main_window_layout());
    pointer_column_label_ = controls.get<QLabel>("xmouse");
    pointer_row_label_ = controls.get<QLabel>("ymouse");

    canvas_ = new OverviewCanvas(form_);
    canvas_->setGeometry(kCanvasRect.pixels());

    bar_ = new ProgressBar(form_);
    bar_->setGeometry(kBarRect.pixels());

    panel_ = new RectanglePanel(state_, history_, form_);
    palette_ = new TilePalette(*form_, this);

    status_ = new StatusLine(state_, this);
    setStatusBar(status_);
}

void MainWindow::build_menus()
{
    std::array<QMenu*, kMenus.size()> menus{};
    for (std::size_t i = 0; i < kMenus.size(); ++i) {
        menus[i] = menuBar()->addMenu(QString::fromLatin1(kMenus[i].title));
        menus[i]->setObjectName(QString::fromLatin1(kMenus[i].name));
    }
    for (const MenuItemRow& row : kMenuItems) {
        auto* action = new QAction(QString::fromLatin1(row.text), this);
        action->setObjectName(QString::fromLatin1(row.name));
        const auto command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { command(*this); });
        menus[static_cast<std::size_t>(row.menu)]->addAction(action);
    }

    // "Edit" after the two menus above: "Undo <step>" and "Redo <step>", disabled when there is
    // nothing to undo or redo, their keys working in every window of the program.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit"));
    QAction* undo = history_.stack().createUndoAction(this);
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = history_.stack().createRedoAction(this);
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        edit->addAction(action);
    }
    edit->addSeparator();
    auto* heights_from_picture = new QAction(QStringLiteral("Heights from picture\u2026"), this);
    heights_from_picture->setObjectName(QStringLiteral("heightsfrompicture"));
    connect(heights_from_picture, &QAction::triggered, this, &MainWindow::heights_from_picture);
    edit->addAction(heights_from_picture);

    // "View" after them: the map view, and what it draws over the cells.
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View"));
    auto* map_view = new QAction(QStringLiteral("Map view"), this);
    map_view->setObjectName(QStringLiteral("mapview"));
    map_view->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    map_view->setShortcutContext(Qt::ApplicationShortcut);
    connect(map_view, &QAction::triggered, this, &MainWindow::show_map_view);
    view->addAction(map_view);
    view->addSeparator();
    const auto toggle = [&](const char* name, const char* text) {
        auto* action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this] {
            if (map_view_)
                map_view_->set_overlays(chosen_overlays());
        });
        view->addAction(action);
        return action;
    };
    grid_toggle_ = toggle("grid", "Grid");
    heights_toggle_ = toggle("heights", "Heights");
    unknown_toggle_ = toggle("unknowncodes", "Unknown codes");
    view->addSeparator();
    auto* export_picture = new QAction(QStringLiteral("Export picture\u2026"), this);
    export_picture->setObjectName(QStringLiteral("exportpicture"));
    connect(export_picture, &QAction::triggered, this, &MainWindow::export_picture);
    view->addAction(export_picture);
}

void MainWindow::start()
{
    state_.elevation_saved = 0;
    state_.map_saved = 0;
    // The catalogue filled itself when the state was made.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    show();
    palette_->load_palette(pictures_, picture_cache_);
    state_.mark_map_empty(*bar_);
    state_.clear_elevation(*bar_);
}

void MainWindow::read_files(const QString& map_path, const QString& heights_path)
{
    // As the Open dialogs' OK reads: each read a step of the history, and the file it read what
    // the saved flags are measured against.
    ErrorBoxReporter messages(this);
    if (!map_path.isEmpty()) {
        begin_file_operation(FileDialogKind::OpenMap);
        end_file_operation(FileDialogKind::OpenMap, read_map_file(map_path, state_, *bar_, messages), map_path);
    }
    if (!heights_path.isEmpty()) {
        begin_file_operation(FileDialogKind::OpenElevation);
        end_file_operation(FileDialogKind::OpenElevation, read_elevation_file(heights_path, state_, *bar_, messages),
                           heights_path);
    }
}

ProgressSink& MainWindow::progress() { return *bar_; }
EditorState& MainWindow::state() { return state_; }
const TilePictureSet& MainWindow::pictures() const { return pictures_; }

ZoomEditor& MainWindow::zoom_editor_for_choice()
{
    if (!zoom_editor_) {
        zoom_editor_ = new ZoomEditor(state_, history_, pictures_, picture_cache_, this);
        connect_zoom_editor(*zoom_editor_);
        zoom_editor_->run_load_step();
    }
    return *zoom_editor_;
}

bool MainWindow::make_element_zoom()
{
    if (element_zoom_)
        return false;
    element_zoom_ = new ElementZoom(state_, pictures_, picture_cache_, this);
    connect_element_zoom(*element_zoom_);
    return true;
}

void MainWindow::show_element_zoom()
{
    // A new element zoom opens beside the zoomed editor on screen; an open one stays where it is.
    if (make_element_zoom() && zoom_editor_ && zoom_editor_->isVisible())
        place_element_zoom_beside_zoom_editor();
    show_raised(*element_zoom_);
}

void MainWindow::show_element_zoom_for_zoom_editor()
{
    // Both new: the pair where it fits, the element zoom right of the editor, so that neither
    // covers the other. An element zoom already open keeps its place, and the editor is placed
    // beside it when it is first shown.
    if (make_element_zoom()) {
        place_zoom_editor();
        place_element_zoom_beside_zoom_editor();
    }
    show_raised(*element_zoom_);
}

void MainWindow::show_map_view()
{
    if (!map_view_) {
        map_view_ = new MapView(state_, history_, pictures_, picture_cache_, this);
        connect_map_view(*map_view_);
    }
    show_raised(*map_view_);
}

QRect MainWindow::frame_of(const QWidget& window) const
{
    if (window.isVisible())
        return window.frameGeometry();
    // Not shown yet, the window has no frame: reckon with one like this window's. Its position
    // is where it was moved to, which places the frame.
    const QRect frame = frameGeometry(), inside = geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    return QRect(window.pos(), window.size().grownBy(margins));
}

void MainWindow::place_zoom_editor()
{
    const QRect screen = this->screen()->availableGeometry();
    const QSize editor = frame_of(*zoom_editor_).size();
    QRect place;
    if (element_zoom_ && element_zoom_->isVisible())
        place = place_beside(element_zoom_->frameGeometry(), editor, screen, Side::Left, kWindowGap);
    else
        place = place_left_of_pair(editor, element_zoom_ ? frame_of(*element_zoom_).size() : QSize(), frameGeometry(),
                                   screen, kWindowGap);
    zoom_editor_->move(place.topLeft());
}

void MainWindow::place_element_zoom_beside_zoom_editor()
{
    const QRect place = place_beside(frame_of(*zoom_editor_), frame_of(*element_zoom_).size(),
                                     screen()->availableGeometry(), Side::Right, kWindowGap);
    element_zoom_->move(place.topLeft());
}

void MainWindow::new_map()
{
    history_.change_rectangle(QStringLiteral("New map"), kWholeMap, {.terrain = true},
                              [this] { state_.fill_new_map(*bar_); });
    show_replaced_map();
    status_->set_new_map();
}

void MainWindow::show_replaced_map()
{
    NullProgressSink no_progress;
    OverviewRenderer(state_.terrain, *canvas_).paint(1, no_progress);
    emit map_changed();
}

void MainWindow::open_zoom_editor()
{
    if (!state_.map_is_filled()) {
        show_error_box(this, QStringLiteral("Map has not been filled in 100%"));
        return;
    }
    zoom_editor_for_choice();
    // Made hidden earlier, beside an element zoom that was open then: placed when first shown.
    if (!zoom_editor_->isVisible() && !zoom_editor_->testAttribute(Qt::WA_Moved))
        place_zoom_editor();
    show_raised(*zoom_editor_);
}

FileDialog* MainWindow::file_dialog(FileDialogKind kind) const { return dialogs_[static_cast<std::size_t>(kind)]; }

void MainWindow::show_file_dialog(FileDialogKind kind)
{
    QPointer<FileDialog>& dialog = dialogs_[static_cast<std::size_t>(kind)];
    if (!dialog) {
        dialog = new FileDialog(kind, state_, *bar_, start_folder_, this);
        connect_file_dialog(*dialog, kind);
    }
    show_raised(*dialog);
}

void MainWindow::exit_program() { close(); }

void MainWindow::export_picture()
{
    if (!export_picture_)
        export_picture_ = std::make_unique<ExportPictureAction>(*this);
    CachedTileSource tiles(pictures_, picture_cache_);
    const std::optional<QString> written
        = export_picture_->run({state_, tiles, status_->map_file(), status_->heights_file(), start_folder_});
    if (written)
        status_->showMessage(QStringLiteral("Picture written: %1").arg(QDir::toNativeSeparators(*written)), kNoteMs);
}

void MainWindow::heights_from_picture()
{
    if (!heights_from_picture_)
        heights_from_picture_ = std::make_unique<HeightsFromPictureAction>(*this);
    std::optional<ElevationMap> heights = heights_from_picture_->run(start_folder_);
    if (!heights)
        return;
    history_.change_rectangle(QStringLiteral("Heights from picture"), kWholeMap, {.heights = HeightBytes::Both}, [&] {
        state_.elevation = std::move(*heights);
        state_.elevation_saved = 0;
    });
}

bool MainWindow::confirm_exit()
{
    if (state_.map_saved == 1 && state_.elevation_saved == 1)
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
    if (zoom_editor_)
        zoom_editor_->close();
    if (element_zoom_)
        element_zoom_->close();
    if (map_view_)
        map_view_->close();
    for (QPointer<FileDialog>& dialog : dialogs_)
        if (dialog)
            dialog->close();
}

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

void MainWindow::set_pointer_display(int x, int y)
{
    pointer_column_label_->setText(QString::number(x));
    pointer_row_label_->setText(QString::number(y));
}

void MainWindow::show_changed_cells(const QRect& cells)
{
    OverviewRenderer(state_.terrain, *canvas_).paint_cells(cells.left(), cells.top(), cells.right(), cells.bottom());
}

void MainWindow::clear_area() { canvas_->fill_box(1.0f, 1.0f, 640.0f, 320.0f, kClearGrey); }

std::optional<std::int16_t> MainWindow::quality_from_answer(const QString& answer)
{
    // Plain decimal numbers, blanks around them allowed, "." as the separator whatever the locale.
    bool ok = false;
    const double number = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // Halves go to the even neighbour, as the default rounding mode does.
    const int previous_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(number);
    std::fesetround(previous_mode);
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

void MainWindow::refresh_area()
{
    if (!quality_box_)
        quality_box_ = new QualityBox(this);
    const QPointer<MainWindow> alive(this);
    const std::optional<QString> answer = quality_box_->ask();
    // The main window may have gone while the box waited.
    if (!alive)
        return;
    const std::optional<std::int16_t> q = answer ? quality_from_answer(*answer) : std::nullopt;
    if (q && (*q < 1 || *q > 3))
        show_error_box(this, QStringLiteral("Wrong quality ratio"));
    // Every answer ends with the bar at rest; a factor out of range paints nothing.
    refresh(q.value_or(0));
}

void MainWindow::refresh(int q) { refresh(q, *bar_); }

void MainWindow::refresh(int q, ProgressSink& progress)
{
    OverviewRenderer(state_.terrain, *canvas_).paint(q, progress);
    progress.set_maximum(205000.0f);
    progress.set_value(1.0f);
}

}  // namespace quarnel
