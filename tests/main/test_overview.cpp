// Picture2: the user scale, fill_box, "Clear area", "Refresh area" with its input box, the
// pointer display, and what the status line tells about the cell under the pointer.

#include "tests/support/Files.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

using namespace quarnel;
using namespace quarnel::test;

namespace {

constexpr QRgb kGrey = 0xFFC0C0C0;
constexpr QRgb kSea = 0xFF0000C0;  // 0x00BBGGRR 0xC00000 on screen

// Where the map point (x, y) lies in the canvas widget (the border is 2 pixels).
QPointF widget_point(float x, float y)
{
    return QPointF(2.0 + (x - 1.0) * 665.0 / 640.0, 2.0 + (y - 1.0) * 263.0 / 320.0);
}

QSet<quint64> pixels_of_samples(const OverviewCanvas& canvas, int q)
{
    QSet<quint64> set;
    for (int y = 1; y <= 320; y += q)
        for (int x = 1; x <= 640; x += q) {
            const QPoint p = canvas.pixel_of(static_cast<float>(x), static_cast<float>(y));
            set.insert(static_cast<quint64>(p.y()) * 1000 + static_cast<quint64>(p.x()));
        }
    return set;
}

// Every pixel is `painted` where a sample fell and as `before` showed it elsewhere.
bool shows_exactly(const OverviewCanvas& canvas, const QSet<quint64>& samples, QRgb painted, const QImage& before)
{
    const QImage& image = canvas.image();
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const bool sample = samples.contains(static_cast<quint64>(py) * 1000 + static_cast<quint64>(px));
            if (image.pixel(px, py) != (sample ? painted : before.pixel(px, py))) {
                qWarning("pixel %d,%d is %08x", px, py, image.pixel(px, py));
                return false;
            }
        }
    return true;
}

QString readout(MainWindow& w) { return child<QLabel>(w.status_line(), "cellreadout").text(); }

// Rests the pointer on the middle of map cell (x, y).
void point_at(MainWindow& w, int x, int y)
{
    send_mouse(w.overview(), QEvent::MouseMove, widget_point(float(x) + 0.5f, float(y) + 0.5f), Qt::NoButton,
               Qt::NoButton);
}

// Apply element in the panel: element 39 facing E with height 7 over columns 90 to 110 of rows 40 to
// 60, after Apply height 9 over the same cells.
void lay_39_east(MainWindow& w)
{
    QWidget& panel = w.panel();
    child<QScrollBar>(panel, "VScroll1").setValue(90);
    child<QScrollBar>(panel, "VScroll2").setValue(110);
    child<QScrollBar>(panel, "VScroll3").setValue(40);
    child<QScrollBar>(panel, "VScroll4").setValue(60);
    child<QScrollBar>(panel, "HScroll1").setValue(9);
    click(child<QPushButton>(panel, "applyhill"));
    click(w.palette().box(38));
    click(child<QRadioButton>(panel, "Option2"));
    child<QScrollBar>(panel, "HScroll1").setValue(7);
    click(child<QPushButton>(panel, "apply"));
}

int count_colour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            n += image.pixel(px, py) == colour;
    return n;
}

}  // namespace

class TestOverview : public QObject {
    Q_OBJECT
private slots:
    void canvas_geometry();
    void pixel_of_scale();
    void fill_box_includes_corners_and_edges();
    void fill_box_ignores_points_that_are_no_numbers();
    void clear_area_changes_no_data();
    void refresh_progress_data();
    void refresh_progress();
    void refresh_after_start_up_paints_black();
    void quality_answers_data();
    void quality_answers();
    void quality_from_answer_data();
    void quality_from_answer();
    void covering_loses_nothing();
    void pointer_display_data();
    void pointer_display();
    void pointer_display_keeps_values_while_a_button_is_held();
    void status_line_tells_what_the_cell_holds_data();
    void status_line_tells_what_the_cell_holds();
    void status_line_follows_the_pointer_and_the_map();
};

void TestOverview::canvas_geometry()
{
    auto w = started_window();
    OverviewCanvas& canvas = w->overview();
    QCOMPARE(canvas.objectName(), QStringLiteral("Picture2"));
    QCOMPARE(canvas.contentsRect(), QRect(2, 2, 665, 263));
    QCOMPARE(canvas.image().size(), QSize(665, 263));
    QCOMPARE(canvas.cursor().shape(), Qt::CrossCursor);
}

