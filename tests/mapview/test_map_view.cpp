// The map view through the real windows: each tool's result on the map byte for byte and its undo
// in one step, the picker into the panel, zoom about the pointer, panning, the readout over known
// cells, the outlines of the panel's corners, of the zoomed editor's view and of a rectangle
// being dragged, in two tones, the overlays, Go to, the keys, the View menu and the window's
// place kept between runs; a brush click repainting its cell alone, the wheel's half notches and
// Escape during a drag.

#include "files/SettingsFile.h"
#include "tests/support/Files.h"
#include "tests/support/Gifs.h"
#include "tests/support/MapViewSession.h"
#include "tests/support/Pictures.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/zoom/ElementZoom.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Element 39 facing E is code 65, element 45 facing N code 14, element 10 facing N code 1 (picture
// 391.gif, colour 0x80FFFF), element 25 facing S code 136 (picture 253.gif).
constexpr std::uint8_t kForestEast = 65;

// A tool's gesture in map points, and what it is to lay.
struct Gesture {
    const char* tool;
    bool heights = false;
    std::vector<QPointF> points;  // press at the first, moves to the others, release at the last
    Qt::KeyboardModifiers keys = Qt::NoModifier;
};

// The cells a straight line from a to b passes through, found by walking it in tiny steps.
std::set<std::pair<int, int>> cells_along(QPointF a, QPointF b)
{
    std::set<std::pair<int, int>> cells;
    constexpr int kSteps = 100000;
    for (int i = 0; i <= kSteps; ++i) {
        const QPointF p = a + (b - a) * (static_cast<double>(i) / kSteps);
        cells.insert({static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))});
    }
    return cells;
}

// A tile set of the test's own in folder: the bundled pictures, each made by `make` from the
// bundled one (null: left out), their times an hour back as a set long in place has them.
void make_tile_set(const QString& folder, const std::function<QImage(const QImage&, const QString&)>& make)
{
    const std::filesystem::path bundled = bundled_tiles().root();
    for (const char* sub : {"gif32", "gif64"}) {
        QVERIFY(QDir().mkpath(folder + u'/' + QLatin1String(sub)));
        const QDir from(QString::fromStdString((bundled / sub).string()));
        for (const QString& name : from.entryList(QDir::Files)) {
            const QImage picture = make(QImage(from.filePath(name)), QLatin1String(sub) + u'/' + name);
            if (picture.isNull())
                continue;
            const QString file = folder + u'/' + QLatin1String(sub) + u'/' + name;
            QVERIFY(write_file(file, gif_bytes(picture)));
            std::filesystem::last_write_time(file.toStdString(),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        }
    }
}

QImage plain_picture(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Whether every pixel of the picture is that colour.
bool all_of(const QImage& picture, QRgb colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != colour)
                return false;
    return !rgb.isNull();
}

}  // namespace

Q_DECLARE_METATYPE(Gesture)

class TestMapView : public QObject {
    Q_OBJECT

    QTemporaryDir settings_;

private slots:
    void initTestCase()
    {
        // The window's place goes to a folder of this run's own, never the user's settings.
        QVERIFY(settings_.isValid());
        SettingsFile::use_for_program(settings_.filePath(QStringLiteral("quarnel.conf")));
    }

    void tools_change_the_map_and_undo_in_one_step_data();
    void tools_change_the_map_and_undo_in_one_step();
    void picker_takes_the_cell_into_the_panel_data();
    void picker_takes_the_cell_into_the_panel();
    void strokes_show_on_the_overview_and_the_zoomed_editor();
    void zoom_about_the_pointer_keeps_the_cell_under_it_data();
    void zoom_about_the_pointer_keeps_the_cell_under_it();
    void wheel_and_drags_move_the_map();
    void readout_over_known_cells();
    void outlines_in_two_tones_show_on_every_tile_data();
    void outlines_in_two_tones_show_on_every_tile();
    void escape_gives_up_a_rectangle_being_dragged();
    void a_brush_click_repaints_its_cell_alone();
    void two_half_notches_make_one_zoom_step();
    void overlays();
    void go_to();
    void double_click_moves_the_zoomed_editor();
    void keys_turn_the_direction_and_the_tool_bar_shows_the_tile();
    void view_menu_opens_one_window_that_keeps_its_place();
    void tiles_changed_on_disk_show_in_every_window();
    void big_tiles_zoom_and_show_as_small_ones();
};

void TestMapView::tools_change_the_map_and_undo_in_one_step_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QList<QPoint>>("cells");  // the cells that take the element or the height
    const auto cell_list = [](std::initializer_list<std::pair<int, int>> cells) {
        QList<QPoint> list;
        for (const auto& [x, y] : cells)
            list << QPoint(x, y);
        return list;
    };
    QTest::newRow("brush, a click") << Gesture{"brush", false, {{100.5, 50.5}}} << cell_list({{100, 50}});

    // Ten cells apart in one move: every cell the line crosses is painted. The line meets no
    // cell corner exactly, so the cells it passes through are one set.
    const QPointF from(95.5, 45.5);
    const QPointF to(105.5, 49.5);
    QList<QPoint> crossed;
    for (const auto& [x, y] : cells_along(from, to))
        crossed << QPoint(x, y);
    QTest::newRow("brush, a fast drag") << Gesture{"brush", false, {from, to}} << crossed;

    QList<QPoint> box;
    for (int y = 55; y <= 58; ++y)
        for (int x = 104; x <= 110; ++x)
            box << QPoint(x, y);
    QTest::newRow("rectangle, dragged from its bottom right")
        << Gesture{"rectangle", false, {{110.5, 58.5}, {106.5, 56.5}, {104.5, 55.5}}} << box;

    // The sea of columns 90 to 94, rows 40 to 44, walled in by element 45 on its right and below
    // (see the fixture), and the map's edge nowhere near: 25 cells. Another sea cell of another
    // picture (the code is what counts) lies inside it.
    QList<QPoint> lake;
    for (int y = 40; y <= 44; ++y)
        for (int x = 90; x <= 94; ++x)
            lake << QPoint(x, y);
    QTest::newRow("fill, bounded by other codes") << Gesture{"fill", false, {{92.5, 42.5}}} << lake;

    // The sea outside the lake's walls reaches every edge of the map, row 320 too.
    QList<QPoint> sea{QPoint(100, 50)};
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            if ((x < 89 || x > 95 || y < 39 || y > 45) && QPoint(x, y) != QPoint(100, 50))
                sea << QPoint(x, y);
    QTest::newRow("fill, out to the map's edges") << Gesture{"fill", false, {{100.5, 50.5}}} << sea;

    QTest::newRow("height brush, a drag") << Gesture{"brush", true, {{98.5, 52.5}, {101.5, 52.5}}}
                                          << cell_list({{98, 52}, {99, 52}, {100, 52}, {101, 52}});
    QList<QPoint> height_box;
    for (int y = 47; y <= 48; ++y)
        for (int x = 97; x <= 99; ++x)
            height_box << QPoint(x, y);
    QTest::newRow("height rectangle, reversed")
        << Gesture{"rectangle", true, {{99.5, 48.5}, {97.5, 47.5}}} << height_box;
}

