#include "ui/mapview/MapView.h"

#include "model/CellDescription.h"
#include "ui/mapview/CellReadout.h"
#include "ui/mapview/HeightToolBar.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/widgets/WindowSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

namespace quarnel {

namespace {

constexpr QSize kDefaultSize(960, 640);
// Room for the tool bar's first tools and a few hundred cells, whatever size was saved.
constexpr QSize kSmallestSize(480, 360);
constexpr QSize kChosenTileSize(32, 32);
const QString kGeometryKey = QStringLiteral("MapView/geometry");

}  // namespace

MapView::MapView(MapDocument& document, const TilePictureSet& pictures, PictureCache& cache, QWidget* parent)
    : QMainWindow(parent, Qt::Window), state_(document.state()), pictures_(pictures), cache_(cache),
      tiles_(pictures, cache)
{
    setObjectName(QStringLiteral("MapView"));
    setWindowTitle(QStringLiteral("Map view"));
    canvas_ = new MapCanvas(document, tiles_, this);
    setCentralWidget(canvas_);

    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("readout"));
    readout_->setTextFormat(Qt::PlainText);
    zoom_label_ = new QLabel(this);
    zoom_label_->setObjectName(QStringLiteral("zoom"));
    statusBar()->addPermanentWidget(readout_);
    statusBar()->addPermanentWidget(zoom_label_);

    build_tool_bar();

    connect(canvas_, &MapCanvas::pointer_over, this, [this](QPoint cell) {
        pointer_cell_ = cell;
        show_readout();
    });
    connect(canvas_, &MapCanvas::pointer_off_map, this, [this] {
        pointer_cell_.reset();
        show_readout();
    });
    connect(canvas_, &MapCanvas::picked, this, &MapView::show_pick);
    connect(canvas_, &MapCanvas::cell_double_clicked, this, &MapView::zoom_view_requested);
    connect(canvas_, &MapCanvas::zoom_changed, this, &MapView::show_zoom);
    // Tiles rewritten, replaced or deleted on disk show at the next paint.
    connect(&cache_, &PictureCache::changed, this, [this](const QStringList& files) {
        const std::vector<PictureRef> changed = tiles_.pictures_of(files);
        if (!changed.empty())
            canvas_->forget_tiles(changed);
        show_chosen_tile();
    });
    // A change under the still pointer shows at once.
    connect(&document, &MapDocument::cells_changed, this, [this](const QRect& cells) {
        if (pointer_cell_ && cells.contains(*pointer_cell_))
            show_readout();
    });

    restore_window_geometry(*this, SettingsFile::program(), kGeometryKey, kDefaultSize, kSmallestSize);
    show_chosen_tile();
    show_zoom();
}

QAction* MapView::add_action(const char* name, const QString& text, const QKeySequence& key, const QString& tip)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setToolTip(QStringLiteral("%1 (%2): %3").arg(text, key.toString(QKeySequence::NativeText), tip));
    addAction(action);
    return action;
}

