// Frame1: the typical edit end to end, mouse corners, scroll bars, corner ordering and the two
// apply operations.

#include "tests/support/Contrast.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/widgets/PictureBox.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QString text_of(MainWindow& w, const char* box) { return child<QLineEdit>(w, box).text(); }

// The press lands at a fixed place while only the release carries the wanted point, so a corner
// found at that point shows that the panel takes it from the release and not from the press.
void release_over_overview(MainWindow& w, Qt::MouseButton button, QPointF at)
{
    send_mouse(w.overview(), QEvent::MouseButtonPress, widget_point(320, 160), button, button);
    // The button is named as the one let go, but the set of held buttons is empty by then, as Qt
    // reports a real release.
    send_mouse(w.overview(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

QRect part_of(QScrollBar& bar, QStyle::SubControl part) { return scroll_bar_part(bar, part); }

// Each corner bar stands at its box's number.
bool corner_bars_at_boxes(MainWindow& w)
{
    // The lookups go by object name, so this table is what ties a bar to its box: bars 1 and 2 are
    // the columns, 3 and 4 the rows.
    const std::array<std::pair<const char*, const char*>, 4> pairs{
        {{"VScroll1", "xm1"}, {"VScroll2", "xm2"}, {"VScroll3", "ym1"}, {"VScroll4", "ym2"}}};
    for (const auto& [bar, box] : pairs)
        if (child<QScrollBar>(w, bar).value() != text_of(w, box).toInt()) {
            // The caller's QVERIFY would print no more than a false result, so the first pair that
            // differs is named here with both numbers.
            qWarning("%s stands at %d, %s holds %s", bar, child<QScrollBar>(w, bar).value(), box,
                     qPrintable(text_of(w, box)));
            return false;
        }
    return true;
}

// The corners as the user sets them with the bars, whose changes write the boxes.
void set_corners(MainWindow& w, const char* x1, const char* x2, const char* y1, const char* y2)
{
    // The order is both columns, then both rows, unlike the x1, y1, x2, y2 of cells_in_box_only().
    // A "from" above its "to", such as 600 and 20, is kept as given; the ordering is left to the
    // apply operations. A value the bar already has raises no change signal in Qt, so the box must
    // already show it.
    child<QScrollBar>(w, "VScroll1").setValue(QByteArray(x1).toInt());
    child<QScrollBar>(w, "VScroll2").setValue(QByteArray(x2).toInt());
    child<QScrollBar>(w, "VScroll3").setValue(QByteArray(y1).toInt());
    child<QScrollBar>(w, "VScroll4").setValue(QByteArray(y2).toInt());
    // A failed QCOMPARE returns from this helper only: the test is marked as failed, but its
    // caller runs on. One column box and one row box are sampled, not all four.
    QCOMPARE(child<QLineEdit>(w, "xm1").text(), QString::fromLatin1(x1));
    QCOMPARE(child<QLineEdit>(w, "ym2").text(), QString::fromLatin1(y2));
}

// Whether exactly the cells of the box carry the element's code.
bool cells_in_box_only(const EditorState& s, int x1, int y1, int x2, int y2, std::uint8_t code)
{
    // Cells count from 1 in both directions, 640 columns by 320 rows.
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            // Fails both for a cell inside without the code and for a cell outside with it. The
            // code must therefore not be on the map beforehand: after new_map() the cells carry
            // 130, so a box of 65 stands out.
            if ((s.terrain.cell(x, y).code == code) != inside)
                return false;
        }
    return true;
}

}  // namespace

// Each test builds its own window with started_window(), so no map, corner or flag carries over.
// That window starts with corners 320, 160 to 340, 170, direction 1, element 1 and height 0, and
// several tests rely on these values. A slot ending in _data feeds rows to the slot of the same
// name, which Qt Test runs once per row.
class TestRectanglePanel : public QObject {
    Q_OBJECT
private slots:
    void typical_edit();
    void apply_element_at_start_up();
    void apply_element_counts_changed_heights_as_unsaved();
    void apply_height();
    void whole_map();
    void corner_ordering_data();
    void corner_ordering();
    void mouse_corners_data();
    void mouse_corners();
    void mouse_corner_pressed_inside_released_outside();
    void arrow_after_mouse_corner_moves_it_by_one();
    void scroll_bars_notify_on_arrow_page_and_keys();
    void scroll_bar_thumb_notifies_on_release_only();
    void scroll_bars_are_usable_data();
    void scroll_bars_are_usable();
    void disabled_boxes_can_be_read_data();
    void disabled_boxes_can_be_read();
    void directions_are_one_group();
    void choices_from_other_windows();
};

// Goes through the controls alone: element picture, direction, two mouse corners, button. The
// result is then checked in the cells, in the saved flag and pixel by pixel in the overview.
void TestRectanglePanel::typical_edit()
{
    auto w = started_window();
    w->new_map();
    // The picture names count from 0 and the elements from 1, so picture 38 selects element 39.
    QTest::mouseClick(&child<PictureBox>(*w, "Picture1_38"), Qt::LeftButton);
    QCOMPARE(text_of(*w, "EID"), QStringLiteral("39"));
    QTest::mouseClick(&child<QRadioButton>(*w, "Option2"), Qt::LeftButton);
    QVERIFY(child<QRadioButton>(*w, "Option2").isChecked());
    // The left button sets the "from" corner and the right one the "to" corner. The half added to
    // each coordinate aims inside the cell, away from the border where a rounding error could give
    // its neighbour.
    release_over_overview(*w, Qt::LeftButton, widget_point(100.5f, 50.5f));
    release_over_overview(*w, Qt::RightButton, widget_point(120.5f, 60.5f));
    QCOMPARE(text_of(*w, "xm1"), QStringLiteral("100"));
    QCOMPARE(text_of(*w, "ym1"), QStringLiteral("50"));
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("120"));
    QCOMPARE(text_of(*w, "ym2"), QStringLiteral("60"));
    // Set to saved first, so that the 0 expected below can only come from the click on the button.
    w->state().map_saved = 1;
    // Held by value: QImage shares its pixels until one side is written to, so this keeps the
    // picture as it was while the overview draws the box.
    const QImage before = w->overview().image();

    QTest::mouseClick(&child<QPushButton>(*w, "apply"), Qt::LeftButton);

    const EditorState& s = w->state();
    QCOMPARE(s.map_saved, 0);
    // 65 is the code of element 39 in direction 2. The check covers the whole map, so a box one
    // cell too wide fails as well.
    QVERIFY(cells_in_box_only(s, 100, 50, 120, 60, 65));
    for (int y = 50; y <= 60; ++y)
        for (int x = 100; x <= 120; ++x) {
            QVERIFY(s.terrain.cell(x, y).picture == "392.gif");
            QCOMPARE(s.terrain.cell(x, y).colour(), 0x008000);
        }
    // The column just left of the box keeps its picture.
    QVERIFY(s.terrain.cell(99, 50).picture == "681.gif");
    const QImage& after = w->overview().image();
    // Columns 100 to 120 hold the centres of pixels 103 to 124, rows 50 to 60 those of 40 to 48.
    const QRect box(QPoint(103, 40), QPoint(124, 48));
    // The helper is held against a rectangle worked out by hand, so that the tests that use it do
    // not merely confirm its own rule.
    QCOMPARE(box_pixels(100, 50, 120, 60), box);
    // The cell colour 0x008000 has no alpha, while the image pixels are compared with the opaque
    // 0xFF in front. Outside the box each pixel must equal the one saved before the edit.
    for (int py = 0; py < after.height(); ++py)
        for (int px = 0; px < after.width(); ++px)
            QCOMPARE(after.pixel(px, py), box.contains(px, py) ? 0xFF008000 : before.pixel(px, py));
}

