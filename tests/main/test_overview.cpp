// Picture2: the user scale, fill_box, "Clear area", "Refresh area" with its input box, the
// pointer display, and what the status line tells about the cell under the pointer.

#include "tests/support/Files.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/QualityBox.h"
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

// Pixels are compared with their alpha byte, hence the leading FF. Grey and white read the same in
// either byte order, unlike the red that fill_box takes as 0x0000FF and paints as 0xFFFF0000.
constexpr QRgb kGrey = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;

QString readout(MainWindow& w) { return child<QLabel>(w.status_line(), "cellreadout").text(); }

// Rests the pointer on the middle of map cell (x, y).
void point_at(MainWindow& w, int x, int y)
{
    // The half keeps the point well inside the cell, so float rounding cannot move it to a
    // neighbour.
    send_mouse(w.overview(), QEvent::MouseMove, widget_point(float(x) + 0.5f, float(y) + 0.5f), Qt::NoButton,
               Qt::NoButton);
}

// Apply element in the panel: element 39 facing E with height 7 over columns 90 to 110 of rows 40 to
// 60, after Apply height 9 over the same cells.
void lay_39_east(MainWindow& w)
{
    // The order matters. Apply height sets both height bytes to 9, then Apply element writes 7 to
    // the first only, which leaves the heights 7 and 9. Each click is an undo step of its own, so
    // one undo gives 9 and 9.
    QWidget& panel = w.panel();
    child<QScrollBar>(panel, "VScroll1").setValue(90);
    child<QScrollBar>(panel, "VScroll2").setValue(110);
    child<QScrollBar>(panel, "VScroll3").setValue(40);
    child<QScrollBar>(panel, "VScroll4").setValue(60);
    child<QScrollBar>(panel, "HScroll1").setValue(9);
    click(child<QPushButton>(panel, "applyhill"));
    // The palette's boxes count from 0, so box 38 is element 39.
    click(w.palette().box(38));
    click(child<QRadioButton>(panel, "Option2"));
    // The same scroll bar serves both buttons, so it is set again between the two clicks.
    child<QScrollBar>(panel, "HScroll1").setValue(7);
    click(child<QPushButton>(panel, "apply"));
}

// The comparison yields 0 or 1 and is added as such. All 32 bits count, so the colour has to carry
// the alpha that the image has.
int count_colour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            n += image.pixel(px, py) == colour;
    return n;
}

// Neighbouring cells of many different elements, so that a pixel taken from the wrong cell shows.
void lay_varied_map(EditorState& state)
{
    // Cells count from 1. The remainder gives elements 1 to 68: cell (1, 1) gets 1 + 16 = 17, its
    // right neighbour 22 and the one below 28.
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x)
            state.apply_element_to_cell(x, y, 1, 1 + (x * 5 + y * 11) % 68);
}

// Counts the paint events a widget receives.
class PaintCount final : public QObject {
public:
    // Counting starts here, so paints still pending from earlier have to be worked off before this
    // is made.
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    // Returning false passes the event on, so the widget still paints while it is being counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

}  // namespace

// A test that needs a window starts its own, and the fill_box tests use a bare canvas, so no state
// passes from one test to the next.
class TestOverview : public QObject {
    Q_OBJECT
private slots:
    void canvas_geometry();
    void a_canvas_never_painted_shows_the_plain_grey();
    void cells_share_out_the_pixels();
    void widget_points_to_map_points();
    void fill_box_paints_the_cells_squares_data();
    void fill_box_paints_the_cells_squares();
    void fill_box_ignores_points_that_are_no_numbers();
    void clear_area_greys_everything_and_changes_no_data();
    void refresh_progress_data();
    void refresh_progress();
    void refresh_paints_each_sampled_cell_data();
    void refresh_paints_each_sampled_cell();
    void refresh_shows_in_one_repaint();
    void refresh_after_start_up_paints_black();
    void quality_answers_data();
    void quality_answers();
    void quality_box_asks_afresh_each_time();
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
    // A border of 2 pixels on each side makes the whole widget 669 by 267. The pointer tests and
    // the copies taken from grabs rely on this offset.
    QCOMPARE(canvas.contentsRect(), QRect(2, 2, 665, 263));
    QCOMPARE(canvas.image().size(), QSize(665, 263));
    QCOMPARE(canvas.cursor().shape(), Qt::CrossCursor);
}

