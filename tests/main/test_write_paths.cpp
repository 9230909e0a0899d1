// Every way the user changes the map or the heights, through the real windows (the map view's
// paste, cut, delete, replace, terrain from a picture and its tools kept to a selection among them): the one notice of
// the document that each gives, for exactly the cells it changed, and what the overview, the
// zoomed editor, the map view and the status line show afterwards; the saved flags each leaves,
// and the status line's marks with them.

#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "model/TilePictureSet.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MapViewSession.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/TerrainFromPictureDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The element and direction the fixture lays on cell (x, y): neighbouring cells differ.
ElementId element_at(int x, int y) { return 1 + (3 * x + 7 * y) % 68; }
Direction direction_at(int x, int y) { return 1 + (x + y) % 4; }

// The main window in a folder of its own, which its file dialogs start in, after "New map", over
// a map and heights in which neighbouring cells differ; the zoomed editor and the map view open,
// the map view at 16 pixels a cell round cell (100, 50).
class Editor {
public:
    Editor()
    {
        window = started_window_in(dir.path());
        action("newmap").trigger();
        EditorState& s = state();
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                s.apply_element_to_cell(x, y, direction_at(x, y), element_at(x, y));
                s.elevation.first(x, y) = static_cast<std::uint8_t>(x * 3 + y);
                s.elevation.second(x, y) = static_cast<std::uint8_t>(x + y * 5);
            }
        write_file(dir.filePath("other.tm"), random_bytes(31, map_file_size));
        write_file(dir.filePath("other.hm"), random_bytes(32, 409600));
        write_file(dir.filePath("short.tm"), random_bytes(33, 100));
        QImage grey(64, 32, QImage::Format_Grayscale8);
        grey.fill(90);
        grey.save(dir.filePath("grey.png"), "PNG");
        QImage sea(64, 32, QImage::Format_RGB32);
        sea.fill(qRgb(0, 0, 0xC0));
        sea.save(dir.filePath("sea.png"), "PNG");