// Clicks the button with no control touched, so it pins down the starting choices as well as what
// apply_element() leaves alone.
void TestRectanglePanel::apply_element_at_start_up()
{
    auto w = started_window();
    // A second height inside the box that differs from 0: if the operation wrote the second
    // heights too, the 44 would be gone.
    w->state().elevation.second(330, 165) = 44;
    w->state().elevation_saved = 1;
    // The ground is made white so that pixels drawn black by the operation can be told from those
    // it did not touch.
    w->overview().fill_box(1, 1, 640, 320, 0xFFFFFF);
    QTest::mouseClick(&child<QPushButton>(*w, "apply"), Qt::LeftButton);
    const EditorState& s = w->state();
    const CatalogueEntry& e = s.catalogue.entry(1, 1);
    int changed = 0;
    // The search runs over the whole map by picture, so a cell laid outside the box is found and
    // fails the range check.
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            if (s.terrain.cell(x, y).picture == e.picture) {
                ++changed;
                QVERIFY(x >= 320 && x <= 340 && y >= 160 && y <= 170);
                QCOMPARE(s.terrain.cell(x, y).code, e.code);
                QCOMPARE(s.elevation.first(x, y), std::uint8_t{0});
            }
    // Both corners belong to the box: 320 to 340 is 21 columns, 160 to 170 is 11 rows, and 21 * 11
    // = 231.
    QCOMPARE(changed, 231);
    QCOMPARE(s.elevation.second(330, 165), std::uint8_t{44});
    QCOMPARE(s.map_saved, 0);
    // The heights were 0 already: nothing in the heights changed.
    QCOMPARE(s.elevation_saved, 1);
    const QImage& image = w->overview().image();
    // Columns 320 to 340 hold the centres of pixels 331 to 352, rows 160 to 170 those of 131 to 139.
    const QRect box(QPoint(331, 131), QPoint(352, 139));
    QCOMPARE(box_pixels(320, 160, 340, 170), box);
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            QCOMPARE(image.pixel(px, py), box.contains(px, py) ? 0xFF000000 : 0xFFFFFFFF);
}