void TestOverview::pixel_of_scale()
{
    OverviewCanvas canvas;
    QCOMPARE(canvas.pixel_of(1, 1), QPoint(0, 0));
    QCOMPARE(canvas.pixel_of(641, 321), QPoint(664, 262));
    QCOMPARE(canvas.pixel_of(640, 320), QPoint(663, 262));
    QCOMPARE(canvas.pixel_of(321, 161), QPoint(332, 131));
    // Beyond the edges the nearest edge pixel.
    QCOMPARE(canvas.pixel_of(-50, 900), QPoint(0, 262));
    // Every column of cells starts on a pixel of its own.
    QSet<int> columns;
    for (int x = 1; x <= 640; ++x)
        columns.insert(canvas.pixel_of(static_cast<float>(x), 1).x());
    QCOMPARE(columns.size(), 640);
    // The widget's own mapping is the inverse of pixel_of at each cell corner.
    for (float x : {1.0f, 2.0f, 100.0f, 640.0f})
        for (float y : {1.0f, 7.0f, 320.0f}) {
            const QPointF m = OverviewCanvas::map_point_of(widget_point(x, y));
            QVERIFY(std::abs(m.x() - x) < 1e-3 && std::abs(m.y() - y) < 1e-3);
        }
}

void TestOverview::fill_box_includes_corners_and_edges()
{
    OverviewCanvas canvas;
    canvas.fill_box(-1e30f, -1e30f, 1e30f, 1e30f, 0xFFFFFF);
    canvas.fill_box(1, 1, 640, 320, 0xC0C0C0);
    // (640, 320) is the top-left corner of the last cell: the pixel column of (641, y) stays.
    QCOMPARE(count_colour(canvas.image(), kGrey), 664 * 263);

    canvas.fill_box(30, 40, 30, 40, 0x0000FF);  // red, one pixel
    QCOMPARE(count_colour(canvas.image(), 0xFFFF0000), 1);
    QCOMPARE(canvas.image().pixel(canvas.pixel_of(30, 40)), 0xFFFF0000);

    canvas.fill_box(100, 100, 200, 150, 0x008000);
    const QImage forward = canvas.image();
    canvas.fill_box(1, 1, 640, 320, 0xC0C0C0);
    canvas.fill_box(200, 150, 100, 100, 0x008000);
    canvas.fill_box(30, 40, 30, 40, 0x0000FF);
    QCOMPARE(canvas.image(), forward);
    canvas.fill_box(1, 1, 640, 320, 0xC0C0C0);
    canvas.fill_box(100, 150, 200, 100, 0x008000);  // the other two corners
    canvas.fill_box(30, 40, 30, 40, 0x0000FF);
    QCOMPARE(canvas.image(), forward);

    const QPoint a = canvas.pixel_of(100, 100), b = canvas.pixel_of(200, 150);
    const QRgb green = 0xFF008000;
    QCOMPARE(forward.pixel(a), green);
    QCOMPARE(forward.pixel(b), green);
    QCOMPARE(forward.pixel(a.x(), b.y()), green);
    QCOMPARE(forward.pixel(b.x(), a.y()), green);
    QCOMPARE(forward.pixel(a - QPoint(1, 0)), kGrey);
    QCOMPARE(forward.pixel(b + QPoint(1, 0)), kGrey);
    QCOMPARE(forward.pixel(b + QPoint(0, 1)), kGrey);
    QCOMPARE(count_colour(forward, green), (b.x() - a.x() + 1) * (b.y() - a.y() + 1));
}

void TestOverview::fill_box_ignores_points_that_are_no_numbers()
{
    OverviewCanvas canvas;
    const QImage before = canvas.image();
    canvas.fill_box(std::nanf(""), 1, 20, 20, 0x0000FF);
    QCOMPARE(canvas.image(), before);
    canvas.fill_box(-1e30f, -1e30f, 1e30f, 1e30f, 0x0000FF);
    QCOMPARE(count_colour(canvas.image(), 0xFFFF0000), 665 * 263);
}

void TestOverview::clear_area_changes_no_data()
{
    auto w = started_window();
    w->new_map();
    w->state().apply_element_to_cell(4, 4, 2, 39);
    w->state().elevation.second(4, 4) = 12;
    w->state().map_saved = 1;
    const std::vector<TerrainCell> cells(w->state().terrain.cells().begin(), w->state().terrain.cells().end());
    const std::vector<std::uint8_t> heights(w->state().elevation.bytes().begin(), w->state().elevation.bytes().end());
    w->overview().fill_box(-1e30f, -1e30f, 1e30f, 1e30f, 0xFFFFFF);
    QTest::mouseClick(&child<QPushButton>(*w, "clear"), Qt::LeftButton);
    QCOMPARE(count_colour(w->overview().image(), kGrey), 664 * 263);
    QVERIFY(std::equal(cells.begin(), cells.end(), w->state().terrain.cells().begin(),
                       [](const TerrainCell& a, const TerrainCell& b) {
                           return a.code == b.code && a.picture == b.picture && a.colour() == b.colour();
                       }));
    QVERIFY(std::equal(heights.begin(), heights.end(), w->state().elevation.bytes().begin()));
    QCOMPARE(w->state().map_saved, 1);
    QCOMPARE(w->state().elevation_saved, 0);
}