// Until its first pixels are painted the canvas keeps no image and fills its inside with the grey:
// on screen that is the grey a canvas painted grey all over shows, frame and all.
void TestOverview::a_canvas_never_painted_shows_the_plain_grey()
{
    auto w = started_window();
    OverviewCanvas& canvas = w->overview();
    // Grabs are brought to one format, so that the comparison below is of pixels and not of
    // formats.
    const QImage blank = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(count_colour(blank.copy(canvas.contentsRect()), kGrey), 665 * 263);
    // image() still hands out a full-sized grey picture before anything has been painted.
    QCOMPARE(count_colour(canvas.image(), kGrey), 665 * 263);
    // This paints real pixels over the whole map, in the same grey; the drawn widget must not
    // change by it, border included.
    canvas.fill_box(1, 1, 640, 320, 0xC0C0C0);
    QCOMPARE(canvas.grab().toImage().convertToFormat(QImage::Format_RGB32), blank);
}

void TestOverview::cells_share_out_the_pixels()
{
    // 665 pixel columns for 640 cells: every cell holds one or two pixel centres, 25 cells two.
    const OverviewAxis& columns = OverviewCanvas::columns();
    // The first pixel no cell has taken yet. Each span has to begin there, so the columns leave no
    // gap and share no pixel.
    int next = 0;
    int wide = 0;
    for (int x = 1; x <= 640; ++x) {
        const OverviewAxis::Span s = columns.span(x, x);
        QCOMPARE(s.first, next);
        QVERIFY(s.end - s.first == 1 || s.end - s.first == 2);
        wide += s.end - s.first == 2;
        next = s.end;
    }
    // The last cell ends at the last pixel column; with one or two pixels a cell, 665 - 640 = 25
    // cells must hold two.
    QCOMPARE(next, 665);
    QCOMPARE(wide, 25);
    QCOMPARE(columns.span(1, 1), (OverviewAxis::Span{0, 1}));
    // Cell 13 runs from 12 * 665 / 640 = 12.47 to 13 * 665 / 640 = 13.51 pixels, just wide enough
    // for two centres.
    QCOMPARE(columns.span(13, 13), (OverviewAxis::Span{12, 14}));  // centres at 12.5 and 13.5 pixels
    QCOMPARE(columns.span(640, 640), (OverviewAxis::Span{664, 665}));
    QCOMPARE(columns.span(1, 640), (OverviewAxis::Span{0, 665}));

    // 263 pixel rows for 320 cells: 57 rows hold no centre and take the pixel under their top edge.
    const OverviewAxis& rows = OverviewCanvas::rows();
    // Counts the rows that share their pixel with the row above. With 320 rows on 263 pixels, one
    // pixel each, that makes 320 - 263 = 57.
    int thin = 0;
    for (int y = 1; y <= 320; ++y) {
        const OverviewAxis::Span s = rows.span(y, y);
        QCOMPARE(s.end - s.first, 1);
        // The pixel under the top edge, or the next one when the centre of that lies above the row.
        const int under = (y - 1) * 263 / 320;
        // Row 2 is the second case: its top edge is at 0.82, in pixel 0, but the centre it holds
        // is 1.5, so it takes pixel 1. Row 3 is the first: its top edge is at 1.64 and it takes
        // pixel 1 too.
        QVERIFY(s.first == under || s.first == under + 1);
        thin += y > 1 && rows.span(y - 1, y - 1).first == s.first;
    }
    QCOMPARE(thin, 57);
    QCOMPARE(rows.span(1, 1), (OverviewAxis::Span{0, 1}));
    QCOMPARE(rows.span(2, 2), (OverviewAxis::Span{1, 2}));
    // Row 3 spans pixel heights 1.64 to 2.47: no centre (1.5, 2.5) lies in it.
    QCOMPARE(rows.span(3, 3), (OverviewAxis::Span{1, 2}));
    // Rows 3 and 4 together run from 1.64 to 3.29 and hold the centre 2.5. A span that holds a
    // centre takes only such pixels, so the one row 3 borrows when alone is not part of it.
    QCOMPARE(rows.span(3, 4), (OverviewAxis::Span{2, 3}));
    QCOMPARE(rows.span(320, 320), (OverviewAxis::Span{262, 263}));
    QCOMPARE(rows.span(1, 320), (OverviewAxis::Span{0, 263}));
}

