// The main window on a real X server: after "New map" and "Refresh area" with 1, the screen
// shows the sea on the overview and the palette's first thumbnail at its place.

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
    {
        InputBoxAnswer input(QStringLiteral("1"), false);
        QTest::mouseClick(&child<QPushButton>(*w, "refresh"), Qt::LeftButton);
        QVERIFY(input.seen.seen);
    }
    // Let the input box go and the window repaint what it covered.
    QTest::qWait(500);
    w->activateWindow();
    QTest::qWait(300);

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

    // The first thumbnail at 120, 600 twips of the client area.
    const QImage thumbnail = QImage(QString::fromStdString(bundled_tiles().thumbnail_file(1).string()))
                                 .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!thumbnail.isNull());
    const QPoint box = w->centralWidget()->mapToGlobal(QPoint(120 / 15, 600 / 15));
    QCOMPARE(screen.copy(QRect(box, thumbnail.size())), thumbnail);
    // The client background around it.
    QCOMPARE(screen.pixel(box - QPoint(2, 2)), qRgb(0xC0, 0xC0, 0xC0));
}

QTEST_MAIN(XvfbScreenshot)
#include "xvfb_screenshot.moc"