void TestMapView::tools_change_the_map_and_undo_in_one_step()
{
    QFETCH(Gesture, gesture);
    QFETCH(QList<QPoint>, cells);
    MapSession s;
    EditorState& state = s.state();
    // A wall of element 45 round the lake: column 95 of rows 39 to 45, row 45 of columns 89 to 95,
    // and column 89 and row 39 too; inside, one sea cell of element 68 facing S (code 130 as well).
    for (int i = 89; i <= 95; ++i) {
        state.apply_element_to_cell(95, i - 50, 1, 45);
        state.apply_element_to_cell(i, 45, 1, 45);
        state.apply_element_to_cell(89, i - 50, 1, 45);
        state.apply_element_to_cell(i, 39, 1, 45);
    }
    state.apply_element_to_cell(93, 41, 3, 68);
    QCOMPARE(state.terrain.cell(93, 41).code, std::uint8_t{130});
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            state.elevation.second(x, y) = static_cast<std::uint8_t>(x + y);
    s.canvas().map_changed();
    s.choose(39, 2);
    child<QScrollBar>(s.panel(), "HScroll1").setValue(77);
    child<QAction>(*s.view, gesture.tool).trigger();
    if (gesture.heights)
        child<QAction>(*s.view, "heightTool").trigger();
    state.map_saved = 1;
    state.elevation_saved = 1;

    EditorState expected = state;
    for (const QPoint& c : cells) {
        if (gesture.heights)
            expected.set_cell_height(c.x(), c.y(), 77);
        else
            expected.apply_element_to_cell(c.x(), c.y(), 2, 39);
    }
    const QByteArray before = content_snapshot(state);
    const int steps = s.window->history().stack().count();
    const QPoint first_cell = s.middle_of(cells.first().x(), cells.first().y()).toPoint();
    const QRgb shown_before = s.painted().pixel(first_cell);

    QWidget& surface = s.surface();
    const std::vector<QPointF>& points = gesture.points;
    mouse(surface, QEvent::MouseButtonPress, s.at(points.front().x(), points.front().y()), Qt::LeftButton,
          Qt::LeftButton, gesture.keys);
    for (std::size_t i = 1; i < points.size(); ++i)
        mouse(surface, QEvent::MouseMove, s.at(points[i].x(), points[i].y()), Qt::NoButton, Qt::LeftButton);
    mouse(surface, QEvent::MouseButtonRelease, s.at(points.back().x(), points.back().y()), Qt::LeftButton,
          Qt::NoButton);

    QVERIFY2(first_difference(state, expected).isEmpty(), qPrintable(first_difference(state, expected)));
    if (!gesture.heights)
        QCOMPARE(state.terrain.cell(cells.first().x(), cells.first().y()).code, kForestEast);
    QCOMPARE(state.map_saved, static_cast<std::int16_t>(gesture.heights ? 1 : 0));
    QCOMPARE(state.elevation_saved, static_cast<std::int16_t>(gesture.heights ? 0 : 1));
    QCOMPARE(s.window->history().stack().count(), steps + 1);
    child<QAction>(*s.window, "undo").trigger();
    QCOMPARE(content_snapshot(state), before);
    child<QAction>(*s.window, "redo").trigger();
    QCOMPARE(content_snapshot(state), content_snapshot(expected));
    // What the view shows follows: the element's tile where the sea was.
    if (!gesture.heights)
        QVERIFY(s.painted().pixel(first_cell) != shown_before);
}

void TestMapView::picker_takes_the_cell_into_the_panel_data()
{
    QTest::addColumn<bool>("alt");           // Alt+click with the brush, else the picker tool
    QTest::addColumn<int>("kind");           // 0: element 10 N, 1: element 25 S, 2: code 60
    QTest::addColumn<QString>("element");    // EID afterwards
    QTest::addColumn<QString>("direction");  // the option selected afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("element 10 gives its substitute 39") << false << 0 << "39"
                                                        << "Option1"
                                                        << "Took element 39 N and height 9 from x 100, y 50";
    QTest::newRow("element 25 gives 27, with Alt and the brush") << true << 1 << "27"
                                                                 << "Option3"
                                                                 << "Took element 27 S and height 9 from x 100, y 50";
    QTest::newRow("a code of no element takes the height alone")
        << false << 2 << "12"
        << "Option2"
        << "x 100, y 50 holds code 60, which names no element: took its height 9";
}