        action("mapzoom").trigger();
        set_bar(zoom_editor(), "HScroll2", 100);
        set_bar(zoom_editor(), "VScroll1", 50);
        action("mapview").trigger();
        MapView& view = *window->map_view();
        view.resize(900, 600);
        QCoreApplication::processEvents();
        MapCanvas& canvas = view.canvas();
        canvas.fit();
        while (canvas.geometry_of_map().scale().pixels_per_cell() < 16)
            canvas.zoom_by(1, QPointF(0, 0));
        canvas.centre_on(100, 50);
    }

    EditorState& state() { return window->state(); }
    RectanglePanel& panel() { return window->panel(); }
    ZoomEditor& zoom_editor() { return *window->zoom_editor(); }
    QAction& action(const char* name) { return child<QAction>(*window, name); }
    void set_bar(QWidget& parent, const char* name, int value) { child<QScrollBar>(parent, name).setValue(value); }

    // The panel's element, direction and height, as the palette, an option and the bar give them.
    void choose(ElementId element, Direction direction, int height)
    {
        panel().set_element(element);
        const char* options[] = {"Option1", "Option2", "Option3", "Option4"};
        child<QRadioButton>(panel(), options[direction - 1]).click();
        set_bar(panel(), "HScroll1", height);
    }

    // The panel's corners (x1, y1) and (x2, y2), as its bars set them.
    void set_corners(int x1, int y1, int x2, int y2)
    {
        set_bar(panel(), "VScroll1", x1);
        set_bar(panel(), "VScroll2", x2);
        set_bar(panel(), "VScroll3", y1);
        set_bar(panel(), "VScroll4", y2);
    }
    // Apply element or Apply height of the panel over those corners.
    void panel_apply(const char* button, int x1, int y1, int x2, int y2)
    {
        set_corners(x1, y1, x2, y2);
        click(child<QPushButton>(panel(), button));
    }

    // The zoomed editor's view centred on (100, 50), its cell (100 + dx, 50 + dy) selected, then
    // its button; the column box of the cell first holds `column` when that is given.
    void zoom_apply(const char* button, int dx, int dy, const QString& column = {})
    {
        ZoomEditor& editor = zoom_editor();
        set_bar(editor, "HScroll2", 100);
        set_bar(editor, "VScroll1", 50);
        if (!column.isEmpty())
            child<QLineEdit>(editor, qPrintable(QStringLiteral("Text1_%1").arg(2 + dx))).setText(column);
        click(child<QWidget>(editor, qPrintable(QStringLiteral("Picture1_%1").arg(12 + dx + 5 * dy))));
        click(child<QPushButton>(editor, button));
    }

    // A map view tool chosen, the Height mode on for `heights`.
    void choose_tool(const char* name, bool heights)
    {
        MapView& view = *window->map_view();
        child<QAction>(view, name).trigger();
        QAction& height_mode = child<QAction>(view, "heightTool");
        if (height_mode.isChecked() != heights)
            height_mode.trigger();
    }
    // A gesture of the chosen tool: pressed on the first cell, moved over the others, let go on
    // the last.
    void gesture(std::initializer_list<QPoint> cells)
    {
        MapView& view = *window->map_view();
        QWidget& surface = *view.canvas().viewport();
        const auto at = [&](QPoint cell) {
            return view.canvas().geometry_of_map().view_position(QPointF(cell.x() + 0.5, cell.y() + 0.5));
        };
        const QPoint first = *cells.begin(), last = *(cells.end() - 1);
        send_mouse(surface, QEvent::MouseButtonPress, at(first), Qt::LeftButton, Qt::LeftButton);
        for (const QPoint& cell : cells)
            send_mouse(surface, QEvent::MouseMove, at(cell), Qt::NoButton, Qt::LeftButton);
        send_mouse(surface, QEvent::MouseButtonRelease, at(last), Qt::LeftButton, Qt::NoButton);
    }
    void tool(const char* name, bool heights, std::initializer_list<QPoint> cells)
    {
        choose_tool(name, heights);
        gesture(cells);
    }

    // A command of the map view, by its action.
    void view_action(const char* name) { child<QAction>(*window->map_view(), name).trigger(); }
    // The map view's selection, as its tools make it.
    void select(const QRect& cells, CellSelection::Combine how = CellSelection::Combine::Replace)
    {
        window->document().select(cells, how);
    }
    // The cells of `cells` copied and pasted: the stamp is the map view's tool.
    void copy_to_stamp(const QRect& cells)
    {
        select(cells);
        view_action("copy");
        view_action("selectNone");
        view_action("paste");
    }

    void file_dialog(const char* item, const char* dialog, const QString& file = {}, const QString& typed = {})
    {
        use_file_dialog(*window, item, dialog, file, "Text1", typed);
    }

    // "Terrain from picture…" on a picture of the sea's colour, OK in its dialog: element 68
    // facing N on every cell.
    void terrain_from_sea()
    {
        FileAnswer file(dir.filePath("sea.png"));
        ModalWatch<TerrainFromPictureDialog> ok([](TerrainFromPictureDialog& dialog) {
            child<QDialogButtonBox>(dialog, "buttons").button(QDialogButtonBox::Ok)->click();
        });
        action("terrainfrompicture").trigger();
    }

    QLabel& status_label(const char* name) { return child<QLabel>(window->status_line(), name); }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
};

using Operation = std::function<void(Editor&)>;

// What a change did to the map, from the grids before and after it: the smallest rectangle round
// the cells that differ, and which of their values differ anywhere.
struct Difference {
    QRect cells;
    ChangedParts parts;
};
Difference difference(const EditorState& before, const EditorState& after)
{
    Difference d;
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x) {
            const TerrainCell& b = before.terrain.cell(x, y);
            const TerrainCell& a = after.terrain.cell(x, y);
            const bool terrain = a.code != b.code || a.picture != b.picture || a.colour_ref != b.colour_ref;
            const bool first = after.elevation.first(x, y) != before.elevation.first(x, y);
            const bool second = after.elevation.second(x, y) != before.elevation.second(x, y);
            if (terrain || first || second)
                d.cells |= QRect(x, y, 1, 1);
            d.parts.terrain = d.parts.terrain || terrain;
            d.parts.first_heights = d.parts.first_heights || first;
            d.parts.second_heights = d.parts.second_heights || second;
        }
    return d;
}

// What the overview shows after a change of `changed` (the pixels those cells cover, as the
// canvas's rule gives them, and nothing beyond them): the box in the laid element's colour, or
// those pixels as painting every cell in turn leaves them.
QImage overview_after(const QImage& before, const EditorState& after, const QRect& changed, bool laid)
{
    if (changed.isEmpty())
        return before;
    const QRect box = box_pixels(changed.left(), changed.top(), changed.right(), changed.bottom());
    const QImage refreshed = paint_cells_in_turn(before, after.terrain, 1);
    QImage expected = before;
    const QRgb element = overview_rgb(after.terrain.cell(changed.left(), changed.top()).colour());
    for (int py = box.top(); py <= box.bottom(); ++py)
        for (int px = box.left(); px <= box.right(); ++px)
            expected.setPixel(px, py, laid ? element : refreshed.pixel(px, py));
    return expected;
}

