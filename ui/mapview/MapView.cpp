/*
 * Puts together the map window: the canvas in the middle, tool bars, menus, docks, the reference
 * picture and the status bar's labels. A choice of element, direction or height made here is not
 * stored at once: the boxes, the palette, the turn keys and a pick emit signals, and set_choice
 * and set_height bring the accepted values back to the canvas and the controls, with the boxes'
 * signals held so that nothing circles. Edits to cells go through the document, whose signals
 * refresh the readout and the selection label. Shortcuts work from the program's other windows as
 * well, so an application-wide event filter gives text boxes their keys first.
 */
#include "ui/mapview/MapView.h"

#include "model/CellDescription.h"
#include "ui/mapview/CellClipboard.h"
#include "ui/mapview/CellReadout.h"
#include "ui/mapview/ElementPalette.h"
#include "ui/mapview/HeightToolBar.h"
#include "ui/mapview/MiniMap.h"
#include "ui/mapview/ReferencePictureDialog.h"
#include "ui/mapview/ReferencePictures.h"
#include "ui/widgets/EditorSession.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/widgets/WindowSettings.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <array>

namespace quarnel {

namespace {

constexpr QSize kDefaultSize(1240, 760);
// Room for the tool bar's first tools and a few hundred cells, whatever size was saved.
constexpr QSize kSmallestSize(480, 360);
// The choice bar's tile picture is scaled to this size, and the label is fixed to it, so the bar
// keeps its layout when a tile of another size, or the placeholder, is shown.
constexpr QSize kChosenTileSize(32, 32);
// The constructor restores under this key and save_settings writes under it; with another key the
// saved place and size would no longer be found.
const QString kGeometryKey = QStringLiteral("MapView/geometry");
// How long a note of what was done stays in the status bar.
constexpr int kNoteMs = 8000;

// The element box steps over the nine numbers that stand for another element, which the panel's
// box never holds.
class ElementBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // Walks one number at a time and counts only the numbers that may be chosen. If 7 and 8 stood
    // for other elements, one step up from 6 would land on 9, and two steps on 10.
    void stepBy(int steps) override
    {
        // The local value hides the method of the same name, hence this->. It holds the last
        // number known to be good while next runs ahead.
        int value = this->value();
        const int way = steps > 0 ? 1 : -1;
        // steps * way is the number of steps without its sign: -10 gives way -1 and n 10. For 0
        // steps the loop does not run, and the value is set to itself.
        for (int n = steps * way; n > 0; --n) {
            int next = value + way;
            // The range is tested before the catalogue, so laid_for is asked only about numbers
            // the box can hold.
            while (next >= minimum() && next <= maximum() && ElementCatalogue::laid_for(next) != next)
                next += way;
            if (next < minimum() || next > maximum())
                break;
            value = next;
        }
        // Set once after the walk, so a page of steps tells valueChanged one number and not each
        // one passed on the way.
        setValue(value);
    }
};

// Where a key belongs to the text typed, not to a command.
bool is_text_box(const QObject* object)
{
    // A line that is disabled or read-only takes no typing, so the commands keep their keys there.
    if (const auto* line = qobject_cast<const QLineEdit*>(object))
        return line->isEnabled() && !line->isReadOnly();
    // A spin box holds the focus on behalf of the line edit inside it, so the key events come to
    // the box itself and it has to be named here.
    return qobject_cast<const QAbstractSpinBox*>(object) != nullptr || qobject_cast<const QTextEdit*>(object) != nullptr
           || qobject_cast<const QPlainTextEdit*>(object) != nullptr;
}

// Words for the notes of replace_cells, where direction 0 means that all four directions were
// asked for.
QString direction_text(Direction direction)
{
    return direction == 0 ? QStringLiteral("in any direction")
                          : QStringLiteral("facing %1").arg(QLatin1StringView(direction_letter(direction)));
}

}  // namespace