void TestOverview::widget_points_to_map_points()
{
    // The widget's mapping lands each cell corner on its map point.
    for (float x : {1.0f, 2.0f, 100.0f, 640.0f, 641.0f})
        for (float y : {1.0f, 7.0f, 320.0f, 321.0f}) {
            // There and back through both mappings. The corners 641 and 321 are the far edges of
            // the last column and row.
            const QPointF m = OverviewCanvas::map_point_of(widget_point(x, y));
            // The mappings work in floating point, so a small difference is allowed; it is tiny
            // beside a cell, which is about one pixel wide.
            QVERIFY(std::abs(m.x() - x) < 1e-3 && std::abs(m.y() - y) < 1e-3);
        }
}

void TestOverview::fill_box_paints_the_cells_squares_data()
{
    QTest::addColumn<QRectF>("corners");  // x1, y1 as the top-left, x2, y2 as the bottom-right point
    QTest::addColumn<QRect>("pixels");
    // QRectF keeps corners given in the other order as a negative width or height, so left() and
    // right() give back x1 and x2 as they were put in.
    auto box = [](float x1, float y1, float x2, float y2) { return QRectF(QPointF(x1, y1), QPointF(x2, y2)); };
    QTest::newRow("one cell") << box(1, 1, 1, 1) << QRect(0, 0, 1, 1);
    // Column 13 is one of the 25 that hold two pixel centres.
    QTest::newRow("a cell two pixels wide") << box(13, 1, 13, 1) << QRect(12, 0, 2, 1);
    QTest::newRow("the last cell") << box(640, 320, 640, 320) << QRect(664, 262, 1, 1);
    // Row 3 borrows pixel row 1 from row 2, so even a single cell of it shows.
    QTest::newRow("a cell of a row without a pixel centre") << box(1, 3, 1, 3) << QRect(0, 1, 1, 1);
    QTest::newRow("a strip of that row") << box(5, 3, 9, 3) << QRect(4, 1, 5, 1);
    QTest::newRow("the whole map") << box(1, 1, 640, 320) << QRect(0, 0, 665, 263);
    QTest::newRow("corners in the other order") << box(640, 320, 1, 1) << QRect(0, 0, 665, 263);
    // Columns 100 to 200 hold the centres of pixels 103 to 207, rows 100 to 150 those of 81 to 122.
    QTest::newRow("a rectangle") << box(100, 100, 200, 150) << QRect(103, 81, 105, 42);
    QTest::newRow("the other two corners") << box(100, 150, 200, 100) << QRect(103, 81, 105, 42);
    // The points are cut down to whole cells: both lie in cell (10, 5), though x2 is less than x1.
    // Column 10 holds the centre 9.5 and row 5 the centre 3.5, hence pixel (9, 3).
    QTest::newRow("points inside a cell") << box(10.7f, 5.2f, 10.2f, 5.9f) << QRect(9, 3, 1, 1);
    // Points this far out are brought to the edge cells, so they stand for the whole map; other
    // tests use the same corners to fill everything.
    QTest::newRow("beyond the edges") << box(-1e30f, -1e30f, 1e30f, 1e30f) << QRect(0, 0, 665, 263);
}

