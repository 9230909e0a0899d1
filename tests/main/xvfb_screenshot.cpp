// The main window on a real X server: after "New map", without a "Refresh area", the screen shows
// the sea over the whole overview and the palette's first thumbnail at its place; after a click on
// the box of element 39, the three boxes that choose it ringed; with the pointer over the overview,
// the status line under the client area telling what the cell holds; then the zoomed editor opens
// showing its tiles, with the element zoom beside it. The map view over a small painted island
// shows the real tiles at 64 pixels a cell and the overview colours at 2.

#include "files/SettingsFile.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/main/TilePalette.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <functional>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QImage tile_picture(const char* name)
{
    return QImage(QString::fromStdString(bundled_tiles().tile_file(name).string()))
        .convertToFormat(QImage::Format_RGB32);
}

// The panel's Apply element with element e facing d over the cells from (x1, y1) to (x2, y2).
void lay(MainWindow& w, ElementId e, Direction d, int x1, int y1, int x2, int y2)
{
    RectanglePanel& panel = w.panel();
    panel.set_element(e);
    panel.select_direction(d);
    child<QScrollBar>(panel, "VScroll1").setValue(x1);
    child<QScrollBar>(panel, "VScroll2").setValue(x2);
    child<QScrollBar>(panel, "VScroll3").setValue(y1);
    child<QScrollBar>(panel, "VScroll4").setValue(y2);
    click(child<QPushButton>(panel, "apply"));
}

QImage grab_screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen once it shows what `shows` looks for, or as it is after five seconds: what the
// windows paint reaches the X server after the events that ask for it, so the screen is grabbed
// again as events come in rather than after a pause.
QImage screen_showing(const std::function<bool(const QImage&)>& shows)
{
    QImage screen;
    // The checks that follow say what is missing when the wait ran out.
    (void)QTest::qWaitFor(
        [&] {
            screen = grab_screen();
            return shows(screen);
        },
        5000);
    return screen;
}

}  // namespace

class XvfbScreenshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void window_on_screen();
    void map_view_on_screen();

private:
    QTemporaryDir settings_;
};

void XvfbScreenshot::initTestCase()
{
    // The map view's place goes to this run's own folder.
    QVERIFY(settings_.isValid());
    SettingsFile::use_for_program(settings_.filePath(QStringLiteral("quarnel.conf")));
}

void XvfbScreenshot::window_on_screen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    child<QAction>(*w, "newmap").trigger();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(&w->palette().box(38), Qt::LeftButton);
    OverviewCanvas& canvas = w->overview();
    // The middle of cell (100, 50).
    const QPoint over_cell = QPointF(OverviewCanvas::border + 99.5 * OverviewCanvas::area_width / 640,
                                     OverviewCanvas::border + 49.5 * OverviewCanvas::area_height / 320)
                                 .toPoint();
    QCursor::setPos(canvas.mapToGlobal(over_cell));
    QTest::mouseMove(&canvas, over_cell);

    // Once the sea, the ring round box 38 and the status line as it draws itself are on screen.
    StatusLine& status = w->status_line();
    const QRect status_on_screen(status.mapToGlobal(QPoint(0, 0)), status.size());
    const QPoint area = canvas.mapToGlobal(QPoint(OverviewCanvas::border, OverviewCanvas::border));
    const QImage screen = screen_showing([&](const QImage& shown) {
        return shown.pixel(area + QPoint(664, 262)) == qRgb(0, 0, 192)
               && shown.pixel(w->palette().box(38).mapToGlobal(QPoint(-1, -1))) != qRgb(0xC0, 0xC0, 0xC0)
               && shown.copy(status_on_screen) == status.grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("xvfb_main_window.png"));
    QVERIFY(screen.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Every pixel of the drawing area is the sea, the right and bottom edges included.
    int sea = 0;
    for (int py = 0; py < 263; ++py)
        for (int px = 0; px < 665; ++px)
            sea += screen.pixel(area + QPoint(px, py)) == qRgb(0, 0, 192);
    QCOMPARE(sea, 665 * 263);
    // Just outside the drawing area lies the border, not the sea.
    QVERIFY(screen.pixel(area - QPoint(1, 1)) != qRgb(0, 0, 192));
    QVERIFY(screen.pixel(area + QPoint(665, 263)) != qRgb(0, 0, 192));

    // The first thumbnail at 120, 600 twips of the client area.
    const QImage thumbnail = QImage(QString::fromStdString(bundled_tiles().thumbnail_file(1).string()))
                                 .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!thumbnail.isNull());
    const QPoint box = w->centralWidget()->mapToGlobal(QPoint(120 / 15, 600 / 15));
    QCOMPARE(screen.copy(QRect(box, thumbnail.size())), thumbnail);
    // The client background around it.
    QCOMPARE(screen.pixel(box - QPoint(2, 2)), qRgb(0xC0, 0xC0, 0xC0));

    // A ring just outside each of boxes 9, 38 and 39, all of one colour that is not the
    // background's, and nothing around the boxes of other elements.
    const QRgb ring = screen.pixel(w->palette().box(38).mapToGlobal(QPoint(-1, -1)));
    QVERIFY(ring != qRgb(0xC0, 0xC0, 0xC0));
    for (int k = 0; k < TilePalette::box_count; ++k) {
        const QWidget& b = w->palette().box(k);
        const bool ringed = k == 9 || k == 38 || k == 39;
        const QRect around = QRect(b.mapToGlobal(QPoint(0, 0)), b.size()).adjusted(-1, -1, 1, 1);
        for (const QPoint p : {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight(),
                               QPoint(around.center().x(), around.top()), QPoint(around.left(), around.center().y())})
            QVERIFY2((screen.pixel(p) == ring) == ringed, qPrintable(QStringLiteral("box %1").arg(k)));
    }

    // The status line lies below the client area, as it draws itself, telling about the cell.
    QVERIFY(status_on_screen.top() >= w->centralWidget()->mapToGlobal(QPoint(0, 650)).y());
    QCOMPARE(child<QLabel>(status, "cellreadout").text(),
             QStringLiteral("Cell 100, 50: element 68 facing S, code 130, heights 0 and 0"));
    const QImage drawn = status.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.copy(status_on_screen), drawn);

    // The zoomed editor shows its tiles as it opens, and the element zoom stands beside it.
    w->open_zoom_editor();
    ZoomEditor* editor = w->zoom_editor();
    ElementZoom* zoom = w->element_zoom();
    QVERIFY(editor && zoom);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QVERIFY(QTest::qWaitForWindowExposed(zoom));
    QVERIFY(!editor->frameGeometry().intersects(zoom->frameGeometry()));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(zoom->frameGeometry()));
    const QImage tile = QImage(QString::fromStdString(bundled_tiles().tile_file("681.gif").string()))
                            .convertToFormat(QImage::Format_RGB32);
    const PictureBox& centre = editor->tile_box(12);
    const QRect inside(centre.mapToGlobal(centre.contentsRect().topLeft()), centre.contentsRect().size());
    const QImage expected = tile.copy(centre.contentsRect().translated(-1, -1));
    const QImage both = screen_showing([&](const QImage& shown) { return shown.copy(inside) == expected; });
    QCOMPARE(both.copy(inside), expected);
}