MapView::MapView(EditorSession& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), document_(session.document()), state_(document_.state()),
      pictures_(session.pictures()), cache_(session.cache()), tiles_(pictures_, cache_)
{
    setObjectName(QStringLiteral("MapView"));
    setWindowTitle(QStringLiteral("Map view"));
    // Made before the bars, which connect to it and ask it which tool is chosen.
    canvas_ = new MapCanvas(document_, tiles_, this);
    setCentralWidget(canvas_);

    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("readout"));
    readout_->setTextFormat(Qt::PlainText);
    selection_label_ = new QLabel(this);
    selection_label_->setObjectName(QStringLiteral("selection"));
    zoom_label_ = new QLabel(this);
    zoom_label_->setObjectName(QStringLiteral("zoom"));
    statusBar()->addPermanentWidget(readout_);
    statusBar()->addPermanentWidget(selection_label_);
    statusBar()->addPermanentWidget(zoom_label_);

    // The order matters. The bars register the actions that build_menus looks up by name,
    // build_tool_bars makes the height bar placed below, build_menus makes the View menu that the
    // docks and the reference picture add to, and build_reference needs the mini-map from
    // build_docks.
    build_tool_bars();
    addToolBarBreak();
    build_choice_bar();
    addToolBarBreak();
    addToolBar(height_bar_);
    build_menus(session);
    build_docks(session);
    build_reference();

    // The cell is kept as well as shown, so that a change to the map can renew the readout without
    // the pointer moving.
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
    // The canvas may change the tool itself, so the bar follows it here. setChecked emits toggled
    // but not triggered, and only triggered calls set_tool, so the change does not come back to
    // the canvas. A mode's row has a null entry and is passed over.
    connect(canvas_, &MapCanvas::tool_changed, this, [this](std::size_t row) {
        if (row < tool_actions_.size() && tool_actions_[row] != nullptr)
            tool_actions_[row]->setChecked(true);
    });
    // Tiles rewritten, replaced or deleted on disk show at the next paint.
    connect(&cache_, &PictureCache::changed, this, [this](const QStringList& files) {
        // The files are turned into the tiles drawn from them, so the canvas drops just those and
        // keeps the rest. The chosen tile is looked up again in either case.
        const std::vector<PictureRef> changed = tiles_.pictures_of(files);
        if (!changed.empty())
            canvas_->forget_tiles(changed);
        show_chosen_tile();
    });
    // A change under the still pointer shows at once.
    connect(&document_, &MapDocument::cells_changed, this, [this](const QRect& cells) {
        if (pointer_cell_ && cells.contains(*pointer_cell_))
            show_readout();
    });
    connect(&document_, &MapDocument::selection_changed, this, &MapView::show_selection);
    // Keys typed into a text box of any window stay there (eventFilter).
    qApp->installEventFilter(this);

    restore_window_geometry(*this, SettingsFile::program(), kGeometryKey, kDefaultSize, kSmallestSize);
    // The labels otherwise change only on a signal, so they are filled once here for the state the
    // window opens with.
    show_chosen_tile();
    show_zoom();
    show_selection();
}

// Undoes the constructor's installEventFilter while everywhere_, which the filter reads, still
// exists.
MapView::~MapView() { qApp->removeEventFilter(this); }

// Makes an action and enters it in three places: on the window itself, so its keys work even if no
// bar or menu holds it; in everywhere_, which eventFilter searches; and in own_actions_, where
// build_menus finds it by name. The name must therefore be unique, since a second action of the
// same name would take the first one's place in the lookup.
QAction* MapView::add_action(const char* name, const QString& text, const QList<QKeySequence>& keys, const QString& tip)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // The tip names the first key only, so the order of keys matters to the reader. Go to with
    // Ctrl+G gives "Go to (Ctrl+G): centres the cell given as x, y"; an action without keys leaves
    // the brackets out.
    const QString key = keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
    action->setToolTip(key.isEmpty() ? QStringLiteral("%1: %2").arg(text, tip)
                                     : QStringLiteral("%1 (%2): %3").arg(text, key, tip));
    // From every window while this one is open: an action works only while a widget it belongs
    // to shows.
    action->setShortcutContext(Qt::ApplicationShortcut);
    everywhere_.push_back(action);
    addAction(action);
    own_actions_.insert(action->objectName(), action);
    return action;
}

