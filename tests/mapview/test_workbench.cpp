// The map view as a workbench, through the real windows, byte for byte against values worked out
// here from the grid: the selection by rectangle and by code (Shift adds, Ctrl takes away), all
// and none; the tools kept to it; copy and paste at an offset, the stamp turned, cut and delete;
// replace in the selection and on the whole map, each undone in one step; the whole map fitted
// without scroll bars; the brush's size and outline; the tool bar's boxes and the palette bound
// both ways to the panel; the mini-map moving the view; the menus holding the main window's own
// actions; and the keys working from the main window while a text box keeps its own.

#include "files/SettingsFile.h"
#include "tests/support/MapViewSession.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Tooltips.h"
#include "ui/main/TilePalette.h"
#include "ui/mapview/ElementPalette.h"
#include "ui/mapview/MiniMap.h"
#include "ui/widgets/PictureBox.h"
#include "ui/zoom/ZoomEditor.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Cells = std::set<std::pair<int, int>>;

ElementId element_at(int x, int y) { return 1 + (3 * x + 7 * y) % 68; }
Direction direction_at(int x, int y) { return 1 + (x + y) % 4; }

// Cells of `area` that differ from their neighbours, their heights too.
void lay_pattern(EditorState& state, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            state.apply_element_to_cell(x, y, direction_at(x, y), element_at(x, y));
            state.elevation.first(x, y) = static_cast<std::uint8_t>(3 * x + y);
            state.elevation.second(x, y) = static_cast<std::uint8_t>(x + 5 * y);
        }
}

Cells rectangle(const QRect& r)
{
    Cells cells;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            cells.insert({x, y});
    return cells;
}

Cells joined(Cells a, const Cells& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

Cells without(Cells a, const Cells& b)
{
    for (const auto& c : b)
        a.erase(c);
    return a;
}

Cells selected(const MapDocument& document)
{
    Cells cells;
    const QRect r = document.selection().bounds();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (document.selection().contains(x, y))
                cells.insert({x, y});
    return cells;
}

QRect bounds_of(const Cells& cells)
{
    QRect r;
    for (const auto& [x, y] : cells)
        r |= QRect(x, y, 1, 1);
    return r;
}

QString selection_text(const Cells& cells)
{
    if (cells.empty())
        return {};
    const QRect r = bounds_of(cells);
    return QStringLiteral("%1 cells selected (%2 x %3)").arg(cells.size()).arg(r.width()).arg(r.height());
}

using Operation = std::function<void(MapSession&)>;

}  // namespace

Q_DECLARE_METATYPE(Operation)

class TestWorkbench : public QObject {
    Q_OBJECT

    QTemporaryDir settings_;

private slots:
    void initTestCase()
    {
        QVERIFY(settings_.isValid());
        SettingsFile::use_for_program(settings_.filePath(QStringLiteral("quarnel.conf")));
    }

    void selecting_data();
    void selecting();
    void tools_keep_to_the_selection_data();
    void tools_keep_to_the_selection();
    void copy_and_paste_as_a_stamp_data();
    void copy_and_paste_as_a_stamp();
    void cut_and_delete_lay_the_sea_data();
    void cut_and_delete_lay_the_sea();
    void replace_data();
    void replace();
    void whole_map_fits_without_scroll_bars_data();
    void whole_map_fits_without_scroll_bars();
    void brush_size_and_its_outline();
    void tool_bar_and_palette_choose_with_the_panel();
    void mini_map_moves_the_view();
    void menus_hold_the_main_windows_actions();
    void keys_work_from_every_window_but_not_in_a_text_box();
};