void TestMapView::picker_takes_the_cell_into_the_panel()
{
    QFETCH(bool, alt);
    QFETCH(int, kind);
    QFETCH(QString, element);
    QFETCH(QString, direction);
    QFETCH(QString, message);
    MapSession s;
    EditorState& state = s.state();
    if (kind == 0)
        state.apply_element_to_cell(100, 50, 1, 10);
    else if (kind == 1)
        state.apply_element_to_cell(100, 50, 3, 25);
    else
        state.terrain.cell(100, 50).code = 60;
    state.set_cell_height(100, 50, 9);
    state.elevation.second(100, 50) = 200;
    s.choose(12, 2);
    child<QAction>(*s.view, alt ? "brush" : "picker").trigger();
    const QByteArray before = snapshot(state);
    const int steps = s.window->history().stack().count();

    s.click(s.middle_of(100, 50), alt ? Qt::AltModifier : Qt::NoModifier);

    QCOMPARE(child<QLineEdit>(s.panel(), "EID").text(), element);
    QVERIFY(child<QRadioButton>(s.panel(), direction.toLatin1().constData()).isChecked());
    QCOMPARE(child<QLineEdit>(s.panel(), "wys").text(), QStringLiteral("9"));
    QCOMPARE(child<QScrollBar>(s.panel(), "HScroll1").value(), 9);
    QCOMPARE(s.view->statusBar()->currentMessage(), message);
    // Picking changes nothing and is no step.
    QCOMPARE(snapshot(state), before);
    QCOMPARE(s.window->history().stack().count(), steps);
    // The tools lay what was picked.
    child<QAction>(*s.view, "brush").trigger();
    s.click(s.middle_of(101, 50));
    const std::uint8_t codes[] = {1 + 0 * 64, 8 + 2 * 64, 5 + 1 * 64};  // 39 N, 27 S, 12 E
    QCOMPARE(state.terrain.cell(101, 50).code, codes[kind]);
}

void TestMapView::strokes_show_on_the_overview_and_the_zoomed_editor()
{
    MapSession s;
    child<QAction>(*s.window, "mapzoom").trigger();
    ZoomEditor& editor = *s.window->zoom_editor();
    child<QScrollBar>(editor, "HScroll2").setValue(100);
    child<QScrollBar>(editor, "VScroll1").setValue(50);
    s.choose(39, 1);
    child<QAction>(*s.view, "brush").trigger();
    s.click(s.middle_of(101, 49));
    // Element 39's colour 0x008000 on the overview; its tile in the zoomed editor's box 8.
    OverviewCanvas& overview = s.window->overview();
    // Cell (101, 49) holds the centre of drawing-area pixel (104, 39): 640 columns over 665
    // pixels and 320 rows over 263.
    QCOMPARE(overview.image().pixel(104, 39), qRgb(0, 0x80, 0));
    QVERIFY(child<PictureBox>(editor, "Picture1_8").picture_file().endsWith(QStringLiteral("391.gif")));
    // The rectangle panel's Apply element shows on the map view too.
    child<QScrollBar>(s.panel(), "VScroll1").setValue(98);
    child<QScrollBar>(s.panel(), "VScroll2").setValue(98);
    child<QScrollBar>(s.panel(), "VScroll3").setValue(52);
    child<QScrollBar>(s.panel(), "VScroll4").setValue(52);
    const QRgb sea_pixel = s.painted().pixel(s.middle_of(98, 52).toPoint());
    click(child<QPushButton>(s.panel(), "apply"));
    QVERIFY(s.painted().pixel(s.middle_of(98, 52).toPoint()) != sea_pixel);
}

void TestMapView::zoom_about_the_pointer_keeps_the_cell_under_it_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("steps");
    QTest::newRow("Ctrl+wheel in") << "wheel" << 3;
    QTest::newRow("Ctrl+wheel out") << "wheel" << -4;
    QTest::newRow("+ key") << "keys" << 2;
    QTest::newRow("- key") << "keys" << -3;
}

void TestMapView::zoom_about_the_pointer_keeps_the_cell_under_it()
{
    QFETCH(QString, how);
    QFETCH(int, steps);
    MapSession s;
    s.look_at(200, 120, 8);
    for (const QPointF pointer : {s.middle_of(190, 111), s.middle_of(214, 126), s.middle_of(200, 120)}) {
        s.hover(pointer);
        const QString under = s.readout();
        QVERIFY(under.startsWith(u"x "));
        const QString zoom = s.zoom_text();
        for (int i = 0; i < std::abs(steps); ++i) {
            if (how == u"wheel")
                wheel(s.surface(), pointer, QPoint(0, steps > 0 ? 120 : -120), Qt::ControlModifier);
            else
                QTest::keyClick(&s.canvas(), steps > 0 ? Qt::Key_Plus : Qt::Key_Minus);
        }
        QVERIFY(s.zoom_text() != zoom);
        s.hover(pointer);
        QCOMPARE(s.readout(), under);
        s.look_at(200, 120, 8);
    }
}