void TestOverview::fill_box_paints_the_cells_squares()
{
    QFETCH(QRectF, corners);
    QFETCH(QRect, pixels);
    OverviewCanvas canvas;
    // A white ground first, so that both a missing pixel and one too many show up below.
    canvas.fill_box(1, 1, 640, 320, 0xFFFFFF);
    // fill_box takes its colour with red in the lowest byte, so 0x0000FF comes out as the red
    // 0xFFFF0000 in the image.
    canvas.fill_box(static_cast<float>(corners.left()), static_cast<float>(corners.top()),
                    static_cast<float>(corners.right()), static_cast<float>(corners.bottom()), 0x0000FF);
    const QImage& image = canvas.image();
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            if (image.pixel(px, py) != (pixels.contains(px, py) ? 0xFFFF0000 : kWhite))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(px).arg(py)));
    // The rule the other tests paint by gives the same box.
    const auto cell = [](double v, int last) { return static_cast<int>(std::clamp(std::floor(v), 1.0, 1.0 * last)); };
    // box_pixels is given the lower cell first, so the corners are sorted here, whereas fill_box
    // takes them in any order.
    const double left = std::min(corners.left(), corners.right()), right = std::max(corners.left(), corners.right());
    const double top = std::min(corners.top(), corners.bottom()), bottom = std::max(corners.top(), corners.bottom());
    QCOMPARE(box_pixels(cell(left, 640), cell(top, 320), cell(right, 640), cell(bottom, 320)), pixels);
}

void TestOverview::fill_box_ignores_points_that_are_no_numbers()
{
    OverviewCanvas canvas;
    // Taken before the call, to compare with the canvas after a point that is not a number.
    const QImage before = canvas.image();
    canvas.fill_box(std::nanf(""), 1, 20, 20, 0x0000FF);
    QCOMPARE(canvas.image(), before);
    // The same canvas still paints with real numbers, however large, so it was the NaN alone that
    // kept the first call from painting.
    canvas.fill_box(-1e30f, -1e30f, 1e30f, 1e30f, 0x0000FF);
    QCOMPARE(count_colour(canvas.image(), 0xFFFF0000), 665 * 263);
}

void TestOverview::clear_area_greys_everything_and_changes_no_data()
{
    auto w = started_window();
    w->new_map();
    // Something other than a new map's contents, in both the terrain and the heights, so that a
    // reset would be noticed.
    w->state().apply_element_to_cell(4, 4, 2, 39);
    w->state().elevation.second(4, 4) = 12;
    // One saved flag is 1 and the other 0 after New map, so the checks at the end catch a change
    // to either value.
    w->state().map_saved = 1;
    // Copies, not views: they have to keep the contents from before the click.
    const std::vector<TerrainCell> cells(w->state().terrain.cells().begin(), w->state().terrain.cells().end());
    const std::vector<std::uint8_t> heights(w->state().elevation.bytes().begin(), w->state().elevation.bytes().end());
    // The canvas starts out grey, so it is painted white first; otherwise a button that did
    // nothing would pass.
    w->overview().fill_box(-1e30f, -1e30f, 1e30f, 1e30f, 0xFFFFFF);
    QTest::mouseClick(&child<QPushButton>(*w, "clear"), Qt::LeftButton);
    QCOMPARE(count_colour(w->overview().image(), kGrey), 665 * 263);
    QVERIFY(std::equal(cells.begin(), cells.end(), w->state().terrain.cells().begin(),
                       [](const TerrainCell& a, const TerrainCell& b) {
                           return a.code == b.code && a.picture == b.picture && a.colour() == b.colour();
                       }));
    QVERIFY(std::equal(heights.begin(), heights.end(), w->state().elevation.bytes().begin()));
    QCOMPARE(w->state().map_saved, 1);
    QCOMPARE(w->state().elevation_saved, 0);
}

// With factor q the samples are columns and rows 1, 1 + q, 1 + 2q and so on. For 3 that is 214
// columns by 107 rows, 22,898 dots, the last numbered 1 + 22,897 * 3 = 68,692. The maximum is
// 206,500 / q, rounded: 68,833 for 3.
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
    // Besides one report for each dot there are three: the maximum at the start, and at the end
    // the resting maximum and the resting value.
    QCOMPARE(static_cast<int>(r.size()), dots + 3);
    QCOMPARE(r.front(), (ProgressRecorder::Report{true, maximum}));
    // True marks a report of the maximum and false one of the current value. The value goes up by
    // q a dot, so for 2 it runs 1, 3, 5 and on.
    for (int i = 0; i < dots; ++i)
        QCOMPARE(r[static_cast<std::size_t>(i) + 1], (ProgressRecorder::Report{false, static_cast<float>(1 + i * q)}));
    QCOMPARE(r[static_cast<std::size_t>(dots)].number, last);
    // The bar is left at a maximum of 205,000 and a value of 1 whatever the factor was; the other
    // tests check the bar for these two.
    QCOMPARE(r[r.size() - 2], (ProgressRecorder::Report{true, 205000.0f}));
    QCOMPARE(r.back(), (ProgressRecorder::Report{false, 1.0f}));
}