void MapView::build_tool_bar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("mapTools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The same commands in menus, which show their keys.
    QMenu* tool_menu = menuBar()->addMenu(QStringLiteral("Tools"));
    tool_menu->setObjectName(QStringLiteral("mapToolsMenu"));
    QMenu* view_menu = menuBar()->addMenu(QStringLiteral("View"));
    view_menu->setObjectName(QStringLiteral("mapViewMenu"));

    addToolBarBreak();
    auto* height_bar = new HeightToolBar(*canvas_, this);
    addToolBar(height_bar);

    auto* tools = new QActionGroup(this);
    const std::span<const MapToolRow> rows = map_tool_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MapToolRow& row = rows[i];
        QAction* action
            = add_action(row.name, QString::fromLatin1(row.text), QKeySequence(row.key), QString::fromLatin1(row.tip));
        action->setCheckable(true);
        (row.height_tool ? height_bar : bar)->addAction(action);
        tool_menu->addAction(action);
        if (row.mode != nullptr) {
            const auto mode = row.mode;
            connect(action, &QAction::toggled, this, [this, mode](bool on) { canvas_->set_mode(mode, on); });
            continue;
        }
        action->setChecked(i == canvas_->tool());
        tools->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { canvas_->set_tool(i); });
    }

    height_bar->add_choices();

    bar->addSeparator();
    QAction* back = add_action("turnBack", QStringLiteral("Turn back"), QKeySequence(Qt::Key_Z),
                               QStringLiteral("the chosen direction a quarter back: N, W, S, E"));
    QAction* on = add_action("turnOn", QStringLiteral("Turn on"), QKeySequence(Qt::Key_X),
                             QStringLiteral("the chosen direction a quarter on: N, E, S, W"));
    bar->addAction(back);
    tool_menu->addSeparator();
    tool_menu->addActions({back, on});
    connect(back, &QAction::triggered, this, [this] { turn(-1); });
    chosen_tile_ = new QLabel(this);
    chosen_tile_->setObjectName(QStringLiteral("chosenTile"));
    chosen_tile_->setFixedSize(kChosenTileSize);
    chosen_tile_->setToolTip(QStringLiteral("The element and direction the tools lay, chosen in the main window"));
    bar->addWidget(chosen_tile_);
    chosen_text_ = new QLabel(this);
    chosen_text_->setObjectName(QStringLiteral("chosenElement"));
    bar->addWidget(chosen_text_);
    bar->addAction(on);
    connect(on, &QAction::triggered, this, [this] { turn(1); });

    bar->addSeparator();
    QAction* zoom_out = add_action("zoomOut", QStringLiteral("Zoom out"), QKeySequence(Qt::Key_Minus),
                                   QStringLiteral("about the pointer (or Ctrl+wheel)"));
    QAction* zoom_in = add_action("zoomIn", QStringLiteral("Zoom in"), QKeySequence(Qt::Key_Plus),
                                  QStringLiteral("about the pointer (or Ctrl+wheel)"));
    // + is shifted on most keyboards: = and the keypad's keys do as well.
    zoom_in->setShortcuts(
        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    zoom_out->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    QAction* fit = add_action("fitMap", QStringLiteral("Whole map"), QKeySequence(Qt::CTRL | Qt::Key_0),
                              QStringLiteral("the whole map in the window"));
    for (QAction* a : {zoom_out, zoom_in, fit}) {
        bar->addAction(a);
        view_menu->addAction(a);
    }
    connect(zoom_out, &QAction::triggered, this, [this] { canvas_->zoom_about_pointer(-1); });
    connect(zoom_in, &QAction::triggered, this, [this] { canvas_->zoom_about_pointer(1); });
    connect(fit, &QAction::triggered, canvas_, &MapCanvas::fit);

    bar->addSeparator();
    QAction* go_to_action = add_action("goToAction", QStringLiteral("Go to"), QKeySequence(Qt::CTRL | Qt::Key_G),
                                       QStringLiteral("centres the cell given as x, y"));
    bar->addAction(go_to_action);
    view_menu->addAction(go_to_action);
    go_to_box_ = new QLineEdit(this);
    go_to_box_->setObjectName(QStringLiteral("goTo"));
    go_to_box_->setPlaceholderText(QStringLiteral("x, y"));
    go_to_box_->setMaximumWidth(110);
    go_to_box_->setToolTip(go_to_action->toolTip());
    bar->addWidget(go_to_box_);
    connect(go_to_action, &QAction::triggered, this, [this] {
        go_to_box_->setFocus(Qt::ShortcutFocusReason);
        go_to_box_->selectAll();
    });
    connect(go_to_box_, &QLineEdit::returnPressed, this, [this] {
        go_to(go_to_box_->text());
        canvas_->setFocus(Qt::OtherFocusReason);
    });
}