void TestMapView::wheel_and_drags_move_the_map()
{
    MapSession s;
    const QPointF p = s.middle_of(100, 50);
    const auto under = [&](QPointF at) {
        s.hover(at);
        return s.readout().section(u',', 0, 1);
    };
    // The middle button drags the map: the cell at the press is under the pointer at the release.
    mouse(s.surface(), QEvent::MouseButtonPress, p, Qt::MiddleButton, Qt::MiddleButton);
    mouse(s.surface(), QEvent::MouseMove, p + QPointF(-80, 48), Qt::NoButton, Qt::MiddleButton);
    mouse(s.surface(), QEvent::MouseButtonRelease, p + QPointF(-80, 48), Qt::MiddleButton, Qt::NoButton);
    QCOMPARE(under(p + QPointF(-80, 48)), QStringLiteral("x 100, y 50"));
    // So does the left button with Space held, and it paints nothing.
    s.look_at(100, 50, 16);
    const QByteArray before = content_snapshot(s.state());
    QTest::keyPress(&s.canvas(), Qt::Key_Space);
    mouse(s.surface(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseMove, p + QPointF(32, 0), Qt::NoButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseButtonRelease, p + QPointF(32, 0), Qt::LeftButton, Qt::NoButton);
    QTest::keyRelease(&s.canvas(), Qt::Key_Space);
    QCOMPARE(content_snapshot(s.state()), before);
    QCOMPARE(under(p + QPointF(32, 0)), QStringLiteral("x 100, y 50"));
    // The wheel scrolls down, Shift+wheel sideways: a notch is 60 pixels, here 3.75 cells.
    s.look_at(100, 50, 16);
    wheel(s.surface(), p, QPoint(0, -120), Qt::NoModifier);
    QCOMPARE(under(p - QPointF(0, 64)), QStringLiteral("x 100, y 50"));
    wheel(s.surface(), p, QPoint(0, -120), Qt::ShiftModifier);
    QCOMPARE(under(p - QPointF(64, 64)), QStringLiteral("x 100, y 50"));
}

void TestMapView::readout_over_known_cells()
{
    MapSession s;
    EditorState& state = s.state();
    state.apply_element_to_cell(100, 50, 2, 39);
    state.elevation.first(100, 50) = 7;
    state.elevation.second(100, 50) = 200;
    state.apply_element_to_cell(101, 50, 1, 10);
    state.terrain.cell(102, 50).code = 60;
    state.terrain.cell(103, 50) = TerrainCell{};
    s.hover(s.middle_of(100, 50));
    QCOMPARE(s.readout(), QStringLiteral("x 100, y 50, element 39 E, code 65, picture 392.gif, heights 7 and 200"));
    s.hover(s.middle_of(101, 50));
    QCOMPARE(s.readout(), QStringLiteral("x 101, y 50, element 10 N, code 1, picture 391.gif, heights 0 and 0"));
    s.hover(s.middle_of(102, 50));
    QCOMPARE(s.readout(), QStringLiteral("x 102, y 50, no element, code 60, picture 681.gif, heights 0 and 0"));
    s.hover(s.middle_of(103, 50));
    QCOMPARE(s.readout(), QStringLiteral("x 103, y 50, element 30 N, code 0, picture none, heights 0 and 0"));
    // New map's sea: code 130 is element 68 facing S, though its picture faces N.
    s.hover(s.middle_of(100, 51));
    QCOMPARE(s.readout(), QStringLiteral("x 100, y 51, element 68 S, code 130, picture 681.gif, heights 0 and 0"));
    // A change under the still pointer shows at once; off the map there is nothing to read.
    s.choose(45, 4);
    s.click(s.middle_of(100, 51));
    QCOMPARE(s.readout(), QStringLiteral("x 100, y 51, element 45 W, code 206, picture 454.gif, heights 0 and 0"));
    s.look_at(1, 1, 16);
    s.hover(s.middle_of(0, 1));
    QCOMPARE(s.readout(), QString());
}

void TestMapView::outlines_in_two_tones_show_on_every_tile_data()
{
    QTest::addColumn<QString>("outline");
    QTest::newRow("the panel's corners") << "corners";
    QTest::newRow("the zoomed editor's view") << "zoom view";
    QTest::newRow("a rectangle being dragged") << "dragged";
}

void TestMapView::outlines_in_two_tones_show_on_every_tile()
{
    QFETCH(QString, outline);
    MapSession s;
    EditorState& state = s.state();
    const QRgb colour = outline == u"corners"     ? MapCanvas::corners_colour
                        : outline == u"zoom view" ? MapCanvas::zoom_view_colour
                                                  : MapCanvas::dragged_colour;
    // The cells framed: (96, 46) to (104, 54), the zoomed editor's 5 x 5 view within them framed
    // on its own from (98, 48).
    if (outline == u"corners") {
        child<QScrollBar>(s.panel(), "VScroll1").setValue(104);
        child<QScrollBar>(s.panel(), "VScroll2").setValue(96);
        child<QScrollBar>(s.panel(), "VScroll3").setValue(54);
        child<QScrollBar>(s.panel(), "VScroll4").setValue(46);
    } else if (outline == u"zoom view") {
        child<QAction>(*s.window, "mapzoom").trigger();
        child<QScrollBar>(*s.window->zoom_editor(), "HScroll2").setValue(100);
        child<QScrollBar>(*s.window->zoom_editor(), "VScroll1").setValue(50);
    } else {
        s.act("rectangle");
        mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(96, 46), Qt::LeftButton, Qt::LeftButton);
        mouse(s.surface(), QEvent::MouseMove, s.middle_of(104, 54), Qt::NoButton, Qt::LeftButton);
    }
    const QRect cells = outline == u"zoom view" ? QRect(98, 48, 5, 5) : QRect(96, 46, 9, 9);
    const QRect frame = s.canvas().geometry_of_map().cell_pixels(cells);
    // Under the frame's top edge, each element's tile in turn: its outer pixel in its colour, its
    // inner one in the dark tone, one of which stands out (3:1) from the tile's colour.
    for (ElementId e = 1; e <= 68; ++e) {
        for (int x = cells.left(); x <= cells.right(); ++x)
            state.apply_element_to_cell(x, cells.top(), 1 + e % 4, e);
        s.canvas().map_changed();
        const QImage shown = s.painted();
        for (int px = frame.left() + 2; px < frame.right() - 1; ++px) {
            QCOMPARE(shown.pixel(px, frame.top()), colour);
            QCOMPARE(shown.pixel(px, frame.top() + 1), MapCanvas::outline_dark);
        }
        // The tile's colour: the mean of its pixels as the view draws them.
        const QImage tile
            = QImage(
                  QString::fromStdString(
                      bundled_tiles().tile_file(state.terrain.cell(cells.left(), cells.top()).picture.text()).string()))
                  .convertToFormat(QImage::Format_RGB32);
        double red = 0, green = 0, blue = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x) {
                red += qRed(tile.pixel(x, y));
                green += qGreen(tile.pixel(x, y));
                blue += qBlue(tile.pixel(x, y));
            }
        const double n = static_cast<double>(tile.width()) * tile.height();
        const QRgb mean = qRgb(static_cast<int>(red / n), static_cast<int>(green / n), static_cast<int>(blue / n));
        QVERIFY2(std::max(contrast(colour, mean), contrast(MapCanvas::outline_dark, mean)) >= 3.0,
                 qPrintable(QStringLiteral("element %1").arg(e)));
    }
    // The corners of the frame too; just outside it the map.
    const QImage image = s.painted();
    QCOMPARE(image.pixel(frame.topLeft()), colour);
    QCOMPARE(image.pixel(frame.bottomRight()), colour);
    QCOMPARE(image.pixel(frame.bottomRight() - QPoint(1, 1)), MapCanvas::outline_dark);
    QVERIFY(image.pixel(frame.bottomRight() + QPoint(1, 1)) != colour);
    // The rectangle being dragged tells its size beside the pointer, and is no step until let go.
    if (outline == u"dragged") {
        QCOMPARE(s.canvas().size_text(), QStringLiteral("9 x 9"));
        const QRect label = s.canvas().size_label();
        QVERIFY(label.contains(s.middle_of(104, 54).toPoint() + QPoint(20, 20)));
        QCOMPARE(image.pixel(label.topLeft()), MapCanvas::dragged_colour);
        QCOMPARE(image.pixel(label.topLeft() + QPoint(1, 1)), MapCanvas::outline_dark);
        mouse(s.surface(), QEvent::MouseMove, s.middle_of(107, 51), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(s.canvas().size_text(), QStringLiteral("12 x 6"));
    }
    // The window system's paint shows the same as the painter on an image.
    QCOMPARE(s.surface().grab().toImage().convertToFormat(QImage::Format_RGB32), s.painted());
}