// The end of both readouts: the cell's code, then its heights (the map view's with its picture
// between them).
QString code_and_heights(const EditorState& s, QPoint cell, bool with_picture)
{
    const TerrainCell& c = s.terrain.cell(cell.x(), cell.y());
    const std::string_view picture = c.picture.text();
    const QString shown_picture
        = with_picture ? QStringLiteral(", picture %1")
                             .arg(picture.empty() ? QStringLiteral("none")
                                                  : QString::fromLatin1(picture.data(), qsizetype(picture.size())))
                       : QString();
    return QStringLiteral("code %1%2, heights %3 and %4")
        .arg(int{c.code})
        .arg(shown_picture)
        .arg(int{s.elevation.first(cell.x(), cell.y())})
        .arg(int{s.elevation.second(cell.x(), cell.y())});
}

// The regions a widget was painted in.
class PaintLog final : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

Q_DECLARE_METATYPE(Operation)

class TestWritePaths : public QObject {
    Q_OBJECT

private slots:
    void every_write_path_tells_each_view_once_data();
    void every_write_path_tells_each_view_once();
    void saved_flags_after_each_write_path_data();
    void saved_flags_after_each_write_path();
    void files_read_are_saved_until_their_last_cell_changes();
};

void TestWritePaths::every_write_path_tells_each_view_once_data()
{
    QTest::addColumn<Operation>("prepare");
    QTest::addColumn<Operation>("operation");
    // A cell the change is to change, under the pointer over the overview and over the map view.
    QTest::addColumn<QPoint>("probe");
    // Whether the notice says that one element was laid over its cells.
    QTest::addColumn<bool>("laid");
    const Operation nothing = [](Editor&) {};
    const auto row = [&](const char* name, const Operation& prepare, const Operation& operation, QPoint probe,
                         bool laid = false) { QTest::newRow(name) << prepare << operation << probe << laid; };

    // What the windows show of the choice and the corners is set before the change, so that a
    // repaint of the map view comes from the change alone.
    const Operation panel_element = [](Editor& e) {
        e.choose(39, 2, 7);
        e.panel_apply("apply", 99, 49, 103, 53);
    };
    row(
        "panel Apply element",
        [](Editor& e) {
            e.choose(39, 2, 7);
            e.set_corners(99, 49, 103, 53);
        },
        [](Editor& e) { click(child<QPushButton>(e.panel(), "apply")); }, {101, 51}, true);
    row(
        "panel Apply height",
        [](Editor& e) {
            e.choose(1, 1, 200);
            e.set_corners(99, 49, 103, 53);
        },
        [](Editor& e) { click(child<QPushButton>(e.panel(), "applyhill")); }, {101, 51});
    row(
        "zoomed Apply element", nothing,
        [](Editor& e) {
            e.set_bar(e.zoom_editor(), "VScroll2", 17);
            click(child<QRadioButton>(e.zoom_editor(), "Option3"));
            e.zoom_apply("app", 1, 1);
        },
        {101, 51}, true);
    row("zoomed Apply height", nothing,
        [](Editor& e) {
            e.set_bar(e.zoom_editor(), "HScroll1", 99);
            e.zoom_apply("aphill", 1, 1);
        },
        {101, 51});

    const auto forest_with = [](const char* tool, bool heights) {
        return [=](Editor& e) {
            e.choose(39, 2, 77);
            e.choose_tool(tool, heights);
        };
    };
    row("brush", forest_with("brush", false), [](Editor& e) { e.gesture({{101, 51}}); }, {101, 51});
    row("height brush", forest_with("brush", true), [](Editor& e) { e.gesture({{101, 51}}); }, {101, 51});
    row("rectangle", forest_with("rectangle", false),
        [](Editor& e) {
            e.gesture({{98, 48}, {100, 49}, {101, 51}});
        },
        {101, 51});
    row("height rectangle", forest_with("rectangle", true),
        [](Editor& e) {
            e.gesture({{103, 53}, {101, 51}});
        },
        {101, 51});
    // A patch of element 45 facing N, whose code no other entry has.
    row(
        "fill",
        [=](Editor& e) {
            e.state().apply_element_to_rectangle(99, 49, 103, 53, 1, 45);
            forest_with("fill", false)(e);
        },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});

    // The map view's commands: the stamp laid with its middle cell at the click, the cells cut,
    // deleted or replaced, and the tools kept to a selection.
    row(
        "paste", [](Editor& e) { e.copy_to_stamp(QRect(90, 45, 5, 3)); },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});
    row(
        "paste turned once",
        [](Editor& e) {
            e.copy_to_stamp(QRect(90, 45, 5, 3));
            e.view_action("turnOn");
        },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});
    row(
        "cut", [](Editor& e) { e.select(QRect(99, 49, 5, 5)); }, [](Editor& e) { e.view_action("cut"); }, {101, 51});
    row(
        "delete",
        [](Editor& e) {
            e.select(QRect(99, 49, 5, 5));
            e.select(QRect(110, 40, 1, 1), CellSelection::Combine::Add);
        },
        [](Editor& e) { e.view_action("delete"); }, {101, 51});
    row("replace on the whole map", nothing,
        [](Editor& e) {
            ReplaceAnswer answer(element_at(101, 51), 0, 39, 2, false);
            e.view_action("replace");
        },
        {101, 51});
    row(
        "replace in the selection, one direction", [](Editor& e) { e.select(QRect(95, 45, 10, 10)); },
        [](Editor& e) {
            ReplaceAnswer answer(element_at(101, 51), direction_at(101, 51), 45, 3, true);
            e.view_action("replace");
        },
        {101, 51});
    row(
        "fill within the selection",
        [=](Editor& e) {
            e.state().apply_element_to_rectangle(95, 45, 107, 57, 1, 45);
            e.select(QRect(99, 49, 5, 5));
            forest_with("fill", false)(e);
        },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});
    row(
        "brush of three cells within the selection, a click",
        [=](Editor& e) {
            e.select(QRect(100, 50, 2, 5));
            forest_with("brush", false)(e);
            e.view_action("brushLarger");
            e.view_action("brushLarger");
        },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});

    // The height tools, each stroke told once a dab: here strokes of one dab, or a ramp laid when
    // let go. Each sets off heights that its change shows on: a spike to smooth, a far end to ramp.
    const auto height_tool = [](const char* tool, QPoint cell = {}, int height = 0) {
        return [=](Editor& e) {
            if (!cell.isNull())
                e.state().set_cell_height(cell.x(), cell.y(), static_cast<std::uint8_t>(height));
            e.choose_tool(tool, false);
        };
    };
    row("raise", height_tool("raise"), [](Editor& e) { e.gesture({{101, 51}}); }, {101, 51});
    row("lower", height_tool("lower"), [](Editor& e) { e.gesture({{101, 51}}); }, {101, 51});
    row("smooth", height_tool("smooth", {101, 51}, 0), [](Editor& e) { e.gesture({{101, 51}}); }, {101, 51});
    row("level", height_tool("level"), [](Editor& e) { e.gesture({{101, 51}, {102, 51}}); }, {102, 51});
    row("ramp", height_tool("ramp", {105, 51}, 0),
        [](Editor& e) {
            e.gesture({{101, 51}, {102, 51}, {103, 51}, {104, 51}, {105, 51}});
        },
        {105, 51});
    row(
        "smooth of three cells within the selection",
        [=](Editor& e) {
            e.select(QRect(100, 50, 2, 2));
            height_tool("smooth", {101, 51}, 0)(e);
            e.view_action("brushLarger");
            e.view_action("brushLarger");
        },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        {101, 51});

    row("New map", nothing, [](Editor& e) { e.action("newmap").trigger(); }, {101, 51});
    row("Open map", nothing, [](Editor& e) { e.file_dialog("open", "dialog", QStringLiteral("other.tm")); }, {101, 51});
    row("Open elevation", nothing, [](Editor& e) { e.file_dialog("open_el", "Dialog2", QStringLiteral("other.hm")); },
        {101, 51});
    row("Heights from picture", nothing,
        [](Editor& e) {
            FileAnswer file(e.dir.filePath("grey.png"));
            e.action("heightsfrompicture").trigger();
        },
        {101, 51});
    // Sea facing N already everywhere but round (101, 51): those cells alone change.
    row(
        "Terrain from picture",
        [](Editor& e) {
            e.state().apply_element_to_rectangle(1, 1, 640, 320, 1, 68);
            for (int y = 49; y <= 53; ++y)
                for (int x = 98; x <= 104; ++x)
                    e.state().apply_element_to_cell(x, y, direction_at(x, y), element_at(x, y));
        },
        [](Editor& e) { e.terrain_from_sea(); }, {101, 51});
    row(
        "Terrain from picture, within a selection", [](Editor& e) { e.select(QRect(99, 49, 5, 5)); },
        [](Editor& e) { e.terrain_from_sea(); }, {101, 51});
    row("undo", panel_element, [](Editor& e) { e.action("undo").trigger(); }, {101, 51});
    row(
        "redo",
        [=](Editor& e) {
            panel_element(e);
            e.action("undo").trigger();
        },
        [](Editor& e) { e.action("redo").trigger(); }, {101, 51});
}