// The heights become unsaved when a byte really changes, not whenever the operation runs. The
// first call turns 0 into 5 and clears the flag; the second lays 5 over 5 and leaves it.
void TestRectanglePanel::apply_element_counts_changed_heights_as_unsaved()
{
    auto w = started_window();
    w->state().map_saved = 1;
    w->state().elevation_saved = 1;
    child<QScrollBar>(*w, "HScroll1").setValue(5);
    QCOMPARE(text_of(*w, "wys"), QStringLiteral("5"));
    w->panel().apply_element();
    QCOMPARE(w->state().elevation_saved, 0);
    QCOMPARE(w->state().elevation.first(320, 160), std::uint8_t{5});
    // Laying an element writes the first heights only; apply_height() is the operation that writes
    // both.
    QCOMPARE(w->state().elevation.second(320, 160), std::uint8_t{0});
    // Laying the same height again changes no byte.
    w->state().elevation_saved = 1;
    w->panel().apply_element();
    QCOMPARE(w->state().elevation_saved, 1);
}

// The height operation writes first and second heights and must leave the terrain, its saved flag
// and the overview as they were.
void TestRectanglePanel::apply_height()
{
    auto w = started_window();
    w->new_map();
    w->state().map_saved = 1;
    w->state().elevation_saved = 1;
    const QImage before = w->overview().image();
    // Both pairs are given the wrong way round, so the ordering is exercised through the button as
    // well.
    set_corners(*w, "600", "20", "300", "10");
    QTest::mouseClick(&child<QPushButton>(*w, "applyhill"), Qt::LeftButton);
    // The height was 0, and the operation raises it to 1 before laying it. The box shows the
    // raised number while the bar stays at 0, so here the two differ on purpose of the check.
    QCOMPARE(text_of(*w, "wys"), QStringLiteral("1"));
    QCOMPARE(child<QScrollBar>(*w, "HScroll1").value(), 0);
    QCOMPARE(text_of(*w, "xm1"), QStringLiteral("20"));
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("600"));
    QCOMPARE(text_of(*w, "ym1"), QStringLiteral("10"));
    QCOMPARE(text_of(*w, "ym2"), QStringLiteral("300"));
    const EditorState& s = w->state();
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            // Both ends count as inside, so (20, 10) and (600, 300) are raised and (19, 10) stays
            // at 0.
            const std::uint8_t h = (x >= 20 && x <= 600 && y >= 10 && y <= 300) ? 1 : 0;
            QCOMPARE(s.elevation.first(x, y), h);
            QCOMPARE(s.elevation.second(x, y), h);
            QCOMPARE(s.terrain.cell(x, y).code, std::uint8_t{130});
        }
    // Only the flag of the heights drops. The map flag was set to 1 above and must survive, since
    // no cell changed.
    QCOMPARE(s.elevation_saved, 0);
    QCOMPARE(s.map_saved, 1);
    QCOMPARE(w->overview().image(), before);

    // 255 is the end of the bar's range and the largest number a height byte holds, so it must
    // arrive without wrapping. The boxes are in order by now, and two opposite corners are
    // sampled, one in each set of heights.
    child<QScrollBar>(*w, "HScroll1").setValue(255);
    w->panel().apply_height();
    QCOMPARE(s.elevation.first(20, 10), std::uint8_t{255});
    QCOMPARE(s.elevation.second(600, 300), std::uint8_t{255});
}