void TestMapView::escape_gives_up_a_rectangle_being_dragged()
{
    MapSession s;
    s.choose(39, 1);
    s.act("rectangle");
    const QByteArray before = snapshot(s.state());
    const int steps = s.window->history().stack().count();
    mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(96, 46), Qt::LeftButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseMove, s.middle_of(104, 54), Qt::NoButton, Qt::LeftButton);
    QTest::keyClick(&s.canvas(), Qt::Key_Escape);
    QCOMPARE(s.canvas().size_text(), QString());
    mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(104, 54), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(snapshot(s.state()), before);
    QCOMPARE(s.window->history().stack().count(), steps);
    QVERIFY(s.painted().pixel(s.at(96, 46).toPoint()) != MapCanvas::dragged_colour);
}

void TestMapView::a_brush_click_repaints_its_cell_alone()
{
    MapSession s;
    s.choose(39, 1);
    s.act("brush");
    s.hover(s.middle_of(100, 50));
    QCoreApplication::processEvents();
    QRegion painted;
    struct Log final : QObject {
        QRegion& region;
        explicit Log(QRegion& r) : region(r) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log(painted);
    s.surface().installEventFilter(&log);
    mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(100, 50), Qt::LeftButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(100, 50), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    s.surface().removeEventFilter(&log);
    // The cell's pixels and a pixel round them, no more.
    const QRect cell = s.canvas().geometry_of_map().cell_pixels(QRect(100, 50, 1, 1));
    QVERIFY(painted.contains(cell));
    QVERIFY2(cell.adjusted(-1, -1, 1, 1).contains(painted.boundingRect()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(painted.boundingRect().width())
                            .arg(painted.boundingRect().height())
                            .arg(painted.boundingRect().x())
                            .arg(painted.boundingRect().y())));
}

void TestMapView::two_half_notches_make_one_zoom_step()
{
    MapSession s;
    const QPointF pointer = s.middle_of(100, 50);
    wheel(s.surface(), pointer, QPoint(0, 60), Qt::ControlModifier);
    QCOMPARE(s.zoom_text(), QStringLiteral("16 pixels a cell"));
    wheel(s.surface(), pointer, QPoint(0, 60), Qt::ControlModifier);
    QCOMPARE(s.zoom_text(), QStringLiteral("24 pixels a cell"));
    wheel(s.surface(), pointer, QPoint(0, -60), Qt::ControlModifier);
    wheel(s.surface(), pointer, QPoint(0, -60), Qt::ControlModifier);
    QCOMPARE(s.zoom_text(), QStringLiteral("16 pixels a cell"));
}

void TestMapView::overlays()
{
    MapSession s;
    EditorState& state = s.state();
    state.terrain.cell(101, 50).code = 60;
    state.elevation.first(100, 51) = 255;
    const QImage plain = s.painted();
    const QPoint corner = s.at(100, 50).toPoint();  // the top-left pixel of cell (100, 50)
    const QPoint inside = corner + QPoint(5, 5);

    // Grid lines at 16 pixels a cell darken the cells' first row and column, and only those.
    child<QAction>(*s.window, "grid").trigger();
    QImage grid = s.painted();
    QVERIFY(qGray(grid.pixel(corner + QPoint(3, 0))) < qGray(plain.pixel(corner + QPoint(3, 0))));
    QVERIFY(qGray(grid.pixel(corner + QPoint(0, 7))) < qGray(plain.pixel(corner + QPoint(0, 7))));
    QCOMPARE(grid.pixel(inside), plain.pixel(inside));
    // Below 16 pixels a cell there are none.
    s.look_at(100, 50, 12);
    const QImage small_grid = s.painted();
    child<QAction>(*s.window, "grid").trigger();
    QCOMPARE(s.painted(), small_grid);
    s.look_at(100, 50, 16);

    // Heights: half the ramp's white over cell (100, 51), half its deep blue (20, 40, 160) over a
    // cell at 0, with the ramp's legend from 0 to 255.
    child<QAction>(*s.window, "heights").trigger();
    const QImage heights = s.painted();
    const QRgb sea = plain.pixel(inside);
    QCOMPARE(heights.pixel(inside), qRgb(qRed(sea) / 2 + 10, qGreen(sea) / 2 + 20, qBlue(sea) / 2 + 80));
    const QRgb high = plain.pixel(s.middle_of(100, 51).toPoint());
    QCOMPARE(heights.pixel(s.middle_of(100, 51).toPoint()),
             qRgb(qRed(high) / 2 + 127, qGreen(high) / 2 + 127, qBlue(high) / 2 + 127));
    const QRect ramp = s.canvas().legend_ramp();
    QCOMPARE(heights.pixel(ramp.left(), ramp.center().y()), qRgb(20, 40, 160));
    QCOMPARE(heights.pixel(ramp.right(), ramp.center().y()), qRgb(255, 255, 255));
    child<QAction>(*s.window, "heights").trigger();

    // A code of no element framed in magenta, its tile inside; as colours, all magenta.
    child<QAction>(*s.window, "unknowncodes").trigger();
    const QImage marked = s.painted();
    QCOMPARE(marked.pixel(s.at(101, 50).toPoint()), qRgb(255, 0, 255));
    QCOMPARE(marked.pixel(s.middle_of(101, 50).toPoint()), plain.pixel(s.middle_of(101, 50).toPoint()));
    QCOMPARE(marked.pixel(s.middle_of(100, 50).toPoint()), plain.pixel(s.middle_of(100, 50).toPoint()));
    s.look_at(100, 50, 4);
    QCOMPARE(s.painted().pixel(s.middle_of(101, 50).toPoint()), qRgb(255, 0, 255));
    QCOMPARE(s.painted().pixel(s.middle_of(100, 50).toPoint()), qRgb(0, 0, 192));
}

void TestMapView::go_to()
{
    MapSession s;
    auto& box = child<QLineEdit>(*s.view, "goTo");
    const QPointF middle = s.middle_of(100, 50);
    for (const char* text : {"120, 45", " 7 300 ", "640,320"}) {
        box.setText(QString::fromLatin1(text));
        QTest::keyClick(&box, Qt::Key_Return);
        s.hover(middle);
        const QStringList numbers
            = QString::fromLatin1(text).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
        QCOMPARE(s.readout().section(u',', 0, 1), QStringLiteral("x %1, y %2").arg(numbers[0], numbers[1]));
    }
    const QPoint offset = s.canvas().geometry_of_map().offset();
    for (const char* text : {"641, 10", "10, 0", "10, 321", "ten, 5", "", "5", "1, 2, 3"}) {
        box.setText(QString::fromLatin1(text));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(s.view->statusBar()->currentMessage(),
                 QStringLiteral("\"%1\" names no cell of the map: give x from 1 to 640 and y from 1 to 320, as in "
                                "\"320, 160\"")
                     .arg(QString::fromLatin1(text)));
        QCOMPARE(s.canvas().geometry_of_map().offset(), offset);
    }
    // Ctrl+G takes the keys to the box.
    s.canvas().setFocus();
    child<QAction>(*s.view, "goToAction").trigger();
    QCOMPARE(s.view->focusWidget(), &box);
}

void TestMapView::double_click_moves_the_zoomed_editor()
{
    MapSession s;
    child<QAction>(*s.view, "picker").trigger();
    for (const auto& [cell, centre] :
         {std::pair{QPoint(104, 53), QPoint(104, 53)}, std::pair{QPoint(93, 43), QPoint(93, 43)}}) {
        mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(cell.x(), cell.y()), Qt::LeftButton, Qt::LeftButton);
        mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(cell.x(), cell.y()), Qt::LeftButton, Qt::NoButton);
        mouse(s.surface(), QEvent::MouseButtonDblClick, s.middle_of(cell.x(), cell.y()), Qt::LeftButton,
              Qt::LeftButton);
        mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(cell.x(), cell.y()), Qt::LeftButton, Qt::NoButton);
        ZoomEditor* editor = s.window->zoom_editor();
        QVERIFY(editor != nullptr && editor->isVisible());
        QCOMPARE(child<QScrollBar>(*editor, "HScroll2").value(), centre.x());
        QCOMPARE(child<QScrollBar>(*editor, "VScroll1").value(), centre.y());
        QCOMPARE(child<QLineEdit>(*editor, "Text1_2").text(), QString::number(centre.x()));
        QVERIFY(child<PictureBox>(*editor, "Picture1_12").picture_file().endsWith(QStringLiteral("681.gif")));
    }
    // Near the map's corner the view stays on the map.
    s.look_at(1, 1, 16);
    mouse(s.surface(), QEvent::MouseButtonDblClick, s.middle_of(1, 2), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(child<QScrollBar>(*s.window->zoom_editor(), "HScroll2").value(), 3);
    QCOMPARE(child<QScrollBar>(*s.window->zoom_editor(), "VScroll1").value(), 3);
}