void TestWorkbench::selecting_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<std::function<Cells(const EditorState&)>>("expected");
    const QRect a(QPoint(96, 46), QPoint(103, 52));
    const QRect b(QPoint(101, 50), QPoint(106, 55));
    const auto select_a = [a](MapSession& s) {
        s.act("selectRectangle");
        s.drag(a.bottomRight(), a.topLeft());
    };
    QTest::newRow("a dragged rectangle") << Operation(
        select_a) << std::function<Cells(const EditorState&)>([a](const EditorState&) { return rectangle(a); });
    QTest::newRow("Shift adds a rectangle") << Operation([=](MapSession& s) {
        select_a(s);
        s.drag(b.topLeft(), b.bottomRight(), Qt::ShiftModifier);
    }) << std::function<Cells(const EditorState&)>([=](const EditorState&) {
        return joined(rectangle(a), rectangle(b));
    });
    QTest::newRow("Ctrl takes a rectangle away") << Operation([=](MapSession& s) {
        select_a(s);
        s.drag(b.topLeft(), b.bottomRight(), Qt::ControlModifier);
    }) << std::function<Cells(const EditorState&)>([=](const EditorState&) {
        return without(rectangle(a), rectangle(b));
    });
    // The forest patch of the fixture, an L with a hole, and its copy further on.
    QTest::newRow("Select same") << Operation([](MapSession& s) {
        s.act("selectSame");
        s.click(s.middle_of(98, 47));
    }) << std::function<Cells(const EditorState&)>([](const EditorState& state) {
        return walked_region(state.terrain, 98, 47);
    });
    QTest::newRow("Select same, Shift adds") << Operation([](MapSession& s) {
        s.act("selectSame");
        s.click(s.middle_of(98, 47));
        s.click(s.middle_of(110, 47), Qt::ShiftModifier);
    }) << std::function<Cells(const EditorState&)>([](const EditorState& state) {
        return joined(walked_region(state.terrain, 98, 47), walked_region(state.terrain, 110, 47));
    });
    QTest::newRow("Select same, Ctrl takes away") << Operation([=](MapSession& s) {
        select_a(s);
        s.act("selectSame");
        s.click(s.middle_of(98, 47), Qt::ControlModifier);
    }) << std::function<Cells(const EditorState&)>([=](const EditorState& state) {
        return without(rectangle(a), walked_region(state.terrain, 98, 47));
    });
    QTest::newRow("Select all") << Operation([](MapSession& s) {
        s.act("selectAll");
    }) << std::function<Cells(const EditorState&)>([](const EditorState&) { return rectangle(QRect(1, 1, 640, 320)); });
    QTest::newRow("Select none") << Operation([=](MapSession& s) {
        select_a(s);
        s.act("selectNone");
    }) << std::function<Cells(const EditorState&)>([](const EditorState&) { return Cells{}; });
    QTest::newRow("Escape") << Operation([=](MapSession& s) {
        select_a(s);
        QTest::keyClick(&s.canvas(), Qt::Key_Escape);
    }) << std::function<Cells(const EditorState&)>([](const EditorState&) { return Cells{}; });
}

void TestWorkbench::selecting()
{
    QFETCH(Operation, operation);
    QFETCH(std::function<Cells(const EditorState&)>, expected);
    MapSession s;
    EditorState& state = s.state();
    // Forest (element 39 N) in an L round a hole of sea at (99, 48), and again at 110..112.
    state.apply_element_to_rectangle(97, 46, 100, 49, 1, 39);
    state.apply_element_to_rectangle(97, 50, 98, 52, 1, 39);
    state.new_map_sea().store(state.terrain.cell(99, 48));
    state.apply_element_to_rectangle(110, 46, 112, 48, 1, 39);
    s.canvas().map_changed();
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();
    const QImage unselected = s.painted();

    operation(s);

    const Cells want = expected(state);
    QCOMPARE(selected(s.document()), want);
    QCOMPARE(s.document().selection().count(), want.size());
    QCOMPARE(child<QLabel>(*s.view, "selection").text(), selection_text(want));
    // Selecting changes no cell and is no step.
    QCOMPARE(content_snapshot(state), before);
    QCOMPARE(s.window->history().stack().count(), steps);
    // Its edge in dashes of two tones, a pixel wide just inside every side of a selected cell
    // whose neighbour there is not selected; every other pixel of the cells as it was.
    const QImage image = s.painted();
    const auto dash = [](QPoint p) {
        return ((p.x() + p.y()) / MapCanvas::selection_dash) % 2 == 0 ? MapCanvas::selection_light
                                                                      : MapCanvas::selection_dark;
    };
    for (const auto& [x, y] : want) {
        const QRect r = s.canvas().geometry_of_map().cell_pixels(QRect(x, y, 1, 1));
        if (!s.surface().rect().contains(r))
            continue;
        const bool top = !want.contains({x, y - 1}), bottom = !want.contains({x, y + 1});
        const bool left = !want.contains({x - 1, y}), right = !want.contains({x + 1, y});
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px) {
                const QPoint p(px, py);
                const bool edge = (top && py == r.top()) || (bottom && py == r.bottom()) || (left && px == r.left())
                                  || (right && px == r.right());
                if (image.pixel(p) != (edge ? dash(p) : unselected.pixel(p)))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) of cell (%3, %4) is %5, not %6")
                                         .arg(px)
                                         .arg(py)
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixel(p), 8, 16, QLatin1Char('0'))
                                         .arg(edge ? dash(p) : unselected.pixel(p), 8, 16, QLatin1Char('0'))));
            }
    }
}

