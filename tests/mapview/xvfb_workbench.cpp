// The map view on a real X server: a selection and a stamp under the pointer as the screen shows
// them at 64 and at 2 pixels a cell, and cells copied in one editor process pasted in another
// through the system clipboard.

#include "files/SettingsFile.h"
#include "tests/support/Pictures.h"
#include "tests/support/Windows.h"
#include "ui/main/RectanglePanel.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QImage grab_screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage tile_picture(std::string_view name)
{
    return QImage(QString::fromStdString(bundled_tiles().tile_file(name).string()))
        .convertToFormat(QImage::Format_RGB32);
}

// Half one colour and half the other, each channel's half rounded up.
QRgb half_and_half(QRgb a, QRgb b)
{
    return qRgb((qRed(a) + qRed(b) + 1) / 2, (qGreen(a) + qGreen(b) + 1) / 2, (qBlue(a) + qBlue(b) + 1) / 2);
}

// The map view of a started editor after "New map", shown on the screen.
MapView& open_map_view(MainWindow& w)
{
    child<QAction>(w, "newmap").trigger();
    child<QAction>(w, "mapview").trigger();
    MapView& view = *w.map_view();
    view.setGeometry(QRect(40, 40, 1150, 800));
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning("the map view did not show");
    view.raise();
    view.activateWindow();
    QTest::qWait(200);
    return view;
}

// Zooms until a cell takes `pixels` pixels and centres cell (x, y).
void look_at(MapView& view, int pixels, int x, int y)
{
    MapCanvas& canvas = view.canvas();
    canvas.fit();
    for (int i = 0; i < 20 && canvas.geometry_of_map().scale() != MapViewport::Scale{pixels, 1}; ++i)
        canvas.zoom_by(1, QPointF(0, 0));
    canvas.centre_on(x, y);
}

// The child run of the clipboard test: a second editor that pastes what the clipboard holds at
// the cell named in QUARNEL_PASTE_AT and saves its map and heights into QUARNEL_PASTE_INTO.
int paste_in_second_editor(const QString& folder, const QString& at)
{
    QTemporaryDir settings;
    SettingsFile::use_for_program(settings.filePath(QStringLiteral("quarnel.conf")));
    auto w = started_window();
    MapView& view = open_map_view(*w);
    const QStringList xy = at.split(u',');
    const int x = xy.value(0).toInt(), y = xy.value(1).toInt();
    look_at(view, 16, x, y);
    // The clipboard's owner is the other process: its answer comes through the event loop.
    const bool offered = QTest::qWaitFor(
        [] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data != nullptr && data->hasFormat(QStringLiteral("application/x-quarnel-cells"));
        },
        20000);
    if (!offered) {
        std::fprintf(stderr, "the clipboard holds no cells\n");
        return 2;
    }
    child<QAction>(view, "paste").trigger();
    if (view.canvas().stamp() == nullptr) {
        std::fprintf(stderr, "nothing pasted\n");
        return 2;
    }
    QWidget& surface = *view.canvas().viewport();
    const QPointF middle = view.canvas().geometry_of_map().view_position(QPointF(x + 0.5, y + 0.5));
    send_mouse(surface, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    send_mouse(surface, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    send_mouse(surface, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
    RecordingReporter messages;
    const bool saved = w->document().save_map(folder + QStringLiteral("/pasted.tm"), w->progress(), messages)
                       && w->document().save_elevation(folder + QStringLiteral("/pasted.hm"), w->progress(), messages);
    w->document().unrecorded_state().map_saved = w->document().unrecorded_state().elevation_saved = 1;
    return saved ? 0 : 3;
}

}  // namespace

class XvfbWorkbench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void selection_and_stamp_on_screen_data();
    void selection_and_stamp_on_screen();
    void cells_pasted_in_another_editor();

private:
    QTemporaryDir settings_;
};

void XvfbWorkbench::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(settings_.isValid());
    SettingsFile::use_for_program(settings_.filePath(QStringLiteral("quarnel.conf")));
}

void XvfbWorkbench::selection_and_stamp_on_screen_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("file");
    QTest::newRow("64 pixels a cell") << 64 << "xvfb_workbench_64.png";
    QTest::newRow("2 pixels a cell") << 2 << "xvfb_workbench_2.png";
}

