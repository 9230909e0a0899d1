// The main window on a real X server: after "New map" and "Refresh area" with 1, the screen
// shows the sea on the overview and the palette's first thumbnail at its place; the map view over
// a small painted island shows the real tiles at 64 pixels a cell and the overview colours at 2.

#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

using namespace quarnel;
using namespace quarnel::test;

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
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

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

    // Every sampled cell's pixel is the sea.
    OverviewCanvas& canvas = w->overview();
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
}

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

}  // namespace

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
        QTest::qWait(400);
        const QImage screen = grab_screen();
        QVERIFY(screen.save(QDir::current().absoluteFilePath(QString::fromLatin1(look.file))));
        qInfo("screenshot: %s", look.file);
        const QPoint origin = surface.mapToGlobal(QPoint(0, 0));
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
        // What the window shows is what the view paints into an image of its own.
        QImage painted(surface.size(), QImage::Format_RGB32);
        {
            QPainter painter(&painted);
            canvas.paint_view(painter, painted.rect());
        }
        QCOMPARE(screen.copy(QRect(origin, surface.size())), painted);
    }
}

QTEST_MAIN(XvfbScreenshot)
#include "xvfb_screenshot.moc"