void TestWorkbench::tools_keep_to_the_selection_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("heights");
    QTest::addColumn<QList<QPoint>>("gesture");  // pressed on the first, moved over the others, let go on the last
    QTest::addColumn<std::function<Cells(const EditorState&)>>("reached");  // what it would change without a selection
    // The selection: columns 95 to 104 of rows 45 to 54, and column 110 of the same rows, apart
    // from it; the sea all round and between.
    QTest::newRow("fill") << "fill" << false << QList<QPoint>{{100, 50}}
                          << std::function<Cells(const EditorState&)>(
                                 [](const EditorState&) { return rectangle(QRect(95, 45, 10, 10)); });
    QTest::newRow("fill from a cell not selected")
        << "fill" << false << QList<QPoint>{{90, 50}}
        << std::function<Cells(const EditorState&)>([](const EditorState&) { return Cells{}; });
    QTest::newRow("brush, dragged out of it")
        << "brush" << false << QList<QPoint>{{100, 50}, {108, 50}}
        << std::function<Cells(const EditorState&)>([](const EditorState&) { return rectangle(QRect(100, 50, 5, 1)); });
    QTest::newRow("rectangle across its edge")
        << "rectangle" << false << QList<QPoint>{{90, 40}, {111, 47}}
        << std::function<Cells(const EditorState&)>([](const EditorState&) {
               return joined(rectangle(QRect(95, 45, 10, 3)), rectangle(QRect(110, 45, 1, 3)));
           });
    QTest::newRow("height brush") << "brush" << true << QList<QPoint>{{103, 44}, {103, 46}}
                                  << std::function<Cells(const EditorState&)>(
                                         [](const EditorState&) { return rectangle(QRect(103, 45, 1, 2)); });
}

void TestWorkbench::tools_keep_to_the_selection()
{
    QFETCH(QString, tool);
    QFETCH(bool, heights);
    QFETCH(QList<QPoint>, gesture);
    QFETCH(std::function<Cells(const EditorState&)>, reached);
    MapSession s;
    EditorState& state = s.state();
    s.document().select(QRect(95, 45, 10, 10), CellSelection::Combine::Replace);
    s.document().select(QRect(110, 45, 1, 10), CellSelection::Combine::Add);
    s.choose(39, 2);
    child<QScrollBar>(s.panel(), "HScroll1").setValue(77);
    s.act(qPrintable(tool));
    if (heights)
        s.act("heightTool");
    EditorState expected = state;
    for (const auto& [x, y] : reached(state)) {
        if (heights)
            expected.set_cell_height(x, y, 77);
        else
            expected.apply_element_to_cell(x, y, 2, 39);
    }
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();

    mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(gesture.first().x(), gesture.first().y()), Qt::LeftButton,
          Qt::LeftButton);
    for (const QPoint& p : gesture)
        mouse(s.surface(), QEvent::MouseMove, s.middle_of(p.x(), p.y()), Qt::NoButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(gesture.last().x(), gesture.last().y()), Qt::LeftButton,
          Qt::NoButton);

    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    const bool changed = content_snapshot(state) != before;
    QCOMPARE(s.window->history().stack().count(), steps + (changed ? 1 : 0));
    if (changed) {
        child<QAction>(*s.window, "undo").trigger();
        QCOMPARE(content_snapshot(state), before);
    }
}

void TestWorkbench::copy_and_paste_as_a_stamp_data()
{
    QTest::addColumn<QList<Qt::Key>>("turns");
    QTest::addColumn<int>("clockwise");
    QTest::newRow("as copied") << QList<Qt::Key>{} << 0;
    QTest::newRow("X: turned once") << QList<Qt::Key>{Qt::Key_X} << 1;
    QTest::newRow("X twice") << QList<Qt::Key>{Qt::Key_X, Qt::Key_X} << 2;
    QTest::newRow("Z: turned back once") << QList<Qt::Key>{Qt::Key_Z} << 3;
}

