// The main window on a real X server: after "New map", without a "Refresh area", the screen shows
// the sea over the whole overview and the palette's first thumbnail at its place; after a click on
// the box of element 39, the three boxes that choose it ringed; with the pointer over the overview,
// the status line under the client area telling what the cell holds; then the zoomed editor opens
// showing its tiles, with the element zoom beside it.

#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/StatusLine.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace quarnel;
using namespace quarnel::test;

class XvfbScreenshot : public QObject {
    Q_OBJECT
private slots:
    void window_on_screen();
};

void XvfbScreenshot::window_on_screen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    child<QAction>(*w, "newmap").trigger();
    // Let the window repaint.
    QTest::qWait(500);
    w->activateWindow();
    QTest::qWait(300);
    QTest::mouseClick(&w->palette().box(38), Qt::LeftButton);
    OverviewCanvas& canvas = w->overview();
    // The middle of cell (100, 50).
    const QPoint over_cell = QPointF(OverviewCanvas::border + 99.5 * OverviewCanvas::area_width / 640,
                                     OverviewCanvas::border + 49.5 * OverviewCanvas::area_height / 320)
                                 .toPoint();
    QCursor::setPos(canvas.mapToGlobal(over_cell));
    QTest::mouseMove(&canvas, over_cell);
    QTest::qWait(300);

    const QImage screen
        = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("xvfb_main_window.png"));
    QVERIFY(screen.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Every pixel of the drawing area is the sea, the right and bottom edges included.
    const QPoint area = canvas.mapToGlobal(QPoint(OverviewCanvas::border, OverviewCanvas::border));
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
    StatusLine& status = w->status_line();
    const QRect status_on_screen(status.mapToGlobal(QPoint(0, 0)), status.size());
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
    QTest::qWait(300);
    QVERIFY(!editor->frameGeometry().intersects(zoom->frameGeometry()));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(zoom->frameGeometry()));
    const QImage both = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage tile = QImage(QString::fromStdString(bundled_tiles().tile_file("681.gif").string()))
                            .convertToFormat(QImage::Format_RGB32);
    const PictureBox& centre = editor->tile_box(12);
    const QPoint inside = centre.mapToGlobal(centre.contentsRect().topLeft());
    QCOMPARE(both.copy(QRect(inside, centre.contentsRect().size())),
             tile.copy(centre.contentsRect().translated(-1, -1)));
}

QTEST_MAIN(XvfbScreenshot)
#include "xvfb_screenshot.moc"