void TestOverview::refresh_progress_data()
{
    QTest::addColumn<int>("q");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("dots");
    QTest::addColumn<float>("last");
    QTest::newRow("1") << 1 << 206500.0f << 204800 << 204800.0f;
    QTest::newRow("2") << 2 << 103250.0f << 51200 << 102399.0f;
    QTest::newRow("3") << 3 << 68833.0f << 22898 << 68692.0f;
}

void TestOverview::refresh_progress()
{
    QFETCH(int, q);
    QFETCH(float, maximum);
    QFETCH(int, dots);
    QFETCH(float, last);
    auto w = started_window();
    ProgressRecorder sink;
    w->refresh(q, sink);
    const auto r = sink.reports();
    QCOMPARE(static_cast<int>(r.size()), dots + 3);
    QCOMPARE(r.front(), (ProgressRecorder::Report{true, maximum}));
    for (int i = 0; i < dots; ++i)
        QCOMPARE(r[static_cast<std::size_t>(i) + 1], (ProgressRecorder::Report{false, static_cast<float>(1 + i * q)}));
    QCOMPARE(r[static_cast<std::size_t>(dots)].number, last);
    QCOMPARE(r[r.size() - 2], (ProgressRecorder::Report{true, 205000.0f}));
    QCOMPARE(r.back(), (ProgressRecorder::Report{false, 1.0f}));
}

void TestOverview::refresh_after_start_up_paints_black()
{
    auto w = started_window();
    w->clear_area();
    const QImage before = w->overview().image();
    w->refresh(2);
    QVERIFY(shows_exactly(w->overview(), pixels_of_samples(w->overview(), 2), 0xFF000000, before));
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
    QCOMPARE(w->progress_bar().current_value(), 1.0f);
}

void TestOverview::quality_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("wrong_ratio");
    QTest::addColumn<int>("painted");  // the factor that paints, 0 for none
    QTest::newRow("1") << "1" << false << false << 1;
    QTest::newRow("2") << "2" << false << false << 2;
    QTest::newRow("3") << "3" << false << false << 3;
    QTest::newRow("0") << "0" << false << true << 0;
    QTest::newRow("4") << "4" << false << true << 0;
    QTest::newRow("-1") << "-1" << false << true << 0;
    QTest::newRow("2.5 to even 2") << "2.5" << false << false << 2;
    QTest::newRow("3.5 to even 4") << "3.5" << false << true << 0;
    QTest::newRow("1.6") << "1.6" << false << false << 2;
    QTest::newRow("0.5 to even 0") << "0.5" << false << true << 0;
    QTest::newRow("blanks around") << "  3 " << false << false << 3;
    QTest::newRow("word") << "good" << false << false << 0;
    QTest::newRow("empty") << "" << false << false << 0;
    QTest::newRow("cancel") << "2" << true << false << 0;
    QTest::newRow("beyond 16 bits") << "40000" << false << false << 0;
    QTest::newRow("comma") << "2,5" << false << false << 0;
}

void TestOverview::quality_answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(bool, wrong_ratio);
    QFETCH(int, painted);
    auto w = started_window();
    w->new_map();
    w->clear_area();
    const QImage before = w->overview().image();
    InputBoxAnswer input(answer, cancel);
    MessageBoxAnswer error(QMessageBox::Ok);
    QTest::mouseClick(&child<QPushButton>(*w, "refresh"), Qt::LeftButton);

    QVERIFY(input.seen.seen);
    QCOMPARE(input.seen.title, QStringLiteral("Quality factor"));
    QCOMPARE(input.seen.label, QStringLiteral("Input the quality factor 1 or 2 or 3"));
    QCOMPARE(input.seen.initial_text, QString());
    QCOMPARE(error.seen.seen, wrong_ratio);
    if (wrong_ratio) {
        QCOMPARE(error.seen.title, QStringLiteral("Error"));
        QCOMPARE(error.seen.text, QStringLiteral("Wrong quality ratio"));
        QCOMPARE(error.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(error.seen.icon, QMessageBox::NoIcon);
    }
    if (painted != 0)
        QVERIFY(shows_exactly(w->overview(), pixels_of_samples(w->overview(), painted), kSea, before));
    else
        QCOMPARE(w->overview().image(), before);
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
    QCOMPARE(w->progress_bar().current_value(), 1.0f);
}