void TestMapView::keys_turn_the_direction_and_the_tool_bar_shows_the_tile()
{
    MapSession s;
    s.choose(39, 1);
    QCOMPARE(child<QLabel>(*s.view, "chosenElement").text().trimmed(), QStringLiteral("39 N"));
    const QImage tile = QImage(QString::fromStdString(bundled_tiles().tile_file("391.gif").string()))
                            .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(child<QLabel>(*s.view, "chosenTile").pixmap().toImage().convertToFormat(QImage::Format_RGB32), tile);
    const char* options[] = {"Option1", "Option2", "Option3", "Option4"};
    // X turns on, N E S W; Z back.
    for (const int want : {2, 3, 4, 1, 2}) {
        QTest::keyClick(&s.canvas(), Qt::Key_X);
        QVERIFY(child<QRadioButton>(s.panel(), options[want - 1]).isChecked());
    }
    for (const int want : {1, 4, 3}) {
        QTest::keyClick(&s.canvas(), Qt::Key_Z);
        QVERIFY(child<QRadioButton>(s.panel(), options[want - 1]).isChecked());
    }
    QCOMPARE(child<QLabel>(*s.view, "chosenElement").text().trimmed(), QStringLiteral("39 S"));
    // The tools' keys.
    const std::pair<Qt::Key, const char*> keys[]
        = {{Qt::Key_R, "rectangle"}, {Qt::Key_F, "fill"}, {Qt::Key_I, "picker"}, {Qt::Key_B, "brush"}};
    for (const auto& [key, name] : keys) {
        QTest::keyClick(&s.canvas(), key);
        QVERIFY(child<QAction>(*s.view, name).isChecked());
    }
    QTest::keyClick(&s.canvas(), Qt::Key_H);
    QVERIFY(child<QAction>(*s.view, "heightTool").isChecked());
    QVERIFY(s.canvas().height_mode());
    // Every command's key is shown: in the map view's menus, which list them beside the commands.
    const std::pair<const char*, const char*> commands[]
        = {{"brush", "B"},        {"rectangle", "R"},       {"fill", "F"},
           {"picker", "I"},       {"selectRectangle", "S"}, {"selectSame", "W"},
           {"heightTool", "H"},   {"turnBack", "Z"},        {"turnOn", "X"},
           {"brushSmaller", "["}, {"brushLarger", "]"},     {"zoomIn", "+"},
           {"zoomOut", "-"},      {"fitMap", "Ctrl+0"},     {"goToAction", "Ctrl+G"},
           {"cut", "Ctrl+X"},     {"copy", "Ctrl+C"},       {"paste", "Ctrl+V"},
           {"delete", "Del"},     {"selectAll", "Ctrl+A"},  {"selectNone", "Ctrl+Shift+A"},
           {"replace", "Ctrl+H"}};
    for (const auto& [name, key] : commands) {
        QAction& action = child<QAction>(*s.view, name);
        QCOMPARE(action.shortcut(), QKeySequence(QString::fromLatin1(key)));
        bool in_menu = false;
        for (QObject* shown : action.associatedObjects())
            in_menu = in_menu || (qobject_cast<QMenu*>(shown) != nullptr && shown->parent() != nullptr);
        QVERIFY2(in_menu, name);
    }
}