// The largest box there is: with corners at all four limits, no row or column may be left out at
// the edge, or map_is_filled() would not hold.
void TestRectanglePanel::whole_map()
{
    auto w = started_window();
    set_corners(*w, "1", "640", "1", "320");
    w->panel().select_direction(3);
    w->panel().set_element(68);
    w->panel().apply_element();
    const CatalogueEntry& e = w->state().catalogue.entry(3, 68);
    QVERIFY(cells_in_box_only(w->state(), 1, 1, 640, 320, e.code));
    QVERIFY(w->state().map_is_filled());
}

// Columns and rows are ordered independently, so each pair is swapped alone and then both
// together. The 9 and 10 row and the 100 and 20 row fail if the boxes are compared as text: "10"
// sorts before "9", and "100" before "20".
void TestRectanglePanel::corner_ordering_data()
{
    QTest::addColumn<QStringList>("given");  // xm1, xm2, ym1, ym2
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("in order") << QStringList{"5", "8", "2", "3"} << QStringList{"5", "8", "2", "3"};
    QTest::newRow("columns swapped") << QStringList{"600", "20", "2", "3"} << QStringList{"20", "600", "2", "3"};
    QTest::newRow("rows swapped") << QStringList{"5", "8", "300", "10"} << QStringList{"5", "8", "10", "300"};
    QTest::newRow("both swapped") << QStringList{"600", "20", "300", "10"} << QStringList{"20", "600", "10", "300"};
    QTest::newRow("9 before 10, not as text") << QStringList{"9", "10", "9", "10"} << QStringList{"9", "10", "9", "10"};
    QTest::newRow("100 after 20, not as text")
        << QStringList{"100", "20", "100", "20"} << QStringList{"20", "100", "20", "100"};
    // Equal corners are a valid box of a single cell.
    QTest::newRow("equal corners") << QStringList{"7", "7", "4", "4"} << QStringList{"7", "7", "4", "4"};
}

void TestRectanglePanel::corner_ordering()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, ordered);
    // The window is built anew for each operation, because the first one leaves the boxes in order
    // and the second would then have nothing to swap.
    for (bool height : {false, true}) {
        auto w = started_window();
        w->new_map();
        set_corners(*w, qPrintable(given[0]), qPrintable(given[1]), qPrintable(given[2]), qPrintable(given[3]));
        w->panel().set_element(39);
        if (height)
            w->panel().apply_height();
        else
            w->panel().apply_element();
        // The operation writes the ordered numbers back into the boxes, rather than ordering them
        // only for its own use.
        QCOMPARE(text_of(*w, "xm1"), ordered[0]);
        QCOMPARE(text_of(*w, "xm2"), ordered[1]);
        QCOMPARE(text_of(*w, "ym1"), ordered[2]);
        QCOMPARE(text_of(*w, "ym2"), ordered[3]);
        // The bars follow their boxes, without writing them again.
        QVERIFY(corner_bars_at_boxes(*w));
        const int x1 = ordered[0].toInt(), x2 = ordered[1].toInt(), y1 = ordered[2].toInt(), y2 = ordered[3].toInt();
        // The height bar was not moved, so the height is 0 and gets laid as 1; counting the ones
        // counts the raised cells.
        if (height) {
            int raised = 0;
            for (int y = 1; y <= 320; ++y)
                for (int x = 1; x <= 640; ++x)
                    raised += w->state().elevation.second(x, y) == 1;
            // Both ends count: for 20 to 600 and 10 to 300 that is 581 * 291 = 169071 cells.
            QCOMPARE(raised, (x2 - x1 + 1) * (y2 - y1 + 1));
            QCOMPARE(w->state().elevation.second(x1, y1), std::uint8_t{1});
            QCOMPARE(w->state().elevation.second(x2, y2), std::uint8_t{1});
        } else {
            QVERIFY(cells_in_box_only(w->state(), x1, y1, x2, y2, w->state().catalogue.entry(1, 39).code));
        }
    }
}