void MapView::set_choice(ElementId element, Direction direction)
{
    choice_.element = element;
    choice_.direction = direction;
    canvas_->set_choice(choice_);
    show_chosen_tile();
}

void MapView::set_height(int height)
{
    choice_.height = height;
    canvas_->set_choice(choice_);
}

void MapView::set_corners(const QRect& corners) { canvas_->set_corners(corners); }

void MapView::set_zoom_view(const std::optional<QRect>& cells) { canvas_->set_zoom_view(cells); }

void MapView::go_to(const QString& text)
{
    static const QRegularExpression cell(QStringLiteral(R"(^\s*(\d{1,9})\s*(?:,\s*|\s+)(\d{1,9})\s*$)"));
    const QRegularExpressionMatch match = cell.match(text);
    const int x = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int y = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (x < 1 || x > TerrainMap::width || y < 1 || y > TerrainMap::height) {
        statusBar()->showMessage(
            QStringLiteral(
                "\"%1\" names no cell of the map: give x from 1 to 640 and y from 1 to 320, as in \"320, 160\"")
                .arg(text));
        return;
    }
    canvas_->centre_on(x, y);
    statusBar()->showMessage(QStringLiteral("x %1, y %2 in the middle").arg(x).arg(y), 3000);
}

void MapView::turn(int quarter_turns)
{
    const Direction d = choice_.direction >= 1 && choice_.direction <= 4 ? choice_.direction : 1;
    emit direction_chosen((d - 1 + quarter_turns + 4) % 4 + 1);
}

void MapView::show_chosen_tile()
{
    const bool valid = choice_.element >= 1 && choice_.element <= ElementCatalogue::element_count
                       && choice_.direction >= 1 && choice_.direction <= ElementCatalogue::direction_count;
    QPixmap tile;
    if (valid)
        tile = cache_.picture(
            pictures_.tile_file(state_.catalogue.entry(choice_.direction, choice_.element).picture.text()));
    chosen_tile_->setPixmap(tile.isNull()
                                ? placeholder_picture(kChosenTileSize)
                                : tile.scaled(kChosenTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    chosen_text_->setText(
        valid
            ? QStringLiteral(" %1 %2 ").arg(choice_.element).arg(QLatin1StringView(direction_letter(choice_.direction)))
            : QString());
}

void MapView::show_pick(const Pick& pick, QPoint cell)
{
    if (pick.element) {
        emit direction_chosen(pick.direction);
        emit element_picked(*pick.element);
        emit height_picked(pick.height);
        statusBar()->showMessage(QStringLiteral("Took element %1 %2 and height %3 from x %4, y %5")
                                     .arg(*pick.element)
                                     .arg(QLatin1StringView(direction_letter(pick.direction)))
                                     .arg(pick.height)
                                     .arg(cell.x())
                                     .arg(cell.y()));
        return;
    }
    emit height_picked(pick.height);
    statusBar()->showMessage(QStringLiteral("x %1, y %2 holds code %3, which names no element: took its height %4")
                                 .arg(cell.x())
                                 .arg(cell.y())
                                 .arg(state_.terrain.cell(cell.x(), cell.y()).code)
                                 .arg(pick.height));
}

void MapView::show_readout()
{
    readout_->setText(pointer_cell_ ? cell_readout(state_, pointer_cell_->x(), pointer_cell_->y()) : QString());
}

void MapView::show_zoom()
{
    const MapViewport::Scale s = canvas_->geometry_of_map().scale();
    zoom_label_->setText(s.cells > 1 ? QStringLiteral("1 pixel for %1 cells").arg(s.cells)
                                     : QStringLiteral("%1 pixels a cell").arg(s.pixels));
}

void MapView::save_settings() const { save_window_geometry(*this, SettingsFile::program(), kGeometryKey); }

void MapView::closeEvent(QCloseEvent* event)
{
    save_settings();
    QMainWindow::closeEvent(event);
}

}  // namespace quarnel