void TestOverview::refresh_paints_each_sampled_cell_data()
{
    QTest::addColumn<int>("q");
    // A cell between the samples whose pixels no sampled cell paints over, or (0, 0) for none.
    QTest::addColumn<QPoint>("between");
    QTest::newRow("1") << 1 << QPoint();
    // Row 3, a sampled row that holds no pixel centre, paints the pixel row of row 2: row 4 stays.
    QTest::newRow("2") << 2 << QPoint(2, 4);
    // Factor 3 samples rows 1, 4 and 7, which take pixel rows 0, 2 and 4, so row 2 keeps its pixel
    // row 1. Column 2 likewise keeps pixel column 1, as columns 1 and 4 take pixels 0 and 3.
    QTest::newRow("3") << 3 << QPoint(2, 2);
}

void TestOverview::refresh_paints_each_sampled_cell()
{
    QFETCH(int, q);
    QFETCH(QPoint, between);
    auto w = started_window();
    lay_varied_map(w->state());
    // White is the mark of an unpainted pixel here, for the comparison as well as for the checks
    // after it.
    w->overview().fill_box(1, 1, 640, 320, 0xFFFFFF);
    const QImage before = w->overview().image();
    w->refresh(q);
    // As one box per sampled cell, top row first, would paint it.
    QCOMPARE(w->overview().image(), paint_cells_in_turn(before, w->state().terrain, q));
    if (q == 1) {
        // Factor 1 samples every cell, and the cells' spans together cover all the pixels, so no
        // white may remain.
        QCOMPARE(count_colour(w->overview().image(), kWhite), 0);
    } else {
        // The white stays between the dots: in the cell's pixel column and in its pixel row.
        const QRect unsampled = box_pixels(between.x(), between.y(), between.x(), between.y());
        // Pixel row 0 belongs to row 1, which is sampled, so white here can only come from the
        // column being left out. The next check does the same for the row.
        QCOMPARE(w->overview().image().pixel(unsampled.left(), 0), kWhite);
        QCOMPARE(w->overview().image().pixel(0, unsampled.top()), kWhite);
        QCOMPARE(w->overview().image().pixel(unsampled.topLeft()), kWhite);
    }
}

void TestOverview::refresh_shows_in_one_repaint()
{
    auto w = started_window();
    lay_varied_map(w->state());
    // Works off the paint events of the start-up, which would otherwise be counted.
    QCoreApplication::processEvents();
    const PaintCount paints(w->overview());
    w->refresh(1);
    // Several rounds, so that a further repaint asked for during the first one would be counted
    // too.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);
    // What the widget draws is the whole new picture.
    const QImage drawn = w->overview().grab().toImage().copy(2, 2, 665, 263).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn, w->overview().image().convertToFormat(QImage::Format_RGB32));
}

void TestOverview::refresh_after_start_up_paints_black()
{
    auto w = started_window();
    // Gives the canvas a known ground, which shows between the sampled cells at factor 2.
    w->clear_area();
    const QImage before = w->overview().image();
    w->refresh(2);
    QCOMPARE(w->overview().image(), paint_cells_in_turn(before, w->state().terrain, 2));
    // Makes sure that black is among the colours, which the comparison above would not say by
    // itself.
    QVERIFY(count_colour(w->overview().image(), 0xFF000000) > 0);
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
    QCOMPARE(w->progress_bar().current_value(), 1.0f);
}

