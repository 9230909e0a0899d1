#include "ui/main/MainWindow.h"

#include "ui/dialogs/FileDialog.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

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
        with_font(control_row(Kind::Label, "Label1", "Terrain's tailes ", {1800, 0, 3135, 375}, {}, kCentred),
                  kHeadingFont),
        control_row(Kind::Label, "Label28", "Click on the picture to choose the element", {5160, 120, 3135, 255}),
        with_font(control_row(Kind::Label, "Label3", "Working area", {1560, 3360, 3255, 375}, {}, kCentred),
                  kHeadingFont),
        control_row(Kind::Label, "Label29", "Working area serves only for the rough design", {5040, 3480, 3735, 255}),
        control_row(Kind::Label, "Label15", "1,1", {240, 3600, 255, 255}),
        control_row(Kind::Label, "Label16", "640,1", {10080, 3600, 495, 255}),
        control_row(Kind::Label, "Label17", "1,320", {120, 8040, 495, 255}),
        control_row(Kind::Label, "Label18", "640,320", {9840, 8160, 615, 255}),
        control_row(Kind::Label, "Label25", "X", {1920, 8160, 135, 255}),
        control_row(Kind::Label, "xmouse", "", {2280, 8160, 615, 255}),
        control_row(Kind::Label, "Label27", "Y", {3240, 8160, 255, 255}),
        control_row(Kind::Label, "ymouse", "", {3480, 8160, 615, 255}),
        control_row(Kind::Label, "Label23", "Progress bar ", {120, 8880, 975, 255}),
        with_font(control_row(Kind::Label, "Label24", kCredit, {120, 9360, 1935, 255}),
                  {"MS Serif", 6.75, false, true}),
        // Below the first client area and partly past its right edge: seen only in a larger window.
        with_font(control_row(Kind::Label, "Label5", kCredit, {13200, 10680, 1695, 135}),
                  {"MS Serif", 6.0, false, false}),
    };
}

constexpr TwipsRect kCanvasRect{360, 3960, 10035, 4005};
constexpr TwipsRect kBarRect{1200, 8880, 2235, 300};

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
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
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

    build_controls(*form_, main_window_layout());
    xmouse_ = form_->findChild<QLabel*>(QStringLiteral("xmouse"));
    ymouse_ = form_->findChild<QLabel*>(QStringLiteral("ymouse"));

    canvas_ = new OverviewCanvas(form_);
    canvas_->setGeometry(kCanvasRect.pixels());
    connect(canvas_, &OverviewCanvas::pointer_moved, this, &MainWindow::set_pointer_display);

    bar_ = new ProgressBar(form_);
    bar_->setGeometry(kBarRect.pixels());

    panel_ = new RectanglePanel(*this, form_);
    connect(canvas_, &OverviewCanvas::button_released, panel_, &RectanglePanel::set_corner_from_mouse);
    connect(&panel_->refresh_button(), &QPushButton::clicked, this, &MainWindow::refresh_area);
    connect(&panel_->clear_button(), &QPushButton::clicked, this, &MainWindow::clear_area);

    palette_ = new TilePalette(*form_, *panel_, this);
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

ProgressSink& MainWindow::progress() { return *bar_; }
EditorState& MainWindow::state() { return state_; }
const TilePictureSet& MainWindow::pictures() const { return pictures_; }

void MainWindow::fill_box(float x1, float y1, float x2, float y2, Colour colour)
{
    canvas_->fill_box(x1, y1, x2, y2, colour);
}

ElementTarget& MainWindow::rectangle_panel() { return *panel_; }

ElementTarget& MainWindow::zoom_editor_for_choice()
{
    if (!zoom_editor_)
        zoom_editor_ = new ZoomEditor(*this, picture_cache_, this);
    return *zoom_editor_;
}

void MainWindow::show_element_zoom()
{
    if (!element_zoom_)
        element_zoom_ = new ElementZoom(*this, picture_cache_, this);
    show_raised(*element_zoom_);
}

void MainWindow::new_map() { state_.fill_new_map(*bar_); }

void MainWindow::open_zoom_editor()
{
    if (!state_.map_is_filled()) {
        show_error_box(this, QStringLiteral("Map has not been filled in 100%"));
        return;
    }
    zoom_editor_for_choice();
    show_raised(*zoom_editor_);
}

FileDialog* MainWindow::file_dialog(FileDialogKind kind) const { return dialogs_[static_cast<std::size_t>(kind)]; }

void MainWindow::show_file_dialog(FileDialogKind kind)
{
    QPointer<FileDialog>& dialog = dialogs_[static_cast<std::size_t>(kind)];
    if (!dialog)
        dialog = new FileDialog(kind, state_, *bar_, start_folder_, this);
    show_raised(*dialog);
}

void MainWindow::exit_program() { close(); }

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
    xmouse_->setText(QString::number(x));
    ymouse_->setText(QString::number(y));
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
    bool answered = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Quality factor"),
                                                 QStringLiteral("Input the quality factor 1 or 2 or 3"),
                                                 QLineEdit::Normal, QString(), &answered);
    const std::optional<std::int16_t> q = answered ? quality_from_answer(answer) : std::nullopt;
    if (q && (*q < 1 || *q > 3))
        show_error_box(this, QStringLiteral("Wrong quality ratio"));
    // Every answer ends with the bar at rest; a factor out of range paints nothing.
    refresh(q.value_or(0));
}

void MainWindow::refresh(int q) { refresh(q, *bar_); }

void MainWindow::refresh(int q, ProgressSink& progress)
{
    if (q >= 1 && q <= 3) {
        progress.set_maximum(static_cast<float>(206500 / q));
        const TerrainMap& map = state_.terrain;
        const int columns = (TerrainMap::width - 1) / q + 1;
        std::int32_t b = 1;
        for (int y = 1; y <= TerrainMap::height; y += q) {
            // One report per row of samples: the values b, b + q, ... that the cells take in turn.
            progress.set_values(b, q, columns);
            b += q * columns;
            for (int x = 1; x <= TerrainMap::width; x += q) {
                const auto fx = static_cast<float>(x);
                const auto fy = static_cast<float>(y);
                canvas_->fill_box(fx, fy, fx, fy, map.cell(x, y).colour());
            }
        }
    }
    progress.set_maximum(205000.0f);
    progress.set_value(1.0f);
}

}  // namespace quarnel