void XvfbScreenshot::map_view_on_screen()
{
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    child<QAction>(*w, "newmap").trigger();
    // An island of forest (element 39, 391.gif, 0x008000) round a lake cell (element 45, 451.gif,
    // 0xFF0000), in the sea of New map (681.gif, 0xC00000).
    lay(*w, 39, 1, 100, 50, 104, 53);
    lay(*w, 45, 1, 102, 51, 102, 51);
    // The panel's corners, which the map view outlines, far from the island.
    for (const char* bar : {"VScroll1", "VScroll2"})
        child<QScrollBar>(w->panel(), bar).setValue(600);
    for (const char* bar : {"VScroll3", "VScroll4"})
        child<QScrollBar>(w->panel(), bar).setValue(300);
    child<QAction>(*w, "mapview").trigger();
    MapView& view = *w->map_view();
    view.setGeometry(QRect(60, 60, 820, 640));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.raise();
    view.activateWindow();
    MapCanvas& canvas = view.canvas();
    QWidget& surface = *canvas.viewport();

    struct Look {
        int pixels;
        const char* file;
    };
    for (const Look look : {Look{64, "xvfb_map_view_64.png"}, Look{2, "xvfb_map_view_2.png"}}) {
        canvas.fit();
        for (int i = 0;
             i < 20 && child<QLabel>(view, "zoom").text() != QStringLiteral("%1 pixels a cell").arg(look.pixels); ++i)
            canvas.zoom_by(1, QPointF(0, 0));
        QCOMPARE(child<QLabel>(view, "zoom").text(), QStringLiteral("%1 pixels a cell").arg(look.pixels));
        canvas.centre_on(102, 51);
        // What the window shows is what the view paints into an image of its own, once it is
        // on screen.
        QImage painted(surface.size(), QImage::Format_RGB32);
        {
            QPainter painter(&painted);
            canvas.paint_view(painter, painted.rect());
        }
        const QPoint origin = surface.mapToGlobal(QPoint(0, 0));
        const QImage screen
            = screen_showing([&](const QImage& shown) { return shown.copy(QRect(origin, surface.size())) == painted; });
        QVERIFY(screen.save(QDir::current().absoluteFilePath(QString::fromLatin1(look.file))));
        qInfo("screenshot: %s", look.file);
        const auto cell
            = [&](int x, int y) { return canvas.geometry_of_map().cell_pixels(QRect(x, y, 1, 1)).translated(origin); };
        if (look.pixels == 64) {
            QCOMPARE(screen.copy(cell(102, 51)), tile_picture("451.gif"));
            QCOMPARE(screen.copy(cell(100, 50)), tile_picture("391.gif"));
            QCOMPARE(screen.copy(cell(104, 53)), tile_picture("391.gif"));
            QCOMPARE(screen.copy(cell(99, 52)), tile_picture("681.gif"));
        } else {
            QCOMPARE(screen.pixel(cell(102, 51).topLeft()), qRgb(0, 0, 0xFF));
            QCOMPARE(screen.pixel(cell(100, 50).topLeft()), qRgb(0, 0x80, 0));
            QCOMPARE(screen.pixel(cell(104, 53).bottomRight()), qRgb(0, 0x80, 0));
            QCOMPARE(screen.pixel(cell(99, 50).topLeft()), qRgb(0, 0, 0xC0));
            QCOMPARE(screen.pixel(cell(105, 53).topLeft()), qRgb(0, 0, 0xC0));
        }
        QCOMPARE(screen.copy(QRect(origin, surface.size())), painted);
    }
}

QTEST_MAIN(XvfbScreenshot)
#include "xvfb_screenshot.moc"