void TestOverview::quality_from_answer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("q");  // -99999 for no number
    const int none = -99999;
    QTest::newRow("whole") << "2" << 2;
    QTest::newRow("half down to even") << "2.5" << 2;
    QTest::newRow("half up to even") << "3.5" << 4;
    QTest::newRow("negative half") << "-0.5" << 0;
    QTest::newRow("exponent") << "1e0" << 1;
    QTest::newRow("top of range") << "32767.4" << 32767;
    QTest::newRow("past the top") << "32767.5" << none;
    QTest::newRow("bottom of range") << "-32768" << -32768;
    QTest::newRow("past the bottom") << "-32768.6" << none;
    QTest::newRow("infinity") << "inf" << none;
    QTest::newRow("not a number") << "nan" << none;
    QTest::newRow("trailing text") << "2x" << none;
    QTest::newRow("blank") << "   " << none;
}

void TestOverview::quality_from_answer()
{
    QFETCH(QString, answer);
    QFETCH(int, q);
    const std::optional<std::int16_t> got = MainWindow::quality_from_answer(answer);
    if (q == -99999)
        QVERIFY(!got.has_value());
    else {
        QVERIFY(got.has_value());
        QCOMPARE(static_cast<int>(*got), q);
    }
}

void TestOverview::covering_loses_nothing()
{
    auto w = started_window();
    w->new_map();
    w->refresh(1);
    const QImage before = w->overview().image();
    QWidget cover(w.get(), Qt::Window);
    cover.setGeometry(w->overview().geometry().translated(w->mapToGlobal(QPoint(0, 0))));
    cover.show();
    QCoreApplication::processEvents();
    cover.hide();
    QCoreApplication::processEvents();
    QCOMPARE(w->overview().image(), before);
    // What the widget draws is its image.
    const QImage drawn = w->overview().grab().toImage().copy(2, 2, 665, 263).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn, before.convertToFormat(QImage::Format_RGB32));
}

void TestOverview::pointer_display_data()
{
    QTest::addColumn<QPointF>("at");  // widget position
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::newRow("top-left corner") << widget_point(1, 1) << "1"
                                     << "1";
    QTest::newRow("inside a cell") << widget_point(10.7f, 5.2f) << "10"
                                   << "5";
    QTest::newRow("right and bottom edge") << QPointF(2 + 665 - 0.01, 2 + 263 - 0.01) << "640"
                                           << "320";
    QTest::newRow("on the border") << QPointF(0, 0) << "1"
                                   << "1";
    QTest::newRow("past the far border") << QPointF(668.9, 266.9) << "640"
                                         << "320";
}

void TestOverview::pointer_display()
{
    QFETCH(QPointF, at);
    QFETCH(QString, x);
    QFETCH(QString, y);
    auto w = started_window();
    send_mouse(w->overview(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), x);
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), y);
}

void TestOverview::pointer_display_keeps_values_while_a_button_is_held()
{
    auto w = started_window();
    OverviewCanvas& canvas = w->overview();
    send_mouse(canvas, QEvent::MouseMove, widget_point(100.5f, 50.5f), Qt::NoButton, Qt::NoButton);
    for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        send_mouse(canvas, QEvent::MouseMove, widget_point(300, 200), Qt::NoButton, held);
        QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("100"));
        QCOMPARE(child<QLabel>(*w, "ymouse").text(), QStringLiteral("50"));
    }
    send_mouse(canvas, QEvent::MouseMove, widget_point(300, 200), Qt::NoButton, Qt::NoButton);
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("300"));
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), QStringLiteral("200"));
    // A move without a button reaches the canvas at all: it tracks the mouse.
    QVERIFY(canvas.hasMouseTracking());
}