void TestMapView::view_menu_opens_one_window_that_keeps_its_place()
{
    QRect kept;
    {
        auto w = started_window();
        const QList<QAction*> top = w->menuBar()->actions();
        QCOMPARE(top.size(), 4);
        QCOMPARE(top[3]->text(), QStringLiteral("View"));
        QMenu& menu = *top[3]->menu();
        QCOMPARE(menu.objectName(), QStringLiteral("View"));
        QStringList items;
        for (QAction* a : menu.actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(items, (QStringList{"Map view", "|", "Grid", "Heights", "Relief", "Unknown codes", "|",
                                     "Export picture\u2026"}));
        QCOMPARE(menu.actions().last()->objectName(), QStringLiteral("exportpicture"));
        QAction& open = child<QAction>(*w, "mapview");
        QCOMPARE(open.shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
        open.trigger();
        MapView* first = w->map_view();
        QVERIFY(first != nullptr && first->isVisible());
        QCOMPARE(first->objectName(), QStringLiteral("MapView"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Map view"));
        QVERIFY(!first->isModal());
        // Wholly on the offscreen platform's screen of 800 x 800, so that it comes back as it was.
        first->setGeometry(QRect(60, 90, 720, 480));
        QCoreApplication::processEvents();
        kept = first->geometry();
        first->close();
        open.trigger();
        QCOMPARE(w->map_view(), first);
        QCOMPARE(w->findChildren<MapView*>().size(), 1);
        first->close();
    }
    // The next run's window comes where this one was left.
    auto w = started_window();
    child<QAction>(*w, "mapview").trigger();
    QCOMPARE(w->map_view()->geometry(), kept);
}

// Tiles rewritten or deleted while the windows are open show in each of them: the map view at its
// next paint, the palette, the zoomed editor and the element zoom at once; a deleted one as the
// placeholder. The cache tells the windows as soon as the kernel's watch tells it, or at its check
// for files the watch cannot follow.
void TestMapView::tiles_changed_on_disk_show_in_every_window()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    make_tile_set(root.path(), [](const QImage& picture, const QString&) { return picture; });
    MainWindow w{TilePictureSet(root.path().toStdString())};
    w.start();
    child<QAction>(w, "newmap").trigger();  // sea everywhere: 681.gif, element 68 facing N
    child<QAction>(w, "mapview").trigger();
    child<QAction>(w, "mapzoom").trigger();
    MapCanvas& canvas = w.map_view()->canvas();
    for (int i = 0; i < 20 && canvas.geometry_of_map().scale().pixels != 16; ++i)
        canvas.zoom_by(1, QPointF(0, 0));
    canvas.centre_on(100, 50);
    child<QScrollBar>(*w.element_zoom(), "VScroll1").setValue(68);
    const QRect cell = canvas.geometry_of_map().cell_pixels(QRect(100, 50, 1, 1));
    const auto view = [&] { return canvas.viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32); };
    QVERIFY(!all_of(view(), 0xFF000000));
    PictureBox& zoom_box = child<PictureBox>(*w.zoom_editor(), "Picture1_12");
    const PictureBox& element_image = w.element_zoom()->image();
    PictureBox& thumbnail = w.palette().box(67);
    QVERIFY(!zoom_box.shows_placeholder() && !element_image.shows_placeholder() && !thumbnail.shows_placeholder());

    const QString tile = root.path() + QStringLiteral("/gif64/681.gif");
    const QString small = root.path() + QStringLiteral("/gif32/68.gif");
    QSignalSpy told(&w.picture_cache(), &PictureCache::changed);
    const auto wait_for_both = [&] {
        QSet<QString> files;
        while (!files.contains(tile) || !files.contains(small)) {
            w.picture_cache().check_files();
            if (told.isEmpty() && !told.wait(5000))
                return false;
            for (const QList<QVariant>& call : std::as_const(told))
                for (const QString& file : call.first().toStringList())
                    files.insert(file);
            told.clear();
        }
        return true;
    };

    constexpr QRgb kNewTile = 0xFF2A9050;
    constexpr QRgb kNewThumbnail = 0xFF9A3020;
    QVERIFY(write_file(tile, gif_bytes(plain_picture(QSize(64, 64), kNewTile))));
    QVERIFY(write_file(small, gif_bytes(plain_picture(QSize(32, 32), kNewThumbnail))));
    for (const QString& file : {tile, small})
        std::filesystem::last_write_time(file.toStdString(), std::filesystem::file_time_type::clock::now()
                                                                 - std::chrono::hours(1) + std::chrono::minutes(1));
    QVERIFY(wait_for_both());
    QVERIFY(all_of(view(), kNewTile));
    QVERIFY(all_of(zoom_box.picture().toImage(), kNewTile));
    QVERIFY(all_of(element_image.picture().toImage(), kNewTile));
    QVERIFY(all_of(thumbnail.picture().toImage().copy(0, 0, 32, 32), kNewThumbnail));

    QVERIFY(QFile::remove(tile));
    QVERIFY(QFile::remove(small));
    QVERIFY(wait_for_both());
    const QImage missing = view();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(missing.pixel(x, y), placeholder_pixel(x, y, 16));
    QVERIFY(zoom_box.shows_placeholder());
    QVERIFY(element_image.shows_placeholder());
    QVERIFY(thumbnail.shows_placeholder());
}

// Tiles of 1,024 x 1,024 (the largest a tile may be) drawn as they are scaled down: the 64-pixel
// tiles each pixel made a block of 16 x 16 show the very pixels of their originals at every step
// of the zoom, the steps reach the same pixels a cell, and each big file is decoded once in all.
void TestMapView::big_tiles_zoom_and_show_as_small_ones()
{
    // The sea and four elements, one a quarter of a block around cell (100, 50).
    const auto lay = [](EditorState& state) {
        NullProgressSink progress;
        state.fill_new_map(progress);
        state.apply_element_to_rectangle(96, 46, 100, 50, 2, 39);
        state.apply_element_to_rectangle(101, 46, 105, 50, 1, 45);
        state.apply_element_to_rectangle(96, 51, 100, 55, 3, 58);
        state.apply_element_to_rectangle(101, 51, 105, 55, 4, 21);
    };
    EditorState laid;
    lay(laid);
    QStringList used;
    for (const TerrainCell& c : laid.terrain.cells())
        if (const QString name = QStringLiteral("gif64/") + QLatin1String(c.picture.text()); !used.contains(name))
            used << name;
    QCOMPARE(used.size(), 5);
    QTemporaryDir small_root;
    QTemporaryDir big_root;
    QVERIFY(small_root.isValid() && big_root.isValid());
    make_tile_set(small_root.path(),
                  [&](const QImage& picture, const QString& name) { return used.contains(name) ? picture : QImage(); });
    make_tile_set(big_root.path(), [&](const QImage& picture, const QString& name) {
        return used.contains(name) ? picture.scaled(1024, 1024) : QImage();
    });
    QCOMPARE(QImage(big_root.path() + QStringLiteral("/gif64/681.gif")).size(), QSize(1024, 1024));

    struct Side {
        std::unique_ptr<MainWindow> window;
        MapCanvas* canvas = nullptr;
    };
    std::array<Side, 2> sides;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const QString root = (i == 0 ? small_root : big_root).path();
        sides[i].window = std::make_unique<MainWindow>(TilePictureSet(root.toStdString()));
        MainWindow& w = *sides[i].window;
        w.start();
        lay(w.state());
        child<QAction>(w, "mapview").trigger();
        sides[i].canvas = &w.map_view()->canvas();
        sides[i].canvas->fit();
        sides[i].canvas->centre_on(100, 50);
    }
    QCOMPARE(sides[1].canvas->viewport()->size(), sides[0].canvas->viewport()->size());
    const int decodes = sides[1].window->picture_cache().decodes();
    QString zoom;
    // From the whole map, step by step to the closest zoom, wherever the fit lies on the ladder.
    for (int step = 0; step < 20 && zoom != QStringLiteral("128 pixels a cell"); ++step) {
        QImage shown[2];
        for (std::size_t i = 0; i < sides.size(); ++i) {
            if (step > 0)
                child<QAction>(*sides[i].window->map_view(), "zoomIn").trigger();
            shown[i] = sides[i].canvas->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
        const QString small_zoom = child<QLabel>(*sides[0].window->map_view(), "zoom").text();
        QCOMPARE(child<QLabel>(*sides[1].window->map_view(), "zoom").text(), small_zoom);
        QVERIFY2(first_difference(shown[1], shown[0]).isEmpty(),
                 qPrintable(small_zoom + QStringLiteral(": ") + first_difference(shown[1], shown[0])));
        zoom = small_zoom;
    }
    QCOMPARE(zoom, QStringLiteral("128 pixels a cell"));
    QCOMPARE(sides[1].window->picture_cache().decodes() - decodes, 5);
}

QTEST_MAIN(TestMapView)
#include "test_map_view.moc"