void TestWritePaths::every_write_path_tells_each_view_once()
{
    QFETCH(Operation, prepare);
    QFETCH(Operation, operation);
    QFETCH(QPoint, probe);
    QFETCH(bool, laid);
    Editor e;
    prepare(e);
    MapView& view = *e.window->map_view();
    QWidget& surface = *view.canvas().viewport();
    const auto view_point = [&](QPoint cell) {
        return view.canvas().geometry_of_map().view_position(QPointF(cell.x() + 0.5, cell.y() + 0.5));
    };
    send_mouse(e.window->overview(), QEvent::MouseMove,
               widget_point(static_cast<float>(probe.x()) + 0.5f, static_cast<float>(probe.y()) + 0.5f), Qt::NoButton,
               Qt::NoButton);
    send_mouse(surface, QEvent::MouseMove, view_point(probe), Qt::NoButton, Qt::NoButton);
    e.window->refresh(1);
    QCoreApplication::processEvents();
    const QImage overview_before = e.window->overview().image().copy();
    const EditorState before = e.state();

    struct Notice {
        QRect cells;
        ChangedParts parts;
    };
    std::vector<Notice> notices;
    const QMetaObject::Connection heard = QObject::connect(&e.window->document(), &MapDocument::cells_changed,
                                                           [&](const QRect& cells, ChangedParts parts) {
                                                               notices.push_back({cells, parts});
                                                           });
    PaintLog log;
    surface.installEventFilter(&log);
    operation(e);
    QCoreApplication::processEvents();
    surface.removeEventFilter(&log);
    QObject::disconnect(heard);

    // One notice, for exactly what changed.
    const EditorState& after = e.state();
    const Difference changed = difference(before, after);
    QVERIFY(!changed.cells.isEmpty());
    QVERIFY(changed.cells.contains(probe));
    QCOMPARE(notices.size(), std::size_t{1});
    QCOMPARE(notices[0].cells, changed.cells);
    ChangedParts expected_parts = changed.parts;
    expected_parts.element_laid = laid;
    QCOMPARE(notices[0].parts, expected_parts);

    // The overview: the changed cells' pixels, by the canvas's rule, and nothing else.
    const QImage expected_overview
        = overview_after(overview_before, after, changed.parts.terrain ? changed.cells : QRect(), laid);
    QCOMPARE(e.window->overview().image(), expected_overview);
    // The zoomed editor's boxes name the tiles their cells hold now.
    ZoomEditor& editor = e.zoom_editor();
    const QRect shown = editor.view_cells();
    for (int k = 0; k < ZoomEditor::box_count; ++k) {
        const std::string_view name = after.terrain.cell(shown.left() + k % 5, shown.top() + k / 5).picture.text();
        // A cell that names no tile (a code read before any known one) shows none.
        const QString file = name.empty() || name == "0" ? QString() : qt_path(e.window->pictures().tile_file(name));
        QVERIFY2(editor.tile_box(k).picture_file() == file, qPrintable(QStringLiteral("box %1").arg(k)));
    }
    // The map view was painted again over the changed cells that it shows, and its readout tells
    // the cell under the pointer as it is now; so does the status line.
    const QRect on_view = view.canvas().geometry_of_map().cell_pixels(changed.cells) & surface.rect();
    QVERIFY(!on_view.isEmpty());
    QVERIFY(log.painted.contains(on_view));
    QVERIFY2(child<QLabel>(view, "readout").text().endsWith(code_and_heights(after, probe, true)),
             qPrintable(child<QLabel>(view, "readout").text()));
    QVERIFY2(e.status_label("cellreadout").text().endsWith(code_and_heights(after, probe, false)),
             qPrintable(e.status_label("cellreadout").text()));
}