void TestWorkbench::copy_and_paste_as_a_stamp()
{
    QFETCH(QList<Qt::Key>, turns);
    QFETCH(int, clockwise);
    MapSession s;
    EditorState& state = s.state();
    lay_pattern(state, QRect(80, 35, 40, 30));
    s.canvas().map_changed();
    // An L of cells: columns 90 to 94 of row 40, column 90 of rows 41 and 42 (5 x 3 round it).
    s.document().select(QRect(90, 40, 5, 1), CellSelection::Combine::Replace);
    s.document().select(QRect(90, 41, 1, 2), CellSelection::Combine::Add);
    s.act("copy");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(QStringLiteral("application/x-quarnel-cells")));
    // The picture of its tiles at 64 pixels a cell, the cells not copied clear.
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(picture.size(), QSize(5 * 64, 3 * 64));
    QCOMPARE(qAlpha(picture.pixel(64 + 10, 64 + 10)), 0);
    const QImage tile
        = QImage(QString::fromStdString(bundled_tiles().tile_file(state.terrain.cell(91, 40).picture.text()).string()))
              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.copy(64, 0, 64, 64), tile);

    s.act("brush");
    s.act("paste");
    QVERIFY(child<QAction>(*s.view, "stamp").isChecked());
    for (const Qt::Key key : turns)
        QTest::keyClick(&s.canvas(), key);
    // The stamp's middle cell under the pointer at (100, 55): its top-left cell two columns and
    // one row before it, its sides swapped after an odd number of turns.
    const int w = clockwise % 2 == 0 ? 5 : 3, h = clockwise % 2 == 0 ? 3 : 5;
    const QPoint corner = QPoint(100, 55) - QPoint((w - 1) / 2, (h - 1) / 2);
    EditorState expected = state;
    const EditorState source = state;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) {
            if (j > 0 && i > 0)
                continue;
            // Turned clockwise q times: (i, j) of a W x H rectangle goes to (H - 1 - j, i).
            QPoint p(i, j);
            int pw = 5, ph = 3;
            for (int q = 0; q < clockwise; ++q) {
                p = QPoint(ph - 1 - p.y(), p.x());
                std::swap(pw, ph);
            }
            const int x = 90 + i, y = 40 + j;
            const QPoint to = corner + p;
            const Direction d = (direction_at(x, y) - 1 + clockwise) % 4 + 1;
            expected.apply_element_to_cell(to.x(), to.y(), d, element_at(x, y));
            expected.elevation.first(to.x(), to.y()) = source.elevation.first(x, y);
            expected.elevation.second(to.x(), to.y()) = source.elevation.second(x, y);
        }
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();
    s.click(s.middle_of(100, 55));
    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    QCOMPARE(s.window->history().stack().count(), steps + 1);
    QCOMPARE(state.map_saved, std::int16_t{0});
    QCOMPARE(state.elevation_saved, std::int16_t{0});
    child<QAction>(*s.window, "undo").trigger();
    QCOMPARE(content_snapshot(state), before);
    child<QAction>(*s.window, "redo").trigger();
    QCOMPARE(content_snapshot(state), content_snapshot(expected));

    // The stamp stays for the next click, until Escape brings the brush back.
    s.click(s.middle_of(110, 60));
    QCOMPARE(s.window->history().stack().count(), steps + 2);
    QTest::keyClick(&s.canvas(), Qt::Key_Escape);
    QVERIFY(child<QAction>(*s.view, "brush").isChecked());
    QVERIFY(!s.canvas().stamp_chosen());
}

void TestWorkbench::cut_and_delete_lay_the_sea_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("copies");
    QTest::newRow("Cut") << "cut" << true;
    QTest::newRow("Delete") << "delete" << false;
}

void TestWorkbench::cut_and_delete_lay_the_sea()
{
    QFETCH(QString, command);
    QFETCH(bool, copies);
    MapSession s;
    EditorState& state = s.state();
    lay_pattern(state, QRect(80, 35, 40, 30));
    QApplication::clipboard()->clear();
    // A rectangle and a cell apart from it; one of its cells holds the sea already.
    s.document().select(QRect(95, 45, 4, 3), CellSelection::Combine::Replace);
    s.document().select(QRect(105, 50, 1, 1), CellSelection::Combine::Add);
    state.new_map_sea().store(state.terrain.cell(96, 46));
    EditorState expected = state;
    for (const auto& [x, y] : joined(rectangle(QRect(95, 45, 4, 3)), rectangle(QRect(105, 50, 1, 1))))
        state.new_map_sea().store(expected.terrain.cell(x, y));
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();
    std::vector<QRect> told;
    connect(&s.document(), &MapDocument::cells_changed, this, [&](const QRect& cells) { told.push_back(cells); });

    s.act(qPrintable(command));

    // New map's sea on every selected cell, the heights as they were; one notice, one step.
    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    QCOMPARE(told, std::vector<QRect>{QRect(QPoint(95, 45), QPoint(105, 50))});
    QCOMPARE(s.window->history().stack().count(), steps + 1);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QCOMPARE(data != nullptr && data->hasFormat(QStringLiteral("application/x-quarnel-cells")), copies);
    child<QAction>(*s.window, "undo").trigger();
    QCOMPARE(content_snapshot(state), before);
    // With nothing selected there is nothing to do, and the status bar says so.
    s.act("selectNone");
    s.act(qPrintable(command));
    QCOMPARE(content_snapshot(state), before);
    QVERIFY(s.view->statusBar()->currentMessage().contains(QStringLiteral("no cells are selected")));
}