// Here the corners go xm1, ym1, xm2, ym2, not in the order of corner_ordering_data(). The numbers
// a row does not set are the starting ones, which shows that a button moves its own corner and no
// other.
void TestRectanglePanel::mouse_corners_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QStringList>("corners");  // xm1, ym1, xm2, ym2 afterwards
    // The fraction is cut off, not rounded: 10.7 gives column 10.
    QTest::newRow("left") << int(Qt::LeftButton) << widget_point(10.7f, 5.2f) << QStringList{"10", "5", "340", "170"};
    QTest::newRow("right") << int(Qt::RightButton) << widget_point(10.7f, 5.2f) << QStringList{"320", "160", "10", "5"};
    // The middle button sets no corner, so all four boxes keep their starting numbers.
    QTest::newRow("middle") << int(Qt::MiddleButton) << widget_point(10.7f, 5.2f)
                            << QStringList{"320", "160", "340", "170"};
    // Each coordinate is limited by itself: the column stops at 640 while the row still follows
    // the mouse.
    QTest::newRow("right, past the right edge")
        << int(Qt::RightButton) << QPointF(900, 100) << QStringList{"320", "160", "640", "120"};
    QTest::newRow("left, past the top-left")
        << int(Qt::LeftButton) << QPointF(-40, -3) << QStringList{"1", "1", "340", "170"};
    QTest::newRow("left, below the bottom")
        << int(Qt::LeftButton) << QPointF(50, 400) << QStringList{"47", "320", "340", "170"};
    QTest::newRow("right, bottom-right corner")
        << int(Qt::RightButton) << QPointF(666.99, 264.99) << QStringList{"320", "160", "640", "320"};
}

void TestRectanglePanel::mouse_corners()
{
    QFETCH(int, button);
    QFETCH(QPointF, at);
    QFETCH(QStringList, corners);
    auto w = started_window();
    release_over_overview(*w, static_cast<Qt::MouseButton>(button), at);
    QCOMPARE(text_of(*w, "xm1"), corners[0]);
    QCOMPARE(text_of(*w, "ym1"), corners[1]);
    QCOMPARE(text_of(*w, "xm2"), corners[2]);
    QCOMPARE(text_of(*w, "ym2"), corners[3]);
    // The bars stand at the new corner, so that an arrow moves it by one from there.
    QVERIFY(corner_bars_at_boxes(*w));
    // The middle button falls in with the left one here; its bars simply stand at the starting 320
    // and 160.
    QScrollBar& column_bar = child<QScrollBar>(*w, button == Qt::RightButton ? "VScroll2" : "VScroll1");
    QScrollBar& row_bar = child<QScrollBar>(*w, button == Qt::RightButton ? "VScroll4" : "VScroll3");
    const int column = column_bar.value(), row = row_bar.value();
    QTest::mouseClick(&column_bar, Qt::LeftButton, {}, part_of(column_bar, QStyle::SC_ScrollBarAddLine).center());
    QTest::mouseClick(&row_bar, Qt::LeftButton, {}, part_of(row_bar, QStyle::SC_ScrollBarSubLine).center());
    // At the edge the arrow has nowhere to go, so the expected value is limited too: a column of
    // 640 stays 640, and a row of 1 stays 1.
    QCOMPARE(column_bar.value(), std::min(column + 1, 640));
    QCOMPARE(row_bar.value(), std::max(row - 1, 1));
    QVERIFY(corner_bars_at_boxes(*w));
}