void TestWritePaths::saved_flags_after_each_write_path_data()
{
    QTest::addColumn<Operation>("prepare");  // before the files are saved
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("map_before");
    QTest::addColumn<int>("elevation_before");
    QTest::addColumn<int>("map_after");
    QTest::addColumn<int>("elevation_after");
    const Operation nothing = [](Editor&) {};
    const auto row = [&](const char* name, const Operation& prepare, const Operation& operation, int map_before,
                         int elevation_before, int map_after, int elevation_after) {
        QTest::newRow(name) << prepare << operation << map_before << elevation_before << map_after << elevation_after;
    };

    // Cell (10, 10) holds 40 in its first height byte.
    const Operation panel_element = [](Editor& e) {
        e.choose(39, 2, 40);
        e.panel_apply("apply", 10, 10, 10, 10);
    };
    row("panel Apply element, the first byte as it was", nothing, panel_element, 1, 1, 0, 1);
    row("panel Apply element, nothing changed", panel_element, panel_element, 1, 1, 1, 1);
    row(
        "panel Apply element, first bytes changed", nothing,
        [](Editor& e) {
            e.choose(39, 2, 7);
            e.panel_apply("apply", 10, 10, 20, 20);
        },
        1, 1, 0, 0);
    row("panel Apply element, never saved", nothing, panel_element, 0, 0, 0, 0);
    const Operation panel_height = [](Editor& e) {
        e.choose(1, 1, 200);
        e.panel_apply("applyhill", 30, 30, 40, 35);
    };
    row("panel Apply height", nothing, panel_height, 1, 1, 1, 0);
    row("panel Apply height, nothing changed", panel_height, panel_height, 1, 1, 1, 1);

    const Operation zoom_element = [](Editor& e) {
        e.set_bar(e.zoom_editor(), "VScroll2", 17);
        e.zoom_apply("app", 1, 0);
    };
    row("zoomed Apply element", nothing, zoom_element, 1, 1, 0, 1);
    row("zoomed Apply element, nothing changed", zoom_element, zoom_element, 1, 1, 1, 1);
    row(
        "zoomed Apply element, a column that is no number", nothing,
        [](Editor& e) { e.zoom_apply("app", 1, 0, QStringLiteral("x")); }, 1, 1, 1, 1);
    const Operation zoom_height = [](Editor& e) {
        e.set_bar(e.zoom_editor(), "HScroll1", 99);
        e.zoom_apply("aphill", 0, 1);
    };
    row("zoomed Apply height", nothing, zoom_height, 1, 1, 1, 0);
    row("zoomed Apply height, nothing changed", zoom_height, zoom_height, 1, 1, 1, 1);
    row(
        "zoomed Apply height, a column that is no number", nothing,
        [](Editor& e) { e.zoom_apply("aphill", 0, 1, QStringLiteral("12a")); }, 1, 1, 1, 1);

    // The map view's tools clear a flag only when they change something.
    const Operation choose_forest = [](Editor& e) { e.choose(39, 2, 77); };
    row(
        "brush", choose_forest,
        [](Editor& e) {
            e.tool("brush", false, {{101, 52}, {103, 52}});
        },
        1, 1, 0, 1);
    row(
        "brush over what it lays", [](Editor& e) { e.choose(element_at(101, 52), direction_at(101, 52), 77); },
        [](Editor& e) {
            e.tool("brush", false, {{101, 52}});
        },
        1, 1, 1, 1);
    row(
        "height brush", choose_forest,
        [](Editor& e) {
            e.tool("brush", true, {{101, 52}, {101, 54}});
        },
        1, 1, 1, 0);
    row(
        "height brush over its height",
        [](Editor& e) {
            e.choose(39, 2, 77);
            e.state().set_cell_height(101, 52, 77);
        },
        [](Editor& e) {
            e.tool("brush", true, {{101, 52}});
        },
        1, 1, 1, 1);
    row(
        "rectangle", choose_forest,
        [](Editor& e) {
            e.tool("rectangle", false, {{98, 48}, {101, 50}});
        },
        1, 1, 0, 1);
    row(
        "height rectangle", choose_forest,
        [](Editor& e) {
            e.tool("rectangle", true, {{101, 50}, {98, 48}});
        },
        1, 1, 1, 0);
    // A patch of element 45 facing N, whose code no other entry has.
    const auto lay_patch = [](Editor& e) { e.state().apply_element_to_rectangle(95, 45, 97, 47, 1, 45); };
    row(
        "fill",
        [=](Editor& e) {
            lay_patch(e);
            e.choose(39, 2, 77);
        },
        [](Editor& e) {
            e.tool("fill", false, {{96, 46}});
        },
        1, 1, 0, 1);
    row(
        "fill with what the cells hold",
        [=](Editor& e) {
            lay_patch(e);
            e.choose(45, 1, 77);
        },
        [](Editor& e) {
            e.tool("fill", false, {{96, 46}});
        },
        1, 1, 1, 1);
    row(
        "picker", nothing,
        [](Editor& e) {
            e.tool("picker", false, {{101, 52}});
        },
        1, 1, 1, 1);

    // The height tools likewise.
    row(
        "raise", nothing,
        [](Editor& e) {
            e.tool("raise", false, {{101, 52}, {102, 52}});
        },
        1, 1, 1, 0);
    row(
        "lower over heights of 0", [](Editor& e) { e.state().set_cell_height(101, 52, 0); },
        [](Editor& e) {
            e.tool("lower", false, {{101, 52}});
        },
        1, 1, 1, 1);

    // The map view's commands leave unsaved what they change, and only when they change it.
    row(
        "paste", [](Editor& e) { e.copy_to_stamp(QRect(90, 45, 5, 3)); },
        [](Editor& e) {
            e.gesture({{101, 51}});
        },
        1, 1, 0, 0);
    row(
        "paste over the same cells", [](Editor& e) { e.copy_to_stamp(QRect(90, 45, 5, 3)); },
        [](Editor& e) {
            e.gesture({{92, 46}});
        },
        1, 1, 1, 1);
    row(
        "cut", [](Editor& e) { e.select(QRect(99, 49, 5, 5)); }, [](Editor& e) { e.view_action("cut"); }, 1, 1, 0, 1);
    row(
        "delete where the sea lies",
        [](Editor& e) {
            e.state().new_map_sea().store(e.state().terrain.cell(99, 49));
            e.select(QRect(99, 49, 1, 1));
        },
        [](Editor& e) { e.view_action("delete"); }, 1, 1, 1, 1);
    row(
        "replace", nothing,
        [](Editor& e) {
            ReplaceAnswer answer(element_at(101, 51), 0, 39, 2, false);
            e.view_action("replace");
        },
        1, 1, 0, 1);
    row(
        "select", nothing,
        [](Editor& e) {
            e.tool("selectRectangle", false, {{98, 48}, {101, 50}});
        },
        1, 1, 1, 1);

    // New map makes a map of no file; a read that is done is saved work, one that fails changes
    // nothing.
    const Operation new_map = [](Editor& e) { e.action("newmap").trigger(); };
    row("New map, saved", nothing, new_map, 1, 1, 0, 1);
    row("New map, never saved", nothing, new_map, 0, 0, 0, 0);
    const Operation open_map = [](Editor& e) { e.file_dialog("open", "dialog", QStringLiteral("other.tm")); };
    row("Open map, saved", nothing, open_map, 1, 1, 1, 1);
    row("Open map, never saved", nothing, open_map, 0, 0, 1, 0);
    row(
        "Open map, a file too short", nothing,
        [](Editor& e) {
            MessageBoxWatch boxes;
            e.file_dialog("open", "dialog", QStringLiteral("short.tm"));
        },
        0, 1, 0, 1);
    const Operation open_elevation = [](Editor& e) { e.file_dialog("open_el", "Dialog2", QStringLiteral("other.hm")); };
    row("Open elevation, saved", nothing, open_elevation, 1, 1, 1, 1);
    row("Open elevation, never saved", nothing, open_elevation, 0, 0, 0, 1);

    // A save sets its own flag, and only when it is done.
    row(
        "Save map", nothing, [](Editor& e) { e.file_dialog("Save_m", "Dialog1"); }, 0, 0, 1, 0);
    row(
        "Save map into no folder", nothing,
        [](Editor& e) {
            MessageBoxWatch boxes;
            e.file_dialog("Save_m", "Dialog1", {}, QStringLiteral("no such folder/new.tm"));
        },
        0, 1, 0, 1);
    row(
        "Save elevation", nothing, [](Editor& e) { e.file_dialog("save_el", "Dialog3"); }, 0, 0, 0, 1);

    row(
        "Heights from picture", nothing,
        [](Editor& e) {
            FileAnswer file(e.dir.filePath("grey.png"));
            e.action("heightsfrompicture").trigger();
        },
        1, 1, 1, 0);
    row(
        "Terrain from picture", nothing, [](Editor& e) { e.terrain_from_sea(); }, 1, 1, 0, 1);
    row(
        "Clear area", nothing, [](Editor& e) { click(child<QPushButton>(e.panel(), "clear")); }, 1, 0, 1, 0);
    row(
        "Refresh area", nothing,
        [](Editor& e) {
            InputBoxAnswer answer(QStringLiteral("1"), false);
            click(child<QPushButton>(e.panel(), "refresh"));
        },
        0, 1, 0, 1);
}