void TestWorkbench::replace_data()
{
    QTest::addColumn<int>("from_direction");
    QTest::addColumn<bool>("in_selection");
    QTest::newRow("any direction, on the whole map") << 0 << false;
    QTest::newRow("facing E, on the whole map") << 2 << false;
    QTest::newRow("any direction, in the selection") << 0 << true;
    QTest::newRow("facing S, in the selection") << 3 << true;
}

void TestWorkbench::replace()
{
    QFETCH(int, from_direction);
    QFETCH(bool, in_selection);
    MapSession s;
    EditorState& state = s.state();
    // Element 45 in every direction scattered over the map; one of its cells already element 41 N.
    for (int y = 1; y <= 320; y += 3)
        for (int x = 1 + y % 5; x <= 640; x += 7)
            state.apply_element_to_cell(x, y, 1 + (x + y) % 4, 45);
    state.apply_element_to_cell(100, 50, 1, 41);
    const QRect selection(QPoint(60, 30), QPoint(200, 120));
    if (in_selection)
        s.document().select(selection, CellSelection::Combine::Replace);
    const std::uint8_t from_codes[] = {14, 78, 142, 206};  // element 45 facing N, E, S, W
    EditorState expected = state;
    std::size_t count = 0;
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const std::uint8_t code = state.terrain.cell(x, y).code;
            const bool of = from_direction == 0
                                ? std::find(std::begin(from_codes), std::end(from_codes), code) != std::end(from_codes)
                                : code == from_codes[from_direction - 1];
            if (of && (!in_selection || selection.contains(x, y))) {
                expected.apply_element_to_cell(x, y, 1, 41);
                ++count;
            }
        }
    QVERIFY(count > 10);
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();
    {
        ReplaceAnswer answer(45, from_direction, 41, 1, in_selection);
        s.act("replace");
        QCOMPARE(answer.seen_selection_enabled, in_selection);
    }
    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    QCOMPARE(s.window->history().stack().count(), steps + 1);
    const QString direction = from_direction == 0 ? QStringLiteral("in any direction")
                                                  : QStringLiteral("facing %1").arg("NESW"[from_direction - 1]);
    QCOMPARE(
        s.view->statusBar()->currentMessage(),
        QStringLiteral("Replaced %1 cells of element 45 %2 %3 with element 41 facing N")
            .arg(count)
            .arg(direction, in_selection ? QStringLiteral("in the selection") : QStringLiteral("on the whole map")));
    child<QAction>(*s.window, "undo").trigger();
    QCOMPARE(content_snapshot(state), before);
    // Cancel replaces nothing.
    {
        ReplaceAnswer answer(45, 0, 41, 1, false, true);
        s.act("replace");
    }
    QCOMPARE(content_snapshot(state), before);
}

void TestWorkbench::whole_map_fits_without_scroll_bars_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<QRect>("map");  // where the map lies in the view
    // 960 / 640 = 1.5 pixels a cell, the height 480 of 640 centred; 1080 / 320 > 1920 / 640.
    QTest::newRow("960 x 640") << QSize(960, 640) << "1.5 pixels a cell" << QRect(0, 80, 960, 480);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << "3 pixels a cell" << QRect(0, 60, 1920, 960);
    QTest::newRow("1280 x 640") << QSize(1280, 640) << "2 pixels a cell" << QRect(0, 0, 1280, 640);
    QTest::newRow("700 x 800") << QSize(700, 800) << "1.09 pixels a cell" << QRect(0, 225, 700, 350);
}