// There are three outcomes. A number that rounds to 1, 2 or 3 paints; a whole number outside these
// brings the error box; an answer that is no number, or a cancelled box, does nothing and shows no
// message.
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
    // Halves go to the even neighbour: 2.5 becomes 2 and paints, while 3.5 becomes 4 and 0.5
    // becomes 0, which are both refused with the error box.
    QTest::newRow("2.5 to even 2") << "2.5" << false << false << 2;
    QTest::newRow("3.5 to even 4") << "3.5" << false << true << 0;
    QTest::newRow("1.6") << "1.6" << false << false << 2;
    QTest::newRow("0.5 to even 0") << "0.5" << false << true << 0;
    QTest::newRow("blanks around") << "  3 " << false << false << 3;
    QTest::newRow("word") << "good" << false << false << 0;
    QTest::newRow("empty") << "" << false << false << 0;
    // The text would be a good factor, so this shows that cancelling counts for more than what was
    // typed.
    QTest::newRow("cancel") << "2" << true << false << 0;
    // Too large for a 16-bit number, so it is treated like a word, without the error box that 4
    // brings.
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
    // Both answers have to be in place before the click: the boxes are modal, and the click does
    // not return until they are closed.
    InputBoxAnswer input(answer, cancel);
    // Set up for every row, also where no error is expected; its seen flag then tells whether a
    // box came up.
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
    // The expected picture is built over the state from before the click, since factors 2 and 3
    // leave pixels between the dots as they were.
    if (painted != 0)
        QCOMPARE(w->overview().image(), paint_cells_in_turn(before, w->state().terrain, painted));
    else
        QCOMPARE(w->overview().image(), before);
    // The bar is in its resting state on every path, whether or not anything was painted.
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
    QCOMPARE(w->progress_bar().current_value(), 1.0f);
}

void TestOverview::quality_box_asks_afresh_each_time()
{
    auto w = started_window();
    // A good answer, a refused one and another good one in the same window, so that anything kept
    // from one box to the next would show.
    for (const char* answer : {"2", "9", "3"}) {
        InputBoxAnswer input(QString::fromLatin1(answer), false);
        MessageBoxWatch errors;
        QTest::mouseClick(&child<QPushButton>(*w, "refresh"), Qt::LeftButton);
        // The line is empty each time, whatever was answered before, and the box goes away.
        QVERIFY(input.seen.seen);
        QCOMPARE(input.seen.initial_text, QString());
        QCOMPARE(input.seen.title, QStringLiteral("Quality factor"));
        // Through string_view the texts are compared; a plain == on the two pointers would compare
        // addresses.
        QCOMPARE(errors.count(), answer == std::string_view("9") ? 1 : 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
}

void TestOverview::quality_from_answer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("q");  // -99999 for no number
    // Outside the 16-bit range, so it cannot be mistaken for a real result.
    const int none = -99999;
    QTest::newRow("whole") << "2" << 2;
    QTest::newRow("half down to even") << "2.5" << 2;
    QTest::newRow("half up to even") << "3.5" << 4;
    QTest::newRow("negative half") << "-0.5" << 0;
    QTest::newRow("exponent") << "1e0" << 1;
    // Rounding comes before the range check: 32767.4 goes down to 32767 and fits, while 32767.5
    // goes to the even 32768 and does not. At the bottom, -32768.6 becomes -32769 and is refused.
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
    // The test method of the same name hides the free function, so the call has to name the
    // namespace.
    const std::optional<std::int16_t> got = quarnel::quality_from_answer(answer);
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
    // A window of its own laid over the overview; as a child of the main window it can still be
    // placed in screen coordinates.
    QWidget cover(w.get(), Qt::Window);
    cover.setGeometry(w->overview().geometry().translated(w->mapToGlobal(QPoint(0, 0))));
    cover.show();
    // The covering and the uncovering each need their events handled, or the overview would not
    // have to redraw in between.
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
    // Just inside the far edges, at map point 640.99, which still belongs to column 640. The edge
    // itself would be 641.
    QTest::newRow("right and bottom edge") << QPointF(2 + 665 - 0.01, 2 + 263 - 0.01) << "640"
                                           << "320";
    // The border lies outside the map, and the display stops at the nearest cell.
    QTest::newRow("on the border") << QPointF(0, 0) << "1"
                                   << "1";
    // Without the limit this point would read as column 642.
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
    // Sets the display to 100 and 50, the values that have to survive the moves with a button
    // held.
    send_mouse(canvas, QEvent::MouseMove, widget_point(100.5f, 50.5f), Qt::NoButton, Qt::NoButton);
    for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // A move event names no button as its cause; the held one is passed as the state of the
        // buttons, which is what the canvas has to look at.
        send_mouse(canvas, QEvent::MouseMove, widget_point(300, 200), Qt::NoButton, held);
        QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("100"));
        QCOMPARE(child<QLabel>(*w, "ymouse").text(), QStringLiteral("50"));
    }
    // The very same point, now with no button held, does change the display, so it was the button
    // that held it back.
    send_mouse(canvas, QEvent::MouseMove, widget_point(300, 200), Qt::NoButton, Qt::NoButton);
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("300"));
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), QStringLiteral("200"));
    // A move without a button reaches the canvas at all: it tracks the mouse.
    QVERIFY(canvas.hasMouseTracking());
}