void TestRectanglePanel::arrow_after_mouse_corner_moves_it_by_one()
{
    // The first arrow click after a corner set by the mouse moves it by one, and "from" stays
    // below "to": the cases that used to jump back to the bar's old place.
    auto w = started_window();
    release_over_overview(*w, Qt::LeftButton, widget_point(290.5f, 100.5f));
    QCOMPARE(text_of(*w, "xm1"), QStringLiteral("290"));
    QScrollBar& from = child<QScrollBar>(*w, "VScroll1");
    // The arrow steps from the bar's own value, so 291 proves that the bar had followed the mouse
    // to 290. Left at its starting 320 it would have given 321.
    QTest::mouseClick(&from, Qt::LeftButton, {}, part_of(from, QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(text_of(*w, "xm1"), QStringLiteral("291"));
    release_over_overview(*w, Qt::RightButton, widget_point(168.5f, 200.5f));
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("168"));
    QScrollBar& to = child<QScrollBar>(*w, "VScroll2");
    QTest::mouseClick(&to, Qt::LeftButton, {}, part_of(to, QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("169"));
    QVERIFY(corner_bars_at_boxes(*w));
}

void TestRectanglePanel::mouse_corner_pressed_inside_released_outside()
{
    auto w = started_window();
    w->show();
    QWidget* canvas = &w->overview();
    // Pressed over the canvas, let go over the panel: Qt hands the release to the canvas.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    // mapFrom() needs the window to be an ancestor of the canvas. The centre of the frame, taken
    // in window coordinates, becomes a point beyond the right edge of the canvas, which is why the
    // column ends at 640.
    const QPoint over_panel = canvas->mapFrom(w.get(), child<QWidget>(*w, "Frame1").geometry().center());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, over_panel);
    QCOMPARE(text_of(*w, "xm1"), QStringLiteral("640"));
}

// Follows one bar through its ways of moving, each step starting where the last one ended: 340,
// 341, 351 by a page of 10, 350, 351, 341, 640. The box must show each number at once.
void TestRectanglePanel::scroll_bars_notify_on_arrow_page_and_keys()
{
    auto w = started_window();
    QScrollBar& bar = child<QScrollBar>(*w, "VScroll2");
    // The bar stands at its box's "340" from the start: its first arrow gives 341.
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("340"));
    QCOMPARE(bar.value(), 340);
    QVERIFY(corner_bars_at_boxes(*w));
    // The arrow at the bottom end.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, part_of(bar, QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(bar.value(), 341);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("341"));
    // The trough below the thumb: a page.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, part_of(bar, QStyle::SC_ScrollBarAddPage).center());
    QCOMPARE(bar.value(), 351);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("351"));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, part_of(bar, QStyle::SC_ScrollBarSubLine).center());
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("350"));
    QTest::keyClick(&bar, Qt::Key_Down);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("351"));
    QTest::keyClick(&bar, Qt::Key_PageUp);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("341"));
    // The ends of the range.
    QTest::keyClick(&bar, Qt::Key_End);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("640"));
    // A page beyond the end leaves the bar and the box at 640.
    QTest::keyClick(&bar, Qt::Key_PageDown);
    QCOMPARE(text_of(*w, "xm2"), QStringLiteral("640"));

    QScrollBar& height = child<QScrollBar>(*w, "HScroll1");
    QTest::mouseClick(&height, Qt::LeftButton, {}, part_of(height, QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(text_of(*w, "wys"), QStringLiteral("1"));
    QTest::keyClick(&height, Qt::Key_Home);
    QCOMPARE(text_of(*w, "wys"), QStringLiteral("0"));
    QCOMPARE(child<QScrollBar>(*w, "VScroll3").maximum(), 320);
    QCOMPARE(height.maximum(), 255);
    QCOMPARE(height.minimum(), 0);
}

// While the thumb is dragged, the slider position moves but the value does not, so the box waits
// for the release.
void TestRectanglePanel::scroll_bar_thumb_notifies_on_release_only()
{
    auto w = started_window();
    QScrollBar& bar = child<QScrollBar>(*w, "VScroll3");
    const QRect thumb = part_of(bar, QStyle::SC_ScrollBarSlider);
    QVERIFY(thumb.isValid());
    const QPoint grip = thumb.center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    // The left button is passed as held, since QScrollBar ignores a move without it.
    send_mouse(bar, QEvent::MouseMove, grip + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    // Shows that the drag took hold; otherwise the unchanged box below would prove nothing.
    QVERIFY(bar.sliderPosition() > 160);
    QCOMPARE(text_of(*w, "ym1"), QStringLiteral("160"));
    send_mouse(bar, QEvent::MouseMove, grip + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(text_of(*w, "ym1"), QStringLiteral("160"));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + QPoint(0, 20));
    // The value where the thumb lands depends on the length of the trough, so the test asks for a
    // larger one and compares the box with the bar.
    QVERIFY(bar.value() > 160);
    QCOMPARE(text_of(*w, "ym1"), QString::number(bar.value()));
}

void TestRectanglePanel::scroll_bars_are_usable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    for (const auto& [bar, box] :
         {std::pair{"VScroll1", "xm1"}, std::pair{"VScroll2", "xm2"}, std::pair{"VScroll3", "ym1"},
          std::pair{"VScroll4", "ym2"}, std::pair{"HScroll1", "wys"}})
        QTest::newRow(bar) << QString::fromLatin1(bar) << QString::fromLatin1(box);
}

void TestRectanglePanel::scroll_bars_are_usable()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    auto w = started_window();
    QScrollBar& bar = child<QScrollBar>(*w, qPrintable(name));
    QVERIFY(verify_scroll_bar_is_usable(bar));
    // Wherever the check above leaves the bar, its box must show the same number.
    QCOMPARE(text_of(*w, qPrintable(box)), QString::number(bar.value()));
}