void XvfbWorkbench::selection_and_stamp_on_screen()
{
    QFETCH(int, pixels);
    QFETCH(QString, file);
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    MapView& view = open_map_view(*w);
    EditorState& state = w->state();
    // Forest (element 39 N, 391.gif, 0x008000) over columns 100 to 103 of rows 50 to 52, a lake
    // cell (element 45 N, 451.gif, 0xFF0000) at (101, 51); the sea of New map (681.gif) round it.
    state.apply_element_to_rectangle(100, 50, 103, 52, 1, 39);
    state.apply_element_to_cell(101, 51, 1, 45);
    view.canvas().map_changed();
    // Those cells selected, copied and pasted: the stamp under the pointer at (106, 51), its
    // middle cell (101, 51) there, so that it covers columns 105 to 108.
    w->document().select(QRect(100, 50, 4, 3), CellSelection::Combine::Replace);
    child<QAction>(view, "copy").trigger();
    child<QAction>(view, "paste").trigger();
    QVERIFY(view.canvas().stamp() != nullptr);
    look_at(view, pixels, 104, 51);
    MapCanvas& canvas = view.canvas();
    QWidget& surface = *canvas.viewport();
    const QPoint pointer = canvas.geometry_of_map().view_position(QPointF(106.5, 51.5)).toPoint();
    QCursor::setPos(surface.mapToGlobal(pointer));
    QTest::mouseMove(&surface, pointer);
    QTest::qWait(400);

    const QImage screen = grab_screen();
    QVERIFY(screen.save(QDir::current().absoluteFilePath(file)));
    qInfo("screenshot: %s", qPrintable(file));
    const QPoint origin = surface.mapToGlobal(QPoint(0, 0));
    const auto cell
        = [&](int x, int y) { return canvas.geometry_of_map().cell_pixels(QRect(x, y, 1, 1)).translated(origin); };
    // The selection's edge: its top-left cell's first pixel row and column in dashes of four
    // pixels, light and dark by where each lies in the view; the cells' insides as they are.
    const QRect corner = cell(100, 50);
    const auto dash = [&](QPoint p) {
        const QPoint v = p - origin;
        return ((v.x() + v.y()) / MapCanvas::selection_dash) % 2 == 0 ? MapCanvas::selection_light
                                                                      : MapCanvas::selection_dark;
    };
    for (const QPoint p : {corner.topLeft(), corner.topLeft() + QPoint(1, 0), corner.topLeft() + QPoint(0, 1),
                           cell(103, 52).bottomRight(), cell(102, 50).topLeft()})
        QCOMPARE(screen.pixel(p), dash(p));
    const QImage forest = tile_picture("391.gif");
    const QImage sea = tile_picture("681.gif");
    const QImage lake = tile_picture("451.gif");
    if (pixels == 64) {
        QVERIFY2(
            first_difference(screen.copy(cell(101, 50).adjusted(0, 1, 0, 0)), forest.copy(0, 1, 64, 63)).isEmpty(),
            qPrintable(first_difference(screen.copy(cell(101, 50).adjusted(0, 1, 0, 0)), forest.copy(0, 1, 64, 63))));
        // The stamp see-through over the sea: half the stamp's tile, half the sea's.
        const QRect lake_copy = cell(106, 51);
        for (const QPoint at : {QPoint(10, 10), QPoint(32, 40), QPoint(60, 20)}) {
            QCOMPARE(screen.pixel(lake_copy.topLeft() + at), half_and_half(sea.pixel(at), lake.pixel(at)));
            QCOMPARE(screen.pixel(cell(108, 52).topLeft() + at), half_and_half(sea.pixel(at), forest.pixel(at)));
        }
        // Beyond it, the sea as it is.
        QVERIFY2(first_difference(screen.copy(cell(104, 53)), sea).isEmpty(),
                 qPrintable(first_difference(screen.copy(cell(104, 53)), sea)));
    } else {
        const QRgb sea_colour = qRgb(0, 0, 0xC0);
        QCOMPARE(screen.pixel(cell(106, 51).bottomRight()), half_and_half(sea_colour, qRgb(0, 0, 0xFF)));
        // Its edge cells are its outline, two pixels wide.
        QCOMPARE(screen.pixel(cell(107, 51).bottomRight()), half_and_half(sea_colour, qRgb(0, 0x80, 0)));
        QCOMPARE(screen.pixel(cell(105, 50).topLeft()), MapCanvas::dragged_colour);
        QCOMPARE(screen.pixel(cell(105, 50).bottomRight()), MapCanvas::outline_dark);
        QCOMPARE(screen.pixel(cell(110, 51).topLeft()), sea_colour);
        QCOMPARE(screen.pixel(cell(101, 51).bottomRight()), qRgb(0, 0, 0xFF));
    }
    // What the window shows is what the view paints into an image of its own.
    QImage painted(surface.size(), QImage::Format_RGB32);
    {
        QPainter painter(&painted);
        canvas.paint_view(painter, painted.rect());
    }
    QCOMPARE(screen.copy(QRect(origin, surface.size())), painted);
}