void TestWritePaths::saved_flags_after_each_write_path()
{
    QFETCH(Operation, prepare);
    QFETCH(Operation, operation);
    QFETCH(int, map_before);
    QFETCH(int, elevation_before);
    QFETCH(int, map_after);
    QFETCH(int, elevation_after);
    Editor e;
    prepare(e);
    // Saved as the user saves: through the dialogs.
    if (map_before == 1)
        e.file_dialog("Save_m", "Dialog1");
    if (elevation_before == 1)
        e.file_dialog("save_el", "Dialog3");
    QCOMPARE(e.state().map_saved, map_before);
    QCOMPARE(e.state().elevation_saved, elevation_before);

    operation(e);

    QCOMPARE(e.state().map_saved, map_after);
    QCOMPARE(e.state().elevation_saved, elevation_after);
    // The status line marks exactly what is unsaved.
    QCOMPARE(e.status_label("mapfile").text().endsWith(QStringLiteral(" *")), map_after == 0);
    QCOMPARE(e.status_label("heightsfile").text().endsWith(QStringLiteral(" *")), elevation_after == 0);
}

// Both files opened from a folder of their own read as saved: no mark, and Exit asks nothing. The
// last cell of both changed, they are unsaved; saved through the dialogs' offered names, the files
// differ from what was read in exactly that cell's bytes, and undo and redo move the marks with it.
void TestWritePaths::files_read_are_saved_until_their_last_cell_changes()
{
    Editor e;
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString map_path = files.filePath("EAW.tm"), heights_path = files.filePath("EAW16.hm");
    QByteArray map(map_file_size, char(130));
    map[0] = char(2);
    const QByteArray heights = random_bytes(7, 409600);
    QVERIFY(write_file(map_path, map));
    QVERIFY(write_file(heights_path, heights));
    const auto marks = [&e] {
        return QStringList{e.status_label("mapfile").text(), e.status_label("heightsfile").text()};
    };
    const auto exit_asks = [&e] {
        MessageBoxAnswer answer(QMessageBox::No);
        e.action("Exit").trigger();
        return answer.seen.seen;
    };

    e.file_dialog("open", "dialog", {}, QDir::toNativeSeparators(map_path));
    e.file_dialog("open_el", "Dialog2", {}, QDir::toNativeSeparators(heights_path));
    QCOMPARE(marks(), (QStringList{"Map: EAW.tm", "Heights: EAW16.hm"}));
    QCOMPARE(e.state().map_saved, 1);
    QCOMPARE(e.state().elevation_saved, 1);

    // Element 39 facing E, height 7 into the first height byte of cell (640, 320).
    e.choose(39, 2, 7);
    e.panel_apply("apply", 640, 320, 640, 320);
    QCOMPARE(marks(), (QStringList{"Map: EAW.tm *", "Heights: EAW16.hm *"}));
    QVERIFY(exit_asks());
    QVERIFY(e.window->isVisible());

    e.file_dialog("Save_m", "Dialog1");
    e.file_dialog("save_el", "Dialog3");
    QCOMPARE(marks(), (QStringList{"Map: EAW.tm", "Heights: EAW16.hm"}));
    const std::uint8_t code = e.state().terrain.cell(640, 320).code;
    QVERIFY(code != 130);
    QByteArray map_expected = map;
    map_expected[map_file_size - 1] = static_cast<char>(code);
    QByteArray heights_expected = heights;
    heights_expected[409600 - 2] = char(7);
    QCOMPARE(read_file(map_path), map_expected);
    QCOMPARE(read_file(heights_path), heights_expected);
    QCOMPARE(QDir(files.path()).entryList(QDir::Files), (QStringList{"EAW.tm", "EAW16.hm"}));

    e.action("undo").trigger();
    QCOMPARE(marks(), (QStringList{"Map: EAW.tm *", "Heights: EAW16.hm *"}));
    e.action("redo").trigger();
    QCOMPARE(marks(), (QStringList{"Map: EAW.tm", "Heights: EAW16.hm"}));
    QVERIFY(!exit_asks());
    QVERIFY(!e.window->isVisible());
}

QTEST_MAIN(TestWritePaths)
#include "test_write_paths.moc"
