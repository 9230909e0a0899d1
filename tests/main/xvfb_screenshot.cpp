// The main window on a real X server: after "New map" and "Refresh area" with 1, the screen
// shows the sea on the overview and the palette's first thumbnail at its place; after a click on
// the box of element 39, the three boxes that choose it ringed; with the pointer over the
// overview, the status line under the client area telling what the cell holds.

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
    {
        InputBoxAnswer input(QStringLiteral("1"), false);
        QTest::mouseClick(&child<QPushButton>(*w, "refresh"), Qt::LeftButton);
        QVERIFY(input.seen.seen);
    }
    // Let the input box go and the window repaint what it covered.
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

    // Every sampled cell's pixel is the sea.
    const QPoint area = canvas.mapToGlobal(QPoint(OverviewCanvas::border, OverviewCanvas::border));
    int sea = 0;
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const QPoint p = area + canvas.pixel_of(static_cast<float>(x), static_cast<float>(y));
            sea += screen.pixel(p) == qRgb(0, 0, 192);
        }
    QCOMPARE(sea, 640 * 320);
    // Just outside the drawing area lies the border, not the sea.
    QVERIFY(screen.pixel(area - QPoint(1, 1)) != qRgb(0, 0, 192));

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
}

QTEST_MAIN(XvfbScreenshot)
#include "xvfb_screenshot.moc"