// Makes one action for each row of map_tool_rows. The entries of tool_actions_ run parallel to the
// rows, which is what lets the tool_changed handler and paste use a row's number as an index.
void MapView::build_tool_bars()
{
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("mapTools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Made before the loop, because the rows of height tools put their actions in it. The
    // constructor gives it its place below the choice bar.
    height_bar_ = new HeightToolBar(this);
    connect(height_bar_, &HeightToolBar::chosen, canvas_, &MapCanvas::set_height_tools);

    auto* tools = new QActionGroup(this);
    const std::span<const MapToolRow> rows = map_tool_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MapToolRow& row = rows[i];
        QList<QKeySequence> keys;
        if (row.key != Qt::Key(0))
            keys << QKeySequence(row.key);
        QAction* action = add_action(row.name, QString::fromLatin1(row.text), keys, QString::fromLatin1(row.tip));
        action->setCheckable(true);
        (row.height_tool ? height_bar_ : bar)->addAction(action);
        // The entry is added before the test for a mode, so a row that leaves the loop early still
        // takes up its index, as null.
        tool_actions_.push_back(nullptr);
        if (row.mode != nullptr) {
            const auto mode = row.mode;
            // The pointer to the flag is captured by value, as the row reference ends with this
            // turn of the loop. A mode stays out of the action group, so it can be on together
            // with any tool.
            connect(action, &QAction::toggled, this, [this, mode](bool on) { canvas_->set_mode(mode, on); });
            continue;
        }
        tool_actions_.back() = action;
        action->setChecked(i == canvas_->tool());
        // The stamp is there to choose once something was pasted.
        action->setEnabled(!row.lays_stamp);
        // The group is exclusive: checking one tool unchecks the one before it.
        tools->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { canvas_->set_tool(i); });
    }

    height_bar_->add_choices();

    bar->addSeparator();
    QAction* back = add_action("turnBack", QStringLiteral("Turn back"), {QKeySequence(Qt::Key_Z)},
                               QStringLiteral("the chosen direction a quarter back: N, W, S, E (the stamp with it)"));
    QAction* on = add_action("turnOn", QStringLiteral("Turn on"), {QKeySequence(Qt::Key_X)},
                             QStringLiteral("the chosen direction a quarter on: N, E, S, W (the stamp with it)"));
    // Turn back, the tile with its text and Turn on are added in this order, so the tile stands
    // between the two buttons that turn it.
    bar->addAction(back);
    connect(back, &QAction::triggered, this, [this] { turn(-1); });
    chosen_tile_ = new QLabel(this);
    chosen_tile_->setObjectName(QStringLiteral("chosenTile"));
    chosen_tile_->setAccessibleName(QStringLiteral("Chosen tile"));
    chosen_tile_->setFixedSize(kChosenTileSize);
    chosen_tile_->setToolTip(QStringLiteral("The element and direction the tools lay"));
    bar->addWidget(chosen_tile_);
    chosen_text_ = new QLabel(this);
    chosen_text_->setObjectName(QStringLiteral("chosenElement"));
    bar->addWidget(chosen_text_);
    bar->addAction(on);
    connect(on, &QAction::triggered, this, [this] { turn(1); });
}