void TestOverview::status_line_tells_what_the_cell_holds_data()
{
    // Tells the test how to fill the map before the pointer is placed; the texts have to match its
    // branches, and "start-up" matches none and leaves the map as it is.
    QTest::addColumn<QString>("made_by");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("readout");
    QTest::newRow("start-up, column 1") << "start-up" << QPoint(1, 1)
                                        << "Cell 1, 1: no element, code 0, heights 0 and 0";
    QTest::newRow("start-up") << "start-up" << QPoint(640, 320) << "Cell 640, 320: no element, code 0, heights 0 and 0";
    QTest::newRow("laid by the panel") << "panel" << QPoint(100, 50)
                                       << "Cell 100, 50: element 39 facing E, code 65, heights 7 and 9";
    // Column 89 is the last one before the strip of 90 to 110, so an area laid one column too wide
    // would show here.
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
        // One byte a cell, 640 * 320 = 204,800 bytes. All are 130 but for the first eight, which
        // are cells 1 to 8 of row 1.
        QByteArray map(204800, char(130));
        // The length is given, so the array does not depend on a terminating zero.
        const QByteArray first("\x3C\xFB\x82\x01\x48\x11\xFB\xC8", 8);
        map.replace(0, first.size(), first);
        QByteArray heights(409600, 0);
        // Two bytes a cell, so cell x has the bytes 2x - 2 and 2x - 1: cell 1 gets 1 and 254, cell
        // 8 gets 8 and 247. The two differ in every cell, so a readout that swapped them would
        // fail.
        for (int x = 1; x <= 8; ++x) {
            heights[2 * x - 2] = char(x);
            heights[2 * x - 1] = char(255 - x);
        }
        write_file(dir.filePath("map.tm"), map);
        write_file(dir.filePath("heights.hm"), heights);
        w->read_files(dir.filePath("map.tm"), dir.filePath("heights.hm"));
    }
    point_at(*w, cell.x(), cell.y());
    // The local string called readout hides the function, hence the leading colons.
    QCOMPARE(::readout(*w), readout);
    // Beside the pointer display, which goes on as before.
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QString::number(cell.x()));
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), QString::number(cell.y()));
}

void TestOverview::status_line_follows_the_pointer_and_the_map()
{
    auto w = started_window();
    // Empty until the pointer has been over the overview for the first time.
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
    // Cell (100, 50) lies inside the rectangle the panel filled, so its readout changes although
    // the pointer has not moved.
    const QString laid = QStringLiteral("Cell 100, 50: element 39 facing E, code 65, heights 7 and 9");
    QCOMPARE(readout(*w), laid);
    // Takes back Apply element alone: the element and the height 7 go, and the 9 and 9 of Apply
    // height stay.
    child<QAction>(*w, "undo").trigger();
    QCOMPARE(readout(*w), QStringLiteral("Cell 100, 50: no element, code 0, heights 9 and 9"));
    child<QAction>(*w, "redo").trigger();
    QCOMPARE(readout(*w), laid);

    // Away from the overview it says nothing; the pointer display keeps its last values.
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the readout can be checked on the next line.
    QApplication::sendEvent(&w->overview(), &leave);
    QCOMPARE(readout(*w), QString());
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QStringLiteral("100"));
    // This changes the cell that was last pointed at; the readout must stay empty, as the pointer
    // is no longer there.
    child<QAction>(*w, "undo").trigger();
    QCOMPARE(readout(*w), QString());
}

QTEST_MAIN(TestOverview)
#include "test_overview.moc"