void TestOverview::status_line_tells_what_the_cell_holds_data()
{
    QTest::addColumn<QString>("made_by");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("readout");
    QTest::newRow("start-up, column 1") << "start-up" << QPoint(1, 1)
                                        << "Cell 1, 1: no element, code 0, heights 0 and 0";
    QTest::newRow("start-up") << "start-up" << QPoint(640, 320) << "Cell 640, 320: no element, code 0, heights 0 and 0";
    QTest::newRow("laid by the panel") << "panel" << QPoint(100, 50)
                                       << "Cell 100, 50: element 39 facing E, code 65, heights 7 and 9";
    QTest::newRow("beside what the panel laid")
        << "panel" << QPoint(89, 50) << "Cell 89, 50: no element, code 0, heights 0 and 0";
    // Sea: element 68's N picture with its S code; the game reads the code.
    QTest::newRow("New map") << "new map" << QPoint(320, 160)
                             << "Cell 320, 160: element 68 facing S, code 130, heights 0 and 0";
    // The file's bytes (x, 1): 60 251 130 1 72 17 251 200; heights x and 255 - x. A byte of no
    // element stays in its cell as it was read.
    QTest::newRow("a code of no element first in the file")
        << "file" << QPoint(1, 1) << "Cell 1, 1: no element, code 60, heights 1 and 254";
    QTest::newRow("a code of no element after it")
        << "file" << QPoint(2, 1) << "Cell 2, 1: no element, code 251, heights 2 and 253";
    QTest::newRow("68 S") << "file" << QPoint(3, 1) << "Cell 3, 1: element 68 facing S, code 130, heights 3 and 252";
    QTest::newRow("1, read as 10") << "file" << QPoint(4, 1)
                                   << "Cell 4, 1: element 10 facing N, code 1, heights 4 and 251";
    QTest::newRow("72, read as 25") << "file" << QPoint(5, 1)
                                    << "Cell 5, 1: element 25 facing E, code 72, heights 5 and 250";
    // 47 and 48 differ in nothing; 48 is the element that 47 stands for.
    QTest::newRow("17") << "file" << QPoint(6, 1) << "Cell 6, 1: element 48 facing N, code 17, heights 6 and 249";
    QTest::newRow("a code of no element after 17")
        << "file" << QPoint(7, 1) << "Cell 7, 1: no element, code 251, heights 7 and 248";
    QTest::newRow("200") << "file" << QPoint(8, 1) << "Cell 8, 1: element 25 facing W, code 200, heights 8 and 247";
}

void TestOverview::status_line_tells_what_the_cell_holds()
{
    QFETCH(QString, made_by);
    QFETCH(QPoint, cell);
    QFETCH(QString, readout);
    auto w = started_window();
    QTemporaryDir dir;
    if (made_by == u"panel") {
        lay_39_east(*w);
    } else if (made_by == u"new map") {
        child<QAction>(*w, "newmap").trigger();
    } else if (made_by == u"file") {
        QByteArray map(204800, char(130));
        const QByteArray first("\x3C\xFB\x82\x01\x48\x11\xFB\xC8", 8);
        map.replace(0, first.size(), first);
        QByteArray heights(409600, 0);
        for (int x = 1; x <= 8; ++x) {
            heights[2 * x - 2] = char(x);
            heights[2 * x - 1] = char(255 - x);
        }
        write_file(dir.filePath("map.tm"), map);
        write_file(dir.filePath("heights.hm"), heights);
        w->read_files(dir.filePath("map.tm"), dir.filePath("heights.hm"));
    }
    point_at(*w, cell.x(), cell.y());
    QCOMPARE(::readout(*w), readout);
    // Beside the pointer display, which goes on as before.
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QString::number(cell.x()));
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), QString::number(cell.y()));
}

void TestOverview::status_line_follows_the_pointer_and_the_map()
{
    auto w = started_window();
    QCOMPARE(readout(*w), QString());
    point_at(*w, 100, 50);
    const QString before = QStringLiteral("Cell 100, 50: no element, code 0, heights 0 and 0");
    QCOMPARE(readout(*w), before);
    // While a button is held it stays, as the pointer display does.
    send_mouse(w->overview(), QEvent::MouseMove, widget_point(300.5f, 200.5f), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(readout(*w), before);
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("100"));

    // The map changes under the resting pointer: the readout follows, also through undo and redo.
    lay_39_east(*w);
    const QString laid = QStringLiteral("Cell 100, 50: element 39 facing E, code 65, heights 7 and 9");
    QCOMPARE(readout(*w), laid);
    child<QAction>(*w, "undo").trigger();
    QCOMPARE(readout(*w), QStringLiteral("Cell 100, 50: no element, code 0, heights 9 and 9"));
    child<QAction>(*w, "redo").trigger();
    QCOMPARE(readout(*w), laid);

    // Away from the overview it says nothing; the pointer display keeps its last values.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w->overview(), &leave);
    QCOMPARE(readout(*w), QString());
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("100"));
    child<QAction>(*w, "undo").trigger();
    QCOMPARE(readout(*w), QString());
}

QTEST_MAIN(TestOverview)
#include "test_overview.moc"