void TestWorkbench::whole_map_fits_without_scroll_bars()
{
    QFETCH(QSize, view);
    QFETCH(QString, zoom);
    QFETCH(QRect, map);
    MapSession s;
    EditorState& state = s.state();
    // Forest at (1, 1) and (3, 1), a lake at (2, 1) and (640, 320).
    state.apply_element_to_cell(1, 1, 1, 39);
    state.apply_element_to_cell(3, 1, 1, 39);
    state.apply_element_to_cell(2, 1, 1, 45);
    state.apply_element_to_cell(640, 320, 1, 45);
    MapCanvas& canvas = s.canvas();
    // The window grown so that the view, without scroll bars, is as large as the row says.
    s.view->resize(s.view->size() + view - canvas.contentsRect().size());
    QCoreApplication::processEvents();
    QCOMPARE(canvas.contentsRect().size(), view);
    s.act("fitMap");
    QCOMPARE(s.zoom_text(), zoom);
    QVERIFY(!canvas.horizontalScrollBar()->isVisible());
    QVERIFY(!canvas.verticalScrollBar()->isVisible());
    QCOMPARE(s.surface().size(), view);
    QCOMPARE(canvas.geometry_of_map().map_rect(), map);
    // Cell x takes the pixels from (x - 1) and up to x pixels a cell, each rounded up.
    const double per_cell = static_cast<double>(map.width()) / 640;
    const auto first_pixel = [&](int x) { return static_cast<int>(std::ceil((x - 1) * per_cell - 1e-9)); };
    const QImage image = s.painted();
    const QRgb forest = qRgb(0, 0x80, 0), lake = qRgb(0, 0, 0xFF);
    for (int px = 0; px < first_pixel(4); ++px) {
        const int x = px < first_pixel(2) ? 1 : px < first_pixel(3) ? 2 : 3;
        QCOMPARE(image.pixel(map.left() + px, map.top()), x == 2 ? lake : forest);
    }
    QCOMPARE(image.pixel(map.right(), map.bottom()), lake);
    QCOMPARE(image.pixel(map.topLeft() + QPoint(map.width() / 4, map.height() / 4)), qRgb(0, 0, 0xC0));
    if (map.top() > 0)
        QCOMPARE(image.pixel(map.left(), map.top() - 1), MapCanvas::outside_colour);
    // Zoomed in, the map wants scroll bars; Ctrl+0 fits it again, and it stays fitted as the
    // window's size changes.
    s.act("zoomIn");
    QVERIFY(canvas.horizontalScrollBar()->isVisible());
    QVERIFY(canvas.verticalScrollBar()->isVisible());
    s.act("fitMap");
    QVERIFY(!canvas.horizontalScrollBar()->isVisible());
    QCOMPARE(canvas.geometry_of_map().map_rect(), map);
    s.view->resize(s.view->size() + QSize(320, 0));
    QCoreApplication::processEvents();
    QCOMPARE(canvas.geometry_of_map().map_rect().size(), view.width() + 320 <= 2 * view.height()
                                                             ? QSize(view.width() + 320, (view.width() + 320) / 2)
                                                             : QSize(2 * view.height(), view.height()));
}

void TestWorkbench::brush_size_and_its_outline()
{
    MapSession s;
    EditorState& state = s.state();
    s.choose(39, 1);
    s.act("brush");
    QSpinBox& size = child<QSpinBox>(*s.view, "brushSize");
    QCOMPARE(size.value(), 1);
    // ] twice: three cells a side, centred on the pointer's cell.
    s.act("brushLarger");
    s.act("brushLarger");
    QCOMPARE(size.value(), 3);
    s.hover(s.middle_of(100, 50));
    const QImage image = s.painted();
    const QPoint top_left = s.at(99, 49).toPoint();
    const QPoint bottom_right = s.at(102, 52).toPoint() - QPoint(1, 1);
    QCOMPARE(image.pixel(top_left), MapCanvas::dragged_colour);
    QCOMPARE(image.pixel(top_left + QPoint(1, 1)), MapCanvas::outline_dark);
    QCOMPARE(image.pixel(bottom_right), MapCanvas::dragged_colour);
    QVERIFY(image.pixel(top_left - QPoint(1, 1)) != MapCanvas::dragged_colour);
    EditorState expected = state;
    for (const auto& [x, y] : rectangle(QRect(99, 49, 3, 3)))
        expected.apply_element_to_cell(x, y, 1, 39);
    s.click(s.middle_of(100, 50));
    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    // Two cells a side: the pointer's cell at the top left; and held to 1 to 16.
    s.act("brushSmaller");
    s.click(s.middle_of(110, 50));
    for (const auto& [x, y] : rectangle(QRect(110, 50, 2, 2)))
        expected.apply_element_to_cell(x, y, 1, 39);
    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    for (int i = 0; i < 20; ++i)
        s.act("brushLarger");
    QCOMPARE(size.value(), 16);
    QCOMPARE(s.canvas().brush_size(), 16);
    for (int i = 0; i < 20; ++i)
        s.act("brushSmaller");
    QCOMPARE(s.canvas().brush_size(), 1);
}