void XvfbWorkbench::cells_pasted_in_another_editor()
{
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    MapView& view = open_map_view(*w);
    EditorState& state = w->state();
    // Cells that differ from each other and from the sea, their heights too; an L of them
    // selected: columns 200 to 205 of row 100, and column 200 of rows 101 to 103.
    for (int y = 100; y <= 103; ++y)
        for (int x = 200; x <= 205; ++x) {
            state.apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (x * 7 + y) % 60);
            state.elevation.first(x, y) = static_cast<std::uint8_t>(x + 3 * y);
            state.elevation.second(x, y) = static_cast<std::uint8_t>(5 * x + y);
        }
    w->document().select(QRect(200, 100, 6, 1), CellSelection::Combine::Replace);
    w->document().select(QRect(200, 101, 1, 3), CellSelection::Combine::Add);
    child<QAction>(view, "copy").trigger();
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-quarnel-cells")));
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());

    // The second editor lays the stamp with its middle cell, (202, 101) of the L's rectangle
    // (columns 200 to 205, rows 100 to 103), at (50, 60): its top-left cell at (48, 59).
    QTemporaryDir out;
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUARNEL_PASTE_INTO"), out.path());
    environment.insert(QStringLiteral("QUARNEL_PASTE_AT"), QStringLiteral("50,60"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QCoreApplication::applicationFilePath(), {});
    // This editor serves the clipboard while the other reads it.
    QVERIFY(finished.wait(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QFile map(out.filePath(QStringLiteral("pasted.tm")));
    QFile heights(out.filePath(QStringLiteral("pasted.hm")));
    QVERIFY(map.open(QIODevice::ReadOnly) && heights.open(QIODevice::ReadOnly));
    const QByteArray codes = map.readAll();
    const QByteArray bytes = heights.readAll();
    QCOMPARE(codes.size(), 204800);
    QCOMPARE(bytes.size(), 409600);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const int sx = x - 48 + 200, sy = y - 59 + 100;
            const bool copied = (sy == 100 && sx >= 200 && sx <= 205) || (sx == 200 && sy >= 101 && sy <= 103);
            const auto i = static_cast<qsizetype>((y - 1) * 640 + x - 1);
            const std::uint8_t code = copied ? state.terrain.cell(sx, sy).code : std::uint8_t{130};
            const std::uint8_t first = copied ? state.elevation.first(sx, sy) : std::uint8_t{0};
            const std::uint8_t second_byte = copied ? state.elevation.second(sx, sy) : std::uint8_t{0};
            QVERIFY2(static_cast<std::uint8_t>(codes[i]) == code && static_cast<std::uint8_t>(bytes[2 * i]) == first
                         && static_cast<std::uint8_t>(bytes[2 * i + 1]) == second_byte,
                     qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
        }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString into = qEnvironmentVariable("QUARNEL_PASTE_INTO");
    if (!into.isEmpty())
        return paste_in_second_editor(into, qEnvironmentVariable("QUARNEL_PASTE_AT"));
    XvfbWorkbench test;
    return QTest::qExec(&test, argc, argv);
}

#include "xvfb_workbench.moc"
