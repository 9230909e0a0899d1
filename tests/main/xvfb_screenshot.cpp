// The main window on a real X server: after "New map", without a "Refresh area", the screen shows
// the sea over the whole overview, and the palette's first thumbnail at its place; then the
// zoomed editor opens showing its tiles, with the element zoom beside it.

#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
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

    const QImage screen
        = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("xvfb_main_window.png"));
    QVERIFY(screen.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Every pixel of the drawing area is the sea, the right and bottom edges included.
    OverviewCanvas& canvas = w->overview();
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