void TestWorkbench::tool_bar_and_palette_choose_with_the_panel()
{
    MapSession s;
    QSpinBox& element = child<QSpinBox>(*s.view, "elementBox");
    QComboBox& direction = child<QComboBox>(*s.view, "directionBox");
    QSpinBox& height = child<QSpinBox>(*s.view, "heightBox");
    QLineEdit& eid = child<QLineEdit>(s.panel(), "EID");
    QLineEdit& wys = child<QLineEdit>(s.panel(), "wys");
    QScrollBar& height_bar = child<QScrollBar>(s.panel(), "HScroll1");
    ElementPalette& palette = s.view->palette();

    // The panel's choice shows here: element 39 facing W, its three boxes ringed; the panel's
    // height 0 as the 1 that the Height tool lays.
    s.choose(39, 4);
    QCOMPARE(element.value(), 39);
    QCOMPARE(direction.currentText(), QStringLiteral("W"));
    QCOMPARE(palette.highlighted_boxes(), (std::vector<int>{9, 38, 39}));
    QCOMPARE(wys.text(), QStringLiteral("0"));
    QCOMPARE(height.value(), 1);
    height_bar.setValue(150);
    QCOMPARE(height.value(), 150);

    // Chosen here, the panel shows it.
    element.setValue(45);
    QCOMPARE(eid.text(), QStringLiteral("45"));
    direction.setCurrentIndex(1);
    QVERIFY(child<QRadioButton>(s.panel(), "Option2").isChecked());
    height.setValue(200);
    QCOMPARE(wys.text(), QStringLiteral("200"));
    QCOMPARE(height_bar.value(), 200);
    // Stepping passes over the nine numbers that stand for others; typing one takes the element
    // it stands for.
    element.setValue(5);
    element.stepBy(1);
    QCOMPARE(element.value(), 7);
    QCOMPARE(eid.text(), QStringLiteral("7"));
    element.setValue(10);
    QCOMPARE(element.value(), 39);
    QCOMPARE(eid.text(), QStringLiteral("39"));
    element.setValue(63);
    element.stepBy(1);
    QCOMPARE(element.value(), 65);

    // A palette box chooses its element, its substitute for one marked "x", with the main
    // palette's tooltip.
    click(palette.box(24));
    QCOMPARE(eid.text(), QStringLiteral("27"));
    QCOMPARE(element.value(), 27);
    QCOMPARE(palette.highlighted_boxes(), (std::vector<int>{24, 26}));
    QCOMPARE(child<QLabel>(palette, "paletteNumber_24").text(), QStringLiteral("x"));
    QCOMPARE(child<QLabel>(palette, "paletteNumber_26").text(), QStringLiteral("27"));
    const SeenTooltip here = tooltip_of(palette.box(30));
    const SeenTooltip main = tooltip_of(s.window->palette().box(30));
    QVERIFY(here.seen);
    QCOMPARE(here.html, main.html);
    QVERIFY(!palette.box(0).shows_placeholder());
}

void TestWorkbench::mini_map_moves_the_view()
{
    MapSession s;
    MiniMap& mini = s.view->mini_map();
    const QRect map = mini.map_rect();
    QVERIFY(map.width() >= 160 && map.width() <= mini.width() && map.height() <= mini.height());
    // The framed cells are those the view shows.
    QCOMPARE(mini.view(), s.canvas().geometry_of_map().visible_cells());
    const auto point_of = [&](double x, double y) {
        return QPointF(map.left() + (x - 1) * map.width() / 640.0, map.top() + (y - 1) * map.height() / 320.0);
    };
    const auto middle_cell = [&] {
        s.hover(QPointF(s.surface().width() / 2.0, s.surface().height() / 2.0));
        return s.readout().section(u',', 0, 1);
    };
    mouse(mini, QEvent::MouseButtonPress, point_of(500.5, 250.5), Qt::LeftButton, Qt::LeftButton);
    mouse(mini, QEvent::MouseButtonRelease, point_of(500.5, 250.5), Qt::LeftButton, Qt::NoButton);
    const QStringList at = middle_cell().remove(QStringLiteral("x ")).remove(QStringLiteral("y ")).split(u',');
    QVERIFY2(std::abs(at.value(0).trimmed().toInt() - 500) <= 1 && std::abs(at.value(1).trimmed().toInt() - 250) <= 1,
             qPrintable(at.join(u',')));
    QCOMPARE(mini.view(), s.canvas().geometry_of_map().visible_cells());
    QVERIFY(mini.frame_rect().contains(point_of(500.5, 250.5).toPoint()));
    // A drag takes the view along.
    mouse(mini, QEvent::MouseButtonPress, point_of(100.5, 60.5), Qt::LeftButton, Qt::LeftButton);
    mouse(mini, QEvent::MouseMove, point_of(300.5, 200.5), Qt::NoButton, Qt::LeftButton);
    mouse(mini, QEvent::MouseButtonRelease, point_of(300.5, 200.5), Qt::LeftButton, Qt::NoButton);
    QVERIFY(s.canvas().geometry_of_map().visible_cells().contains(QPoint(300, 200)));
    // Its frame in two tones.
    const QImage drawn = mini.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.pixel(mini.frame_rect().topLeft()), MiniMap::frame_light);
    QCOMPARE(drawn.pixel(mini.frame_rect().topLeft() + QPoint(1, 1)), MiniMap::frame_dark);
}