void TestRectanglePanel::disabled_boxes_can_be_read_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"EID", "xm1", "xm2", "ym1", "ym2", "wys"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The boxes are disabled because the numbers come from bars, mouse and pictures, yet the user has
// to read them, so the drawn text is measured against its ground.
void TestRectanglePanel::disabled_boxes_can_be_read()
{
    QFETCH(QString, name);
    auto w = started_window();
    QLineEdit& box = child<QLineEdit>(*w, qPrintable(name));
    QVERIFY(!box.isEnabled());
    QVERIFY(!box.text().isEmpty());
    // Two pixels are taken off each side to keep the frame of the box out of the measurement.
    const double measured = text_contrast(box, box.rect().adjusted(2, 2, -2, -2));
    QVERIFY2(measured >= 4.5, qPrintable(QStringLiteral("%1:1").arg(measured)));
}

void TestRectanglePanel::directions_are_one_group()
{
    auto w = started_window();
    const std::array<const char*, 4> names{"Option1", "Option2", "Option3", "Option4"};
    // Directions count from 1 and the array from 0, hence the d - 1.
    for (Direction d = 1; d <= 4; ++d) {
        QTest::mouseClick(&child<QRadioButton>(*w, names[static_cast<std::size_t>(d - 1)]), Qt::LeftButton);
        QCOMPARE(w->panel().selected_direction(), d);
        // The selected direction alone would not show a second button left on, so the checked ones
        // are counted.
        int checked = 0;
        for (const char* name : names)
            checked += child<QRadioButton>(*w, name).isChecked();
        QCOMPARE(checked, 1);
    }
}

// Calls the panel directly instead of clicking. The choice must show in the controls without
// starting an operation.
void TestRectanglePanel::choices_from_other_windows()
{
    auto w = started_window();
    RectanglePanel& panel = w->panel();
    panel.select_direction(4);
    panel.set_element(27);
    QVERIFY(child<QRadioButton>(*w, "Option4").isChecked());
    QCOMPARE(text_of(*w, "EID"), QStringLiteral("27"));
    // Nothing ran: the map is untouched.
    QVERIFY(w->state().map_is_empty());
    // This cell lies inside the starting box, where an apply would have laid the element.
    QCOMPARE(w->state().terrain.cell(330, 165).code, std::uint8_t{0});
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
QTEST_MAIN(TestRectanglePanel)
#include "test_rectangle_panel.moc"