void MapView::build_choice_bar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Choice"));
    bar->setObjectName(QStringLiteral("mapChoice"));
    bar->setMovable(false);
    const auto label = [&](const QString& text) { bar->addWidget(new QLabel(text, bar)); };

    // What the tools lay, bound both ways to the panel's EID, direction options and height.
    label(QStringLiteral(" Element "));
    element_box_ = new ElementBox(bar);
    element_box_->setObjectName(QStringLiteral("elementBox"));
    // Screen readers call the boxes by the captions beside them.
    element_box_->setAccessibleName(QStringLiteral("Element"));
    element_box_->setRange(1, ElementCatalogue::element_count);
    element_box_->setKeyboardTracking(false);
    element_box_->setToolTip(QStringLiteral("The element the tools lay, as in the main window's \"Element's ID\"; the "
                                            "nine numbers that stand for another element choose that one"));
    bar->addWidget(element_box_);
    connect(element_box_, &QSpinBox::valueChanged, this, [this](int element) {
        const ElementId laid = ElementCatalogue::laid_for(element);
        if (laid != element) {
            note(QStringLiteral("Element %1 stands for element %2, which is laid in its place").arg(element).arg(laid));
            element_box_->setValue(laid);
            return;
        }
        emit element_picked(element);
    });
    direction_box_ = new QComboBox(bar);
    direction_box_->setObjectName(QStringLiteral("directionBox"));
    direction_box_->setAccessibleName(QStringLiteral("Direction"));
    direction_box_->addItems({QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("W")});
    direction_box_->setToolTip(QStringLiteral("The direction the tools lay the element in (Z and X turn it)"));
    bar->addWidget(direction_box_);
    // A combo box gives -1 when nothing is chosen, which is no direction. Otherwise indexes 0 to
    // 3, N to W, become directions 1 to 4.
    connect(direction_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit direction_chosen(index + 1);
    });
    label(QStringLiteral(" Height "));
    height_box_ = new QSpinBox(bar);
    height_box_->setObjectName(QStringLiteral("heightBox"));
    height_box_->setAccessibleName(QStringLiteral("Height"));
    height_box_->setRange(1, 255);
    height_box_->setKeyboardTracking(false);
    height_box_->setToolTip(QStringLiteral("The height the Height tool lays in both height bytes, 1 to 255, as in the "
                                           "main window's height (whose 0 is laid as 1)"));
    bar->addWidget(height_box_);
    connect(height_box_, &QSpinBox::valueChanged, this, &MapView::height_picked);

    bar->addSeparator();
    label(QStringLiteral(" Brush size "));
    brush_box_ = new QSpinBox(bar);
    brush_box_->setObjectName(QStringLiteral("brushSize"));
    brush_box_->setAccessibleName(QStringLiteral("Brush size"));
    brush_box_->setRange(1, ToolContext::largest_brush);
    brush_box_->setToolTip(QStringLiteral("The side of the brush's square, 1 to 16 cells ([ and ])"));
    bar->addWidget(brush_box_);
    // The one path by which a brush size set in this window reaches the canvas: the bracket keys
    // change the box too, so its range holds for them.
    connect(brush_box_, &QSpinBox::valueChanged, canvas_, &MapCanvas::set_brush_size);

    bar->addSeparator();
    // The keypad's minus arrives with its own modifier and so counts as a different key; both have
    // to be listed.
    QAction* zoom_out = add_action("zoomOut", QStringLiteral("Zoom out"),
                                   {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
                                   QStringLiteral("about the pointer (or Ctrl+wheel)"));
    // + is shifted on most keyboards: = and the keypad's keys do as well.
    QAction* zoom_in = add_action(
        "zoomIn", QStringLiteral("Zoom in"),
        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
        QStringLiteral("about the pointer (or Ctrl+wheel)"));
    QAction* fit = add_action("fitMap", QStringLiteral("Whole map"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
                              QStringLiteral("the whole map in the window"));
    for (QAction* a : {zoom_out, zoom_in, fit})
        bar->addAction(a);
    connect(zoom_out, &QAction::triggered, this, [this] { canvas_->zoom_about_pointer(-1); });
    connect(zoom_in, &QAction::triggered, this, [this] { canvas_->zoom_about_pointer(1); });
    connect(fit, &QAction::triggered, canvas_, &MapCanvas::fit);

    bar->addSeparator();
    QAction* go_to_action = add_action("goToAction", QStringLiteral("Go to"), {QKeySequence(Qt::CTRL | Qt::Key_G)},
                                       QStringLiteral("centres the cell given as x, y"));
    bar->addAction(go_to_action);
    go_to_box_ = new QLineEdit(bar);
    go_to_box_->setObjectName(QStringLiteral("goTo"));
    go_to_box_->setAccessibleName(QStringLiteral("Go to"));
    go_to_box_->setPlaceholderText(QStringLiteral("x, y"));
    go_to_box_->setMaximumWidth(110);
    go_to_box_->setToolTip(go_to_action->toolTip());
    bar->addWidget(go_to_box_);
    // The action's shortcut works in the whole application, so the box may be asked for while
    // another window is active. The old text is selected, so that typing replaces it.
    connect(go_to_action, &QAction::triggered, this, [this] {
        // From another window too: this one comes up with the box to type in.
        if (!isActiveWindow()) {
            raise();
            activateWindow();
        }
        go_to_box_->setFocus(Qt::ShortcutFocusReason);
        go_to_box_->selectAll();
    });
    // The focus returns to the canvas whether or not the text named a cell. While it stayed in the
    // box, the single-letter tool keys would be typed as text.
    connect(go_to_box_, &QLineEdit::returnPressed, this, [this] {
        go_to(go_to_box_->text());
        canvas_->setFocus(Qt::OtherFocusReason);
    });
}

void MapView::build_menus(EditorSession& session)
{
    // The main window's actions, which a view made on its own (in a test of the view alone) is
    // without.
    const SharedActions& shared = session.actions();
    // The menu gets the very action the other window uses, so its text, its check mark and whether
    // it is enabled agree in both without further work.
    const auto add_shared = [&](QMenu* to, std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (QAction* action = shared.find(QString::fromLatin1(name)))
                to->addAction(action);
    };
    const auto menu = [&](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Finds only what add_action has already registered; for another name the lookup gives null. A
    // name used below must belong to an action made earlier.
    const auto own = [this](const char* name) { return own_actions_.value(QString::fromLatin1(name)); };

    QMenu* file = menu("mapFileMenu", QStringLiteral("File"));
    add_shared(file, {"newmap", "open", "open_el", "Save_m", "save_el"});
    if (QMenu* recent = shared.recent_files()) {
        file->addSeparator();
        file->addMenu(recent);
    }
    file->addSeparator();
    add_shared(file, {"exportpicture"});

    QMenu* edit = menu("mapEditMenu", QStringLiteral("Edit"));
    add_shared(edit, {"undo", "redo"});
    edit->addSeparator();
    // Joins the three steps each of these commands needs: the action with its keys, the connection
    // to the method, and its place in the Edit menu.
    const auto edit_action = [&](const char* name, const QString& text, QList<QKeySequence> keys, const QString& tip,
                                 void (MapView::*command)()) {
        QAction* a = add_action(name, text, keys, tip);
        connect(a, &QAction::triggered, this, command);
        edit->addAction(a);
        return a;
    };
    edit_action("cut", QStringLiteral("Cut"), {QKeySequence(Qt::CTRL | Qt::Key_X)},
                QStringLiteral("copies the selected cells, then lays New map's sea on them"), &MapView::cut);
    edit_action("copy", QStringLiteral("Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
                QStringLiteral("the selected cells, their codes and heights, to the clipboard"), &MapView::copy);
    edit_action("paste", QStringLiteral("Paste"), {QKeySequence(Qt::CTRL | Qt::Key_V)},
                QStringLiteral("the copied cells as a stamp that each click lays"), &MapView::paste);
    edit_action("delete", QStringLiteral("Delete"), {QKeySequence(Qt::Key_Delete)},
                QStringLiteral("lays New map's sea on the selected cells, their heights kept"), &MapView::delete_cells);
    edit->addSeparator();
    QAction* all = add_action("selectAll", QStringLiteral("Select all"), {QKeySequence(Qt::CTRL | Qt::Key_A)},
                              QStringLiteral("every cell of the map"));
    connect(all, &QAction::triggered, &document_, &MapDocument::select_all);
    QAction* none
        = add_action("selectNone", QStringLiteral("Select none"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
                     QStringLiteral("no cell: the tools work everywhere again (or Escape)"));
    connect(none, &QAction::triggered, &document_, &MapDocument::select_none);
    edit->addActions({all, none});
    edit->addSeparator();
    edit_action("replace", QStringLiteral("Replace\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_H)},
                QStringLiteral("every cell of one element becomes another, in the selection or on the whole map"),
                &MapView::replace);
    edit->addSeparator();
    add_shared(edit, {"heightsfrompicture", "terrainfrompicture"});

    QMenu* view = view_menu_ = menu("mapViewMenu", QStringLiteral("View"));
    add_shared(view, {"grid", "heights", "relief", "unknowncodes"});
    view->addSeparator();
    for (const char* name : {"zoomIn", "zoomOut", "fitMap", "goToAction"})
        view->addAction(own(name));

    QMenu* tools = menu("mapToolsMenu", QStringLiteral("Tools"));
    // Modes and height tools are listed here too, in the table's order, although the bars keep the
    // height tools apart.
    for (const MapToolRow& row : map_tool_rows())
        tools->addAction(own(row.name));
    tools->addSeparator();
    tools->addActions({own("turnBack"), own("turnOn")});
    tools->addSeparator();
    QAction* smaller = add_action("brushSmaller", QStringLiteral("Smaller brush"), {QKeySequence(Qt::Key_BracketLeft)},
                                  QStringLiteral("the brush's square a cell smaller"));
    QAction* larger = add_action("brushLarger", QStringLiteral("Larger brush"), {QKeySequence(Qt::Key_BracketRight)},
                                 QStringLiteral("the brush's square a cell larger"));
    // The box clamps what it is given. At size 1 this asks for 0, the box stays at 1, and as its
    // value did not change no signal follows.
    connect(smaller, &QAction::triggered, this, [this] { brush_box_->setValue(brush_box_->value() - 1); });
    connect(larger, &QAction::triggered, this, [this] { brush_box_->setValue(brush_box_->value() + 1); });
    tools->addActions({smaller, larger});
}

// Links the mini-map both ways: the canvas tells it which cells are in view, and a point chosen on
// it centres the canvas. View_menu_ must exist, as the docks' toggles go there.
void MapView::build_docks(EditorSession& session)
{
    mini_map_ = new MiniMap(document_, this);
    auto* mini_dock = new QDockWidget(QStringLiteral("Mini-map"), this);
    mini_dock->setObjectName(QStringLiteral("miniMapDock"));
    mini_dock->setWidget(mini_map_);
    addDockWidget(Qt::RightDockWidgetArea, mini_dock);
    connect(canvas_, &MapCanvas::view_changed, this,
            [this] { mini_map_->set_view(canvas_->geometry_of_map().visible_cells()); });
    connect(mini_map_, &MiniMap::centre_requested, this, [this](QPointF point) { canvas_->centre_on(point); });

    palette_ = new ElementPalette(session.pictures(), session.cache(), this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(palette_);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The palette does not scroll sideways, so the area must be wide enough for the whole of it
    // beside the vertical scroll bar; otherwise its right edge could not be reached.
    scroll->setMinimumWidth(palette_->width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    auto* palette_dock = new QDockWidget(QStringLiteral("Palette"), this);
    palette_dock->setObjectName(QStringLiteral("paletteDock"));
    palette_dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, palette_dock);
    // Passed on as if the element box had been used; the palette's highlight follows when
    // set_choice is called.
    connect(palette_, &ElementPalette::element_chosen, this, &MapView::element_picked);

    view_menu_->addSeparator();
    // A dock the user has closed can be brought back through these entries.
    view_menu_->addActions({palette_dock->toggleViewAction(), mini_dock->toggleViewAction()});
}

// The canvas and the mini-map are given the address of the one picture that references_ keeps, not
// a copy, so that object must last as long as they draw from it. A changed signal then renews both
// views and the menu entry.
void MapView::build_reference()
{
    references_ = new ReferencePictures(document_, SettingsFile::program(), *this);
    canvas_->set_reference(&references_->picture());
    mini_map_->set_reference(&references_->picture());
    QAction* choose = add_action("referencePicture", QStringLiteral("Reference picture\u2026"), {},
                                 QStringLiteral("a picture under the cells to trace over, kept with the map file"));
    QAction* shown = add_action("referenceShown", QStringLiteral("Reference picture shown"), {QKeySequence(Qt::Key_P)},
                                QStringLiteral("shows the reference picture or puts it away"));
    shown->setCheckable(true);
    view_menu_->addSeparator();
    view_menu_->addActions({choose, shown});
    // Brings the menu entry into line with the picture: with none loaded it is disabled and
    // unchecked. The blocker keeps setChecked from emitting toggled, which would call set_shown in
    // answer to a change that came from the picture itself.
    const auto show_state = [this, shown] {
        const ReferencePicture& picture = references_->picture();
        shown->setEnabled(!picture.empty());
        const QSignalBlocker quiet(shown);
        shown->setChecked(!picture.empty() && picture.shown());
    };
    connect(references_, &ReferencePictures::changed, this, [this, show_state] {
        canvas_->reference_changed();
        mini_map_->update();
        show_state();
    });
    connect(references_, &ReferencePictures::told, this, &MapView::note);
    connect(shown, &QAction::toggled, references_, &ReferencePictures::set_shown);
    // The dialog opens on the present picture's cells and opacity, or on the request's own
    // defaults when there is none. Giving the dialog up returns nothing and leaves the picture as
    // it was.
    connect(choose, &QAction::triggered, this, [this] {
        const ReferencePicture& picture = references_->picture();
        ReferencePictureDialog::Request start;
        start.file = references_->file();
        if (!picture.empty()) {
            start.whole_map = picture.cells() == MapDocument::whole_map;
            start.cells = picture.cells();
            start.opacity = picture.opacity();
        }
        ReferencePictureDialog dialog(this);
        if (const std::optional<ReferencePictureDialog::Request> asked = dialog.ask(start))
            references_->choose(asked->file, asked->whole_map ? MapDocument::whole_map : asked->cells, asked->opacity);
    });
    // Sets the entry once for the state at the start, before a changed signal has come.
    show_state();
}

// Brings a choice into the window: the canvas, both boxes, the palette and the chosen tile. It
// uses the boxes and the palette, so it can be called only once those are built.
void MapView::set_choice(ElementId element, Direction direction)
{
    choice_.element = element;
    choice_.direction = direction;
    canvas_->set_choice(choice_);
    {
        // Without the blockers, setting the boxes would emit element_picked and direction_chosen
        // and announce the same choice again.
        const QSignalBlocker quiet_element(element_box_);
        const QSignalBlocker quiet_direction(direction_box_);
        element_box_->setValue(element);
        // The box has only four entries, so a direction outside 1 to 4 shows as N, while choice_
        // and the canvas keep the number given.
        direction_box_->setCurrentIndex(direction >= 1 && direction <= 4 ? direction - 1 : 0);
    }
    palette_->highlight(element);
    show_chosen_tile();
}

// The canvas gets the height as it is given, 0 included. The box begins at 1, so a height of 0
// shows there as 1, and its signal is held so that this 1 is not sent out as a new height.
void MapView::set_height(int height)
{
    choice_.height = height;
    canvas_->set_choice(choice_);
    const QSignalBlocker quiet(height_box_);
    height_box_->setValue(std::max(1, height));
}

void MapView::set_corners(const QRect& corners) { canvas_->set_corners(corners); }

void MapView::set_zoom_view(const std::optional<QRect>& cells) { canvas_->set_zoom_view(cells); }

// Centres the cell that the text names. "320,160", "320 , 160" and "320 160" are all taken.
void MapView::go_to(const QString& text)
{
    // At most nine digits a number, so that toInt cannot overflow: 999999999 still fits in an int.
    static const QRegularExpression cell(QStringLiteral(R"(^\s*(\d{1,9})\s*(?:,\s*|\s+)(\d{1,9})\s*$)"));
    const QRegularExpressionMatch match = cell.match(text);
    // Text that does not match gives 0, which is below the map's first cell, so one test and one
    // message serve both for bad text and for a cell beyond the map.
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

void MapView::note(const QString& text) { statusBar()->showMessage(text, kNoteMs); }

// The guard at the head of copy, cut and delete_cells. With no selection it leaves a note that
// begins with the command's name, and the caller does nothing.
bool MapView::cells_selected(const QString& command)
{
    if (!document_.selection().empty())
        return true;
    note(QStringLiteral("%1: no cells are selected; select some with S, W or Ctrl+A").arg(command));
    return false;
}

// The clip holds the selected cells for pasting, and the picture drawn from the same selection
// goes to the clipboard with it.
void MapView::copy()
{
    if (!cells_selected(QStringLiteral("Copy")))
        return;
    const CellSelection& selection = document_.selection();
    const CellClip clip = CellClip::copy(state_, selection);
    put_on_clipboard(clip, clip_picture(state_, selection, tiles_, MapCanvas::tiles_from));
    note(QStringLiteral("Copied %1 cells (%2 x %3)").arg(clip.count()).arg(clip.width()).arg(clip.height()));
}

void MapView::cut()
{
    if (!cells_selected(QStringLiteral("Cut")))
        return;
    // The copy has to come first, since lay_sea overwrites the codes it reads. Its note is
    // replaced by the one below.
    copy();
    const std::size_t count = document_.selection().count();
    document_.lay_sea(QStringLiteral("Cut"), document_.selection().cells());
    note(QStringLiteral("Cut %1 cells: New map's sea lies in their place").arg(count));
}

void MapView::delete_cells()
{
    if (!cells_selected(QStringLiteral("Delete")))
        return;
    document_.lay_sea(QStringLiteral("Delete"), document_.selection().cells());
    note(QStringLiteral("New map's sea laid on the %1 selected cells, their heights kept")
             .arg(document_.selection().count()));
}

// Lays nothing on the map itself: it hands the clip to the canvas as the stamp, and the clicks
// that follow lay it.
void MapView::paste()
{
    std::optional<CellClip> clip = clip_on_clipboard();
    if (!clip) {
        note(QStringLiteral("Paste: the clipboard holds no cells; copy some with Ctrl+C"));
        return;
    }
    // Built before the clip is moved into the canvas, because the count can no longer be relied on
    // afterwards.
    const QString text = QStringLiteral("A stamp of %1 cells: each click lays it, Z and X turn it, Escape puts it away")
                             .arg(clip->count());
    canvas_->start_stamp(std::move(*clip));
    // The stamp tool starts out disabled. From the first paste on it can be chosen again from the
    // bar, as nothing in this class disables it later.
    for (std::size_t i = 0; i < tool_actions_.size(); ++i)
        if (map_tool_rows()[i].lays_stamp)
            tool_actions_[i]->setEnabled(true);
    note(text);
}

// The dialog opens with the last request, so the element looked for carries over. The element to
// lay comes from the present choice instead, with 1 for a number out of range, and the scope
// follows whether cells are selected now.
void MapView::replace()
{
    ReplaceDialog dialog(this);
    ReplaceDialog::Request start = replace_request_;
    start.to = choice_.element >= 1 && choice_.element <= ElementCatalogue::element_count ? choice_.element : 1;
    start.to_direction = choice_.direction >= 1 && choice_.direction <= 4 ? choice_.direction : 1;
    const bool selected = !document_.selection().empty();
    start.in_selection = selected;
    const std::optional<ReplaceDialog::Request> asked = dialog.ask(start, selected);
    if (!asked)
        return;
    replace_request_ = *asked;
    replace_cells(*asked);
}

// Does the replacing without a dialog and returns how many cells changed. It notes the outcome,
// also when no cell matched.
std::size_t MapView::replace_cells(const ReplaceDialog::Request& r)
{
    // Cells are told apart by their codes, as the game reads them: an element's codes in the
    // direction asked for, or in all four.
    std::array<bool, 256> codes{};
    // Marks the codes to look for. With from_direction 2 only the entry for direction 2 is marked;
    // with 0 all four are, and directions that share a code mark it just once.
    for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d)
        if (r.from_direction == 0 || r.from_direction == d)
            codes[state_.catalogue.entry(d, r.from).code] = true;
    const ElementId to = ElementCatalogue::laid_for(r.to);
    // Without a paint for this element and direction nothing is changed and no note is left; the
    // caller sees only the 0.
    const std::optional<CellPaint> paint = CellPaint::element(state_.catalogue, to, r.to_direction);
    if (!paint)
        return 0;
    const CellSet cells = r.in_selection ? document_.selection().cells() : CellSet::rectangle(MapDocument::whole_map);
    const std::size_t count = document_.replace(QStringLiteral("Replace"), cells, codes, *paint);
    const QString where = r.in_selection ? QStringLiteral("in the selection") : QStringLiteral("on the whole map");
    const QString what = QStringLiteral("element %1 %2").arg(r.from).arg(direction_text(r.from_direction));
    if (count == 0)
        note(QStringLiteral("No cell of %1 %2 to replace").arg(what, where));
    else
        note(QStringLiteral("Replaced %1 cells of %2 %3 with element %4 %5")
                 .arg(count)
                 .arg(what, where)
                 .arg(to)
                 .arg(direction_text(r.to_direction)));
    return count;
}

// A chosen stamp takes the turn itself and the chosen direction stays as it is. Otherwise the new
// direction is only announced, and choice_ changes when set_choice is called.
void MapView::turn(int quarter_turns)
{
    if (canvas_->stamp_chosen()) {
        canvas_->turn_stamp(quarter_turns);
        return;
    }
    const Direction d = choice_.direction >= 1 && choice_.direction <= 4 ? choice_.direction : 1;
    // Counts from 0 for the remainder, then back to 1 to 4. The 4 added keeps the sum from going
    // below zero, where % would give a negative result: from N, (1 - 1 - 1 + 4) % 4 + 1 = 4, W;
    // from W onward, (4 - 1 + 1 + 4) % 4 + 1 = 1, N.
    emit direction_chosen((d - 1 + quarter_turns + 4) % 4 + 1);
}

void MapView::show_chosen_tile()
{
    // The catalogue is asked only for a valid pair. An invalid choice leaves the pixmap null, as a
    // tile without a picture does, and both end as the placeholder; the text is blank for an
    // invalid choice alone.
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

// Takes over what the picker found by announcing it, as the boxes do. A cell whose code names no
// element still gives its height, while the element and direction chosen before are kept.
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
    // Two decimals with the idle zeros cut off: 1.50 becomes 1.5 and 2.00 becomes 2. The zeros
    // must stand at the end, so the one in 10.00 before the point stays.
    const auto number
        = [](double v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); };
    // A scale is a ratio of pixels to cells. Whole ratios are shown as they are; the others are
    // worked out so that the number shown is above 1, so 3 pixels for 2 cells reads 1.5 pixels a
    // cell, and 2 pixels for 3 cells reads 1 pixel for 1.5 cells.
    if (s.cells == 1)
        zoom_label_->setText(QStringLiteral("%1 pixels a cell").arg(s.pixels));
    else if (s.pixels == 1)
        zoom_label_->setText(QStringLiteral("1 pixel for %1 cells").arg(s.cells));
    else if (s.pixels > s.cells)
        zoom_label_->setText(QStringLiteral("%1 pixels a cell").arg(number(s.pixels_per_cell())));
    else
        zoom_label_->setText(QStringLiteral("1 pixel for %1 cells").arg(number(1.0 / s.pixels_per_cell())));
}

// The size is that of the rectangle around the selection, which may hold more cells than are
// selected: three cells in an L read "3 cells selected (2 x 2)".
void MapView::show_selection()
{
    const CellSelection& selection = document_.selection();
    const QRect r = selection.bounds();
    selection_label_->setText(
        selection.empty()
            ? QString()
            : QStringLiteral("%1 cells selected (%2 x %3)").arg(selection.count()).arg(r.width()).arg(r.height()));
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    // From whatever in this window has the keys and leaves Escape alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        canvas_->escape();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MapView::eventFilter(QObject* watched, QEvent* event)
{
    // This window's keys work from every window while it is open, but a key typed into a text box
    // is the text's: told to the shortcuts as the box's own.
    if (event->type() == QEvent::ShortcutOverride && isVisible() && is_text_box(watched)) {
        // The key is compared together with its modifiers, so in a text box Ctrl+C copies text and
        // a plain Z is typed, while a key that no action here uses goes on as usual.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : everywhere_)
            if (action->shortcuts().contains(pressed)) {
                // An accepted ShortcutOverride makes Qt send the key to the box as an ordinary
                // press and start no shortcut. Returning true ends the handling of this event
                // only; the press itself still arrives.
                key->accept();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MapView::save_settings() const { save_window_geometry(*this, SettingsFile::program(), kGeometryKey); }

// The place and size are saved on the way out, before the base class handles the close.
void MapView::closeEvent(QCloseEvent* event)
{
    save_settings();
    QMainWindow::closeEvent(event);
}

}  // namespace quarnel