void TestWorkbench::menus_hold_the_main_windows_actions()
{
    MapSession s;
    const auto items = [&](const char* menu) {
        QStringList names;
        for (QAction* a : child<QMenu>(*s.view, menu).actions())
            names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return names;
    };
    // The recent files as a menu of their own.
    QCOMPARE(items("mapFileMenu"),
             (QStringList{"newmap", "open", "open_el", "Save_m", "save_el", "|", "", "|", "exportpicture"}));
    QCOMPARE(child<QMenu>(*s.view, "mapFileMenu").actions().at(6)->menu(), &child<QMenu>(*s.window, "recentFiles"));
    QCOMPARE(items("mapEditMenu"),
             (QStringList{"undo", "redo", "|", "cut", "copy", "paste", "delete", "|", "selectAll", "selectNone", "|",
                          "replace", "|", "heightsfrompicture", "terrainfrompicture"}));
    QCOMPARE(items("mapViewMenu").mid(0, 9), (QStringList{"grid", "heights", "relief", "unknowncodes", "|", "zoomIn",
                                                          "zoomOut", "fitMap", "goToAction"}));
    // The very actions of the main window's menus, not copies: one object, one state.
    for (const char* name : {"newmap", "open", "open_el", "Save_m", "save_el", "exportpicture", "undo", "redo",
                             "heightsfrompicture", "terrainfrompicture", "grid", "heights", "relief", "unknowncodes"}) {
        QAction* shown = nullptr;
        for (QMenu* menu : s.view->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(name))
                    shown = a;
        QCOMPARE(shown, &child<QAction>(*s.window, name));
    }
    // Undo from the map view's menu takes back a step of the main window's panel.
    const QByteArray before = content_snapshot(s.state());
    click(child<QPushButton>(s.panel(), "apply"));
    QVERIFY(content_snapshot(s.state()) != before);
    child<QMenu>(*s.view, "mapEditMenu").actions().at(0)->trigger();
    QCOMPARE(content_snapshot(s.state()), before);
}

void TestWorkbench::keys_work_from_every_window_but_not_in_a_text_box()
{
    MapSession s;
    MainWindow& main = *s.window;
    child<QAction>(main, "mapzoom").trigger();
    ZoomEditor& editor = *main.zoom_editor();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // The map view's tool, edit and zoom keys from the main window.
    QTest::keyClick(&main, Qt::Key_S);
    QVERIFY(child<QAction>(*s.view, "selectRectangle").isChecked());
    QTest::keyClick(&main, Qt::Key_F);
    QVERIFY(child<QAction>(*s.view, "fill").isChecked());
    QTest::keyClick(&main, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(s.document().selection().count(), std::size_t{204800});
    QTest::keyClick(&main, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(s.document().selection().empty());
    const QString zoom = s.zoom_text();
    QTest::keyClick(&main, Qt::Key_Minus);
    QVERIFY(s.zoom_text() != zoom);
    QTest::keyClick(&main, Qt::Key_BracketRight);
    QCOMPARE(s.canvas().brush_size(), 2);
    // In a text box of another window the keys are the text's.
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QLineEdit& column = child<QLineEdit>(editor, "Text1_0");
    column.setFocus();
    column.setText(QStringLiteral("1"));
    QTest::keyClick(&column, Qt::Key_B);
    QTest::keyClick(&column, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&column, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(column.text(), QStringLiteral("1b"));
    QCOMPARE(column.selectedText(), QStringLiteral("1b"));
    QVERIFY(child<QAction>(*s.view, "fill").isChecked());
    QVERIFY(s.document().selection().empty());
    QVERIFY(!s.canvas().fitted());
    // With the map view closed its keys do nothing.
    s.view->close();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_B);
    QVERIFY(child<QAction>(*s.view, "fill").isChecked());
}

QTEST_MAIN(TestWorkbench)
#include "test_workbench.moc"
