// The zoomed map editor Form2 against a stand-in main window: the view, the wheel over it, the
// cell selection and the two Apply buttons, with the bundled tiles and with damaged copies of them.

#include "tests/support/ZoomWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <map>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Sums that change when any cell or height byte does.
// Unsigned, so that the running sums wrap instead of overflowing.
std::uint64_t terrain_sum(const EditorState& s)
{
    // The sum is multiplied by 31 before each cell is added, so a cell's place counts as well as
    // its content and swapped cells show up too. The colour is cast to an unsigned 32-bit value so
    // that a negative one is not sign-extended into the upper half.
    std::uint64_t sum = 0;
    for (const TerrainCell& c : s.terrain.cells())
        sum = sum * 31 + c.code * 7u + c.picture.index() * 3u + static_cast<std::uint32_t>(c.colour());
    return sum;
}

std::uint64_t elevation_sum(const EditorState& s)
{
    std::uint64_t sum = 0;
    // Order counts here as well: the bytes 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63.
    for (std::uint8_t b : s.elevation.bytes())
        sum = sum * 31 + b;
    return sum;
}

// Brings a view scroll bar to value through a real change notification (an arrow step), the
// way the user reaches it, even when it already stands there.
void scroll_to(QScrollBar& bar, int value)
{
    // The bar goes one past the target and steps back: for 100 it is set to 101 and then takes one
    // step down. At the maximum there is no room above, so it comes from below, 637 to 638. This
    // needs a single step of 1, and the position passed on the way can notify too.
    if (value < bar.maximum()) {
        bar.setValue(value + 1);
        bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else {
        bar.setValue(value - 1);
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    QCOMPARE(bar.value(), value);
}

void type_into(QLineEdit& box, const QString& text)
{
    // For an empty text this is all that happens: ascii stays true and no key is typed.
    box.clear();
    // The test library types only ASCII; other text comes in as if pasted.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(&box, text);
    else
        box.insert(text);
    // Catches a box that refuses or shortens the input, which would otherwise make the later
    // checks test another text than the one named.
    QCOMPARE(box.text(), text);
}

}  // namespace

// Runs a shown ZoomEditor against the EditorState held by FakeWindows. Tests act through the
// widgets, found by object name, then compare the boxes, the model's cells and height bytes, the
// two saved flags and the recorded map fills. Some write to the model directly; the view does not
// notice that until a scroll bar notifies, so they call scroll_to() afterwards. open() and
// cleanup() work as a pair, also when a test swaps in another tile folder halfway.
class ZoomEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWindows> windows_;
    // Deleted by cleanup(), not by windows_, so the two must be torn down in the order given
    // there.
    ZoomEditor* editor_ = nullptr;

    ZoomEditor& editor() { return *editor_; }
    QScrollBar& bar(const char* name) { return child<QScrollBar>(editor(), name); }
    QLineEdit& box(const char* name) { return child<QLineEdit>(editor(), name); }
    // Boxes 0 to 4 hold the x numbers of the five columns, and boxes 5 to 9 the y numbers of the
    // five rows.
    QLineEdit& coordinate_box(int i) { return box(qPrintable(QStringLiteral("Text1_%1").arg(i))); }
    // The boxes run row by row, so box k is in column k % 5 and row k / 5, and box 12 is the
    // middle one.
    PictureBox& tile(int k) { return child<PictureBox>(editor(), qPrintable(QStringLiteral("Picture1_%1").arg(k))); }
    EditorState& state() { return windows_->state_; }

    // Does not delete an editor that is already open. A test that opens a second time calls
    // cleanup() first.
    void open(TilePictureSet pictures = bundled_tiles())
    {
        windows_ = std::make_unique<FakeWindows>(std::move(pictures));
        // The cells get their varied contents before the editor exists, so that its very first
        // view already shows them.
        vary_cells(windows_->state_);
        editor_ = &windows_->make_zoom_editor();
        editor_->show();
    }

    // The files in box order, to be compared before and after an action that should change one
    // tile or none.
    QStringList shown_files()
    {
        QStringList files;
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            files << tile(k).picture_file();
        return files;
    }

    // Every box shows the tile its cell names, for the view centred on (h, v).
    void verify_view(int h, int v)
    {
        for (int k = 0; k < ZoomEditor::box_count; ++k) {
            // The view reaches two cells to each side of its centre: for (100, 50), box 0 is cell
            // (98, 48) and box 9 is cell (102, 49). The centre must lie in 3..638 and 3..318, or
            // the cells asked for leave the map.
            const int x = h + k % 5 - 2;
            const int y = v + k / 5 - 2;
            const QString expected = tile_file(windows_->pictures(), state().terrain.cell(x, y).picture.text());
            QVERIFY2(tile(k).picture_file() == expected, qPrintable(QStringLiteral("box %1").arg(k)));
            QVERIFY(!tile(k).shows_placeholder());
            QCOMPARE(shown(tile(k)), picture_of(expected));
        }
    }

private slots:
    void init() { open(); }
    // The editor goes first, while the windows and the state it works on still exist. The pointer
    // is cleared because some tests call this themselves before open(), and Qt Test calls it again
    // at the end.
    void cleanup()
    {
        delete editor_;
        editor_ = nullptr;
        windows_.reset();
    }

    void opensInItsInitialState()
    {
        QCOMPARE(editor().objectName(), QStringLiteral("Form2"));
        QCOMPARE(editor().windowTitle(), QStringLiteral("Editor of the zoomed map"));
        QVERIFY(editor().testAttribute(Qt::WA_DeleteOnClose));
        // The load step opened the element zoom beside it, and nothing else.
        QCOMPARE(windows_->element_zoom_requests, 1);
        QVERIFY(windows_->element_zoom && windows_->element_zoom->isVisible());
        for (int i = 0; i < 10; ++i) {
            // Both rows of numbers read 1 to 5, because the view starts centred on column 3 and
            // row 3.
            QCOMPARE(coordinate_box(i).text(), QString::number(i % 5 + 1));
            QVERIFY(coordinate_box(i).isEnabled());
        }
        // The view at the scroll bars' start shows from the first moment, before any scrolling.
        verify_view(3, 3);
        // The selection starts at the middle of the 640 by 320 map, not at a cell in view, so an
        // Apply before any click acts on (320, 160).
        QCOMPARE(box("xm1").text(), QStringLiteral("320"));
        QCOMPARE(box("ym1").text(), QStringLiteral("160"));
        QCOMPARE(box("EID").text(), QStringLiteral("1"));
        QCOMPARE(box("wys").text(), QStringLiteral("0"));
        for (const char* name : {"EID", "xm1", "ym1", "wys"})
            QVERIFY(!box(name).isEnabled());
        QVERIFY(child<QRadioButton>(editor(), "Option1").isChecked());
        QCOMPARE(child<QRadioButton>(editor(), "Option1").text(), QStringLiteral("N (default)"));
        QCOMPARE(child<QPushButton>(editor(), "app").text(), QStringLiteral("Apply element"));
        QCOMPARE(child<QPushButton>(editor(), "aphill").text(), QStringLiteral("Apply height"));
        QCOMPARE(child<QGroupBox>(editor(), "Frame1").title(), QStringLiteral("Element's data"));

        struct Range {
            const char* name;
            int minimum, maximum, value;
        };
        // The view bars stop two cells short of each edge so that all 25 boxes stay on the map:
        // 638 + 2 = 640 and 318 + 2 = 320.
        for (const Range& r : {Range{"HScroll2", 3, 638, 3}, Range{"VScroll1", 3, 318, 3}, Range{"VScroll2", 1, 68, 1},
                               Range{"HScroll1", 0, 255, 0}}) {
            QScrollBar& b = bar(r.name);
            QCOMPARE(b.minimum(), r.minimum);
            QCOMPARE(b.maximum(), r.maximum);
            QCOMPARE(b.value(), r.value);
            QCOMPARE(b.singleStep(), 1);
            QCOMPARE(b.pageStep(), 10);
        }
    }

    void laysOutTheGridAndThePanel()
    {
        // 65-pixel boxes 64 pixels apart from (72, 48): neighbouring borders overlap by one pixel.
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            QCOMPARE(tile(k).geometry(), QRect(72 + 64 * (k % 5), 48 + 64 * (k / 5), 65, 65));
        // Box 24 starts at 72 + 4 * 64 = 328 and is 65 wide, so the grid spans 4 * 64 + 65 = 321
        // pixels each way.
        const QRect grid = tile(0).geometry().united(tile(24).geometry());
        QCOMPARE(bar("HScroll2").geometry().top(), grid.bottom() + 1);
        QCOMPARE(bar("HScroll2").geometry().left(), grid.left());
        QCOMPARE(bar("HScroll2").geometry().width(), grid.width());
        QCOMPARE(bar("VScroll1").geometry().left(), grid.right() + 1);
        QCOMPARE(bar("VScroll1").geometry().top(), grid.top());
        QCOMPARE(bar("VScroll1").geometry().height(), grid.height());
        for (int c = 0; c < 5; ++c) {
            const QRect column = tile(c).geometry();
            const QRect label = coordinate_box(c).geometry();
            QVERIFY(label.bottom() < column.top());
            QVERIFY(label.center().x() > column.left() && label.center().x() < column.right());
            // Stepping by 5 takes the first box of each row, next to which the y number stands.
            const QRect row = tile(5 * c).geometry();
            const QRect row_label = coordinate_box(5 + c).geometry();
            QVERIFY(row_label.right() < row.left());
            QVERIFY(row_label.center().y() > row.top() && row_label.center().y() < row.bottom());
        }
        auto& xcaption = child<QLabel>(editor(), "xcaption");
        auto& ycaption = child<QLabel>(editor(), "ycaption");
        QCOMPARE(xcaption.text(), QStringLiteral("X c o o r d i n a t e s"));
        QCOMPARE(ycaption.text(), QStringLiteral("Y c o o r d i n a t e s"));
        QVERIFY(xcaption.geometry().bottom() < coordinate_box(0).geometry().top());
        QVERIFY(ycaption.geometry().right() < coordinate_box(5).geometry().left());
        QVERIFY(xcaption.font().pointSizeF() > editor().font().pointSizeF());
        // One letter wide: the letters stand on lines of their own, so the text runs down.
        QVERIFY(ycaption.heightForWidth(ycaption.width()) > 8 * ycaption.fontMetrics().height());

        // The frame right of the grid, its rows top to bottom, the options as a compass.
        auto& frame = child<QGroupBox>(editor(), "Frame1");
        QVERIFY(frame.geometry().left() > bar("VScroll1").geometry().right());
        QVERIFY(frame.geometry().right() < editor().width());
        QVERIFY(frame.geometry().bottom() < editor().height());
        // Positions are relative to a widget's parent, so these comparisons make sense only
        // between widgets that share one, such as those in the frame.
        const auto top = [&](const char* name) { return child<QWidget>(editor(), name).geometry().top(); };
        const auto at = [&](const char* name) { return child<QWidget>(editor(), name).geometry(); };
        QVERIFY(top("EID") < top("Option1"));
        QVERIFY(top("Option3") < top("xm1"));
        QVERIFY(top("xm1") < top("wys"));
        QVERIFY(top("wys") < top("HScroll1"));
        QVERIFY(top("HScroll1") < top("app"));
        QCOMPARE(top("app"), top("aphill"));
        QVERIFY(at("app").right() < at("aphill").left());
        QVERIFY(at("VScroll2").left() > at("EID").right());
        // The + 1 lets neighbouring options meet in one pixel row but overlap no further.
        QVERIFY(at("Option1").bottom() < at("Option2").top() + 1 && at("Option2").bottom() < at("Option3").top() + 1);
        QVERIFY(at("Option4").right() < at("Option2").left());
        QCOMPARE(at("Option4").top(), at("Option2").top());
        // Nothing may be cut off by the frame, and the message names the widget that sticks out.
        for (QWidget* w : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(frame.rect().contains(w->geometry()), qPrintable(w->objectName()));
    }

    // Each list holds the five column numbers and then the five row numbers. The first two rows
    // sit at the ends of both bars, where a centre off by one would leave the map.
    void viewShowsTheCellsAroundTheScrollBars_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("top left") << 3 << 3 << QStringList{"1", "2", "3", "4", "5", "1", "2", "3", "4", "5"};
        QTest::newRow("bottom right") << 638 << 318 << QStringList{"636", "637", "638", "639", "640",
                                                                   "316", "317", "318", "319", "320"};
        QTest::newRow("inside") << 100 << 50
                                << QStringList{"98", "99", "100", "101", "102", "48", "49", "50", "51", "52"};
    }
    void viewShowsTheCellsAroundTheScrollBars()
    {
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(QStringList, texts);
        scroll_to(bar("HScroll2"), h);
        scroll_to(bar("VScroll1"), v);
        verify_view(h, v);
        // The corners of the view by name, against the model.
        QCOMPARE(tile(0).picture_file(),
                 tile_file(windows_->pictures(), state().terrain.cell(h - 2, v - 2).picture.text()));
        QCOMPARE(tile(4).picture_file(),
                 tile_file(windows_->pictures(), state().terrain.cell(h + 2, v - 2).picture.text()));
        QCOMPARE(tile(20).picture_file(),
                 tile_file(windows_->pictures(), state().terrain.cell(h - 2, v + 2).picture.text()));
        // The texts are written out in the data rather than computed, so a slip in the index
        // arithmetic cannot hide in both places.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(coordinate_box(i).text(), texts[i]);
    }

    // What the window shows on screen: the 25 tiles each at its own size inside its box's one-pixel
    // line in the text colour, neighbouring boxes sharing their lines, as a step leaves them.
    void gridOnScreenIsTheTilesInsideTheirLines()
    {
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        // The last move is a single step to column 101, so the screen shows what a partial repaint
        // left behind and not a first full painting.
        bar("HScroll2").triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
        constexpr int left = 72, top = 48, pitch = 64, side = 65;
        const QColor line = editor().palette().color(QPalette::WindowText);
        // The image starts out uninitialised. The loops fill it completely, because boxes 65 wide
        // and 64 apart leave no gap.
        QImage expected(4 * pitch + side, 4 * pitch + side, QImage::Format_RGB32);
        for (int k = 0; k < ZoomEditor::box_count; ++k) {
            const QPoint corner(pitch * (k % 5), pitch * (k / 5));
            const QImage file = QImage(tile_file(windows_->pictures(),
                                                 state().terrain.cell(101 + k % 5 - 2, 50 + k / 5 - 2).picture.text()))
                                    .convertToFormat(QImage::Format_RGB32);
            // The tiles must not be scaled. Inside its lines a box has 65 - 2 = 63 pixels each
            // way, so the tile's last row and column stay hidden.
            QCOMPARE(file.size(), QSize(64, 64));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                    // The tile begins right inside the line: pixel (1, 1) of the box is pixel (0,
                    // 0) of the file.
                    expected.setPixel(corner + QPoint(x, y), edge ? line.rgb() : file.pixel(x - 1, y - 1));
                }
        }
        // The boxes' lines overlap where they meet, so the later box's inside never covers a line.
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            for (int i = 0; i < side; ++i) {
                const QPoint corner(pitch * (k % 5), pitch * (k / 5));
                for (const QPoint p : {QPoint(i, 0), QPoint(0, i), QPoint(i, side - 1), QPoint(side - 1, i)})
                    expected.setPixel(corner + p, line.rgb());
            }
        // Grabbed from the window and not box by box, so that the overlaps come out as the user
        // sees them.
        const QImage screen = editor()
                                  .grab(QRect(left, top, expected.width(), expected.height()))
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen, expected);
    }

    // A turn holds the sideways part in x and the upright part in y, 120 to a notch. Negative
    // values move the view down or right, towards higher cell numbers.
    void wheelOverTheGridMovesTheView_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QPoint>("start");  // h, v
        QTest::addColumn<QList<QPoint>>("turns");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("view");
        const QPoint start(100, 50);
        QTest::newRow("down") << "Picture1_12" << start << QList<QPoint>{{0, -120}} << false << QPoint(100, 51);
        QTest::newRow("up") << "Picture1_0" << start << QList<QPoint>{{0, 120}} << false << QPoint(100, 49);
        // -360 is three notches in one event, and the view must move three rows, from 50 to 53,
        // not one.
        QTest::newRow("three notches at once")
            << "Picture1_24" << start << QList<QPoint>{{0, -360}} << false << QPoint(100, 53);
        QTest::newRow("a fine wheel's notch in two parts")
            << "Picture1_7" << start << QList<QPoint>{{0, -60}, {0, -60}} << false << QPoint(100, 51);
        // Shift turns an upright wheel into a sideways one, so the row stays and the column
        // changes.
        QTest::newRow("Shift, down: right")
            << "Picture1_12" << start << QList<QPoint>{{0, -120}} << true << QPoint(101, 50);
        QTest::newRow("Shift, up: left") << "Picture1_12" << start << QList<QPoint>{{0, 120}} << true << QPoint(99, 50);
        QTest::newRow("tilted right") << "Picture1_12" << start << QList<QPoint>{{-120, 0}} << false << QPoint(101, 50);
        QTest::newRow("tilted left") << "Picture1_12" << start << QList<QPoint>{{120, 0}} << false << QPoint(99, 50);
        // Some systems already swap the axes when Shift is held. The turn is then sideways on
        // arrival and must not be turned back into an upright one.
        QTest::newRow("Shift, turned sideways by the system")
            << "Picture1_12" << start << QList<QPoint>{{-120, 0}} << true << QPoint(101, 50);
        // Two notches from 637 would lead to 639, but the bar stops at 638, and likewise at 318
        // for the rows.
        QTest::newRow("past the bottom right corner")
            << "Picture1_12" << QPoint(637, 317) << QList<QPoint>{{0, -240}, {-240, 0}} << false << QPoint(638, 318);
        QTest::newRow("past the top left corner")
            << "Picture1_12" << QPoint(4, 4) << QList<QPoint>{{0, 240}, {240, 0}} << false << QPoint(3, 3);
        QTest::newRow("beside the grid") << "Frame1" << start << QList<QPoint>{{0, -120}, {-120, 0}} << false << start;
        // The coordinate boxes frame the grid without being part of it, so the wheel does nothing
        // there.
        QTest::newRow("over a coordinate box") << "Text1_2" << start << QList<QPoint>{{0, -120}} << false << start;
    }
    void wheelOverTheGridMovesTheView()
    {
        QFETCH(QString, over);
        QFETCH(QPoint, start);
        QFETCH(QList<QPoint>, turns);
        QFETCH(bool, shift);
        QFETCH(QPoint, view);
        // Both bars are placed through notifications, so the view really stands at start before
        // the wheel turns.
        scroll_to(bar("HScroll2"), start.x());
        scroll_to(bar("VScroll1"), start.y());
        for (const QPoint turn : turns)
            send_wheel(child<QWidget>(editor(), qPrintable(over)), turn, shift ? Qt::ShiftModifier : Qt::NoModifier);
        // Through the scroll bars, whose notifications rebuilt the view.
        QCOMPARE(bar("HScroll2").value(), view.x());
        QCOMPARE(bar("VScroll1").value(), view.y());
        verify_view(view.x(), view.y());
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(coordinate_box(c).text(), QString::number(view.x() + c - 2));
            QCOMPARE(coordinate_box(5 + c).text(), QString::number(view.y() + c - 2));
        }
    }

    // Rebuilding 25 tiles waits for a change of the bar's value. A thumb being dragged changes
    // only its position.
    void viewFollowsNotificationsNotTheDraggedThumb()
    {
        QScrollBar& h = bar("HScroll2");
        h.setSliderDown(true);
        h.setSliderPosition(200);
        // Lets anything that was queued run first, so that a late update would be caught by the
        // next check.
        QCoreApplication::processEvents();
        verify_view(3, 3);
        QCOMPARE(coordinate_box(2).text(), QStringLiteral("3"));
        h.setSliderDown(false);  // the thumb is let go
        QCOMPARE(coordinate_box(2).text(), QStringLiteral("200"));
        verify_view(200, 3);

        // A page of 10 takes the centre row from 3 to 13, and box 7 is the middle of the y
        // numbers.
        bar("VScroll1").triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(coordinate_box(7).text(), QStringLiteral("13"));
        bar("VScroll1").setFocus();
        // The same path by keyboard: the arrow key needs the focus and moves one row, to 14.
        QTest::keyClick(&bar("VScroll1"), Qt::Key_Down);
        QCOMPARE(coordinate_box(7).text(), QStringLiteral("14"));
        verify_view(200, 14);
    }

    void clickSelectsTheCellOfTheBox_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::newRow("centre") << 12 << "100"
                                << "50";
        QTest::newRow("top left") << 0 << "98"
                                  << "48";
        QTest::newRow("bottom right") << 24 << "102"
                                      << "52";
        // Box 9 is in column 9 % 5 = 4 and row 9 / 5 = 1, so with the view at (100, 50) it gives
        // (102, 49).
        QTest::newRow("right of second row") << 9 << "102"
                                             << "49";
    }
    void clickSelectsTheCellOfTheBox()
    {
        QFETCH(int, k);
        QFETCH(QString, x);
        QFETCH(QString, y);
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        click(tile(k));
        QCOMPARE(box("xm1").text(), x);
        QCOMPARE(box("ym1").text(), y);
        // Nothing else moves.
        QCOMPARE(box("EID").text(), QStringLiteral("1"));
        QCOMPARE(box("wys").text(), QStringLiteral("0"));
        QVERIFY(child<QRadioButton>(editor(), "Option1").isChecked());
        // Selecting is not applying, so nothing may be painted on the map.
        QCOMPARE(windows_->fills.size(), std::size_t{0});
    }

    void clickBeforeAnyScrollingCopiesTheInitialBoxes()
    {
        // Box 7 is in column 2 and row 1, where the coordinate boxes read 3 and 2 from the start.
        // No scrolling has to come first to fill them.
        click(tile(7));
        QCOMPARE(box("xm1").text(), QStringLiteral("3"));
        QCOMPARE(box("ym1").text(), QStringLiteral("2"));
        QCOMPARE(tile(7).picture_file(), tile_file(windows_->pictures(), state().terrain.cell(3, 2).picture.text()));
    }

    // Short as they are (VScroll2 is 36 pixels), each bar has a track to click and a thumb to drag.
    void scrollBarsAreUsable_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"VScroll2", "HScroll1", "HScroll2", "VScroll1"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void scrollBarsAreUsable()
    {
        QFETCH(QString, name);
        QVERIFY(verify_scroll_bar_is_usable(bar(qPrintable(name))));
        // The usability check may move the bar, and whatever value it leaves must have reached the
        // EID box.
        if (name == u"VScroll2")
            QCOMPARE(box("EID").text(), QString::number(bar("VScroll2").value()));
    }

    void disabledBoxesCanBeRead_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"EID", "xm1", "ym1", "wys"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void disabledBoxesCanBeRead()
    {
        QFETCH(QString, name);
        QLineEdit& disabled = box(qPrintable(name));
        QVERIFY(!disabled.isEnabled());
        // Two pixels are left out on each side, so that the box's frame does not count as part of
        // the text.
        const double measured = text_contrast(disabled, disabled.rect().adjusted(2, 2, -2, -2));
        // Disabled text is usually drawn paler; the ratio still has to reach 4.5 to 1, and the
        // message tells what was measured.
        QVERIFY2(measured >= 4.5, qPrintable(QStringLiteral("%1:1").arg(measured)));
    }

    // Neither bar writes to the model. They only fill the boxes that the Apply buttons read later.
    void scrollBarsWriteElementAndHeight()
    {
        bar("VScroll2").triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(box("EID").text(), QStringLiteral("11"));
        bar("HScroll1").setValue(200);
        QCOMPARE(box("wys").text(), QStringLiteral("200"));
    }

    void applyElementBeforeAnyClickActsOnTheMiddleCell()
    {
        bar("VScroll2").setValue(39);
        click(child<QRadioButton>(editor(), "Option2"));
        QVERIFY(child<QRadioButton>(editor(), "Option2").isChecked());
        // Both flags and the two height bytes get values that a stray write would disturb, so that
        // the checks below can tell "untouched" from "reset".
        state().map_saved = 1;
        state().elevation_saved = 1;
        state().elevation.first(320, 160) = 7;
        state().elevation.second(320, 160) = 9;
        click(child<QPushButton>(editor(), "app"));

        // The first argument is the direction counted from 1, here 2 because Option2 is checked,
        // and the second is the element.
        const CatalogueEntry& e = state().catalogue.entry(2, 39);
        const TerrainCell& cell = state().terrain.cell(320, 160);
        QCOMPARE(cell.code, e.code);
        QCOMPARE(cell.picture.text(), std::string_view("392.gif"));
        QCOMPARE(cell.colour(), e.colour);
        // One fill whose two corners are the same cell: the map is repainted for that cell only.
        QCOMPARE(windows_->fills.size(), std::size_t{1});
        const FakeWindows::Fill& f = windows_->fills[0];
        QCOMPARE(f.x1, 320.0f);
        QCOMPARE(f.y1, 160.0f);
        QCOMPARE(f.x2, 320.0f);
        QCOMPARE(f.y2, 160.0f);
        QCOMPARE(f.colour, e.colour);
        // Applying an element clears the map's saved flag, which marks the terrain as changed.
        QCOMPARE(state().map_saved, std::int16_t{0});
        // The terrain alone: heights and their flag stay.
        QCOMPARE(state().elevation_saved, std::int16_t{1});
        QCOMPARE(state().elevation.first(320, 160), std::uint8_t{7});
        QCOMPARE(state().elevation.second(320, 160), std::uint8_t{9});
        QCOMPARE(box("xm1").text(), QStringLiteral("320"));
        QCOMPARE(box("ym1").text(), QStringLiteral("160"));
    }

    // Some elements stand for another one: 6 is applied as 5, 10 as 39 and 64 as 65. The rows for
    // 5 and 39 show that a substitute itself is left alone.
    void applyElementKeepsTheSubstituteInEid_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("applied");
        QTest::newRow("6 to 5") << 6 << 5;
        QTest::newRow("5 stays") << 5 << 5;
        QTest::newRow("10 to 39") << 10 << 39;
        QTest::newRow("64 to 65") << 64 << 65;
        QTest::newRow("39 stays") << 39 << 39;
    }
    void applyElementKeepsTheSubstituteInEid()
    {
        QFETCH(int, element);
        QFETCH(int, applied);
        bar("VScroll2").setValue(element);
        click(child<QRadioButton>(editor(), "Option3"));
        click(child<QPushButton>(editor(), "app"));
        QCOMPARE(box("EID").text(), QString::number(applied));
        // The EID box now names the substitute while the bar stays where the user put it, so the
        // two can differ: 39 against 10.
        QCOMPARE(bar("VScroll2").value(), element);
        // Looked up with the substitute's number and direction 3, because that entry is what the
        // cell must receive.
        const CatalogueEntry& e = state().catalogue.entry(3, applied);
        const TerrainCell& cell = state().terrain.cell(320, 160);
        QCOMPARE(cell.code, e.code);
        QVERIFY(cell.picture == e.picture);
        QCOMPARE(cell.colour(), e.colour);
        QCOMPARE(windows_->fills.at(0).colour, e.colour);
    }

    void applyHeightWritesBothBytesOfTheCell_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        // The bar goes down to 0, but a height of 0 is never written. Applying raises it to 1 and
        // shows that in the box.
        QTest::newRow("0 is written as 1") << 0 << "1" << 1;
        QTest::newRow("255") << 255 << "255" << 255;
        QTest::newRow("17") << 17 << "17" << 17;
    }
    void applyHeightWritesBothBytesOfTheCell()
    {
        QFETCH(int, scroll);
        QFETCH(QString, text);
        QFETCH(int, height);
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        click(tile(18));  // (101, 51)
        // The bar starts at 0, so setting it to 0 directly would change nothing and send no
        // notification. Passing through 40 makes the second call a real change in each row.
        bar("HScroll1").setValue(40);
        bar("HScroll1").setValue(scroll);
        QCOMPARE(box("wys").text(), QString::number(scroll));
        state().map_saved = 1;
        state().elevation_saved = 1;
        // A copy, not a reference, since it has to keep the cell's contents from before the click.
        const TerrainCell before = state().terrain.cell(101, 51);
        const QStringList files = shown_files();

        click(child<QPushButton>(editor(), "aphill"));
        QCOMPARE(box("wys").text(), text);
        QCOMPARE(int(state().elevation.first(101, 51)), height);
        QCOMPARE(int(state().elevation.second(101, 51)), height);
        // The cells to the left and right keep their 0, so the write did not spill over along the
        // row.
        QCOMPARE(int(state().elevation.second(100, 51)), 0);
        QCOMPARE(int(state().elevation.first(102, 51)), 0);
        // The mirror image of applying an element: only the heights' flag is cleared, and neither
        // the terrain nor the picture of the map is touched.
        QCOMPARE(state().elevation_saved, std::int16_t{0});
        QCOMPARE(state().map_saved, std::int16_t{1});
        QCOMPARE(state().terrain.cell(101, 51).code, before.code);
        QVERIFY(state().terrain.cell(101, 51).picture == before.picture);
        QCOMPARE(windows_->fills.size(), std::size_t{0});
        QCOMPARE(shown_files(), files);
    }

    void editedCoordinatesAreClampedWhenApplied_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("height");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("700 to 640") << "700"
                                    << "100" << false << 640 << 100;
        QTest::newRow("400 to 320") << "5"
                                    << "400" << false << 5 << 320;
        QTest::newRow("0 to 1") << "0"
                                << "-4" << false << 1 << 1;
        // These numbers do not fit into 32 bits. They must still end at the nearest edge, 640 or
        // 1, and not wrap round to some other cell.
        QTest::newRow("huge numbers") << "99999999999"
                                      << "-99999999999" << false << 640 << 1;
        QTest::newRow("height, 700 to 640") << "700"
                                            << "100" << true << 640 << 100;
        QTest::newRow("height, huge") << "99999999999"
                                      << "99999999999" << true << 640 << 320;
    }
    void editedCoordinatesAreClampedWhenApplied()
    {
        QFETCH(QString, column);
        QFETCH(QString, row);
        QFETCH(bool, height);
        QFETCH(int, x);
        QFETCH(int, y);
        scroll_to(bar("HScroll2"), 638);
        scroll_to(bar("VScroll1"), 100);
        type_into(coordinate_box(3), column);
        // Coordinate box 3 belongs to column 3 and box 7 to row 7 - 5 = 2, which is why box 13 is
        // clicked next: 13 % 5 = 3 and 13 / 5 = 2.
        type_into(coordinate_box(7), row);
        click(tile(13));
        // The click copies the text as typed, even out of range. Clamping waits for an Apply
        // button, which then writes the corrected numbers back into xm1 and ym1.
        QCOMPARE(box("xm1").text(), column);
        QCOMPARE(box("ym1").text(), row);
        bar("VScroll2").setValue(39);
        bar("HScroll1").setValue(99);
        // Needed for the height rows only, where no terrain cell may change.
        const std::uint64_t terrain = terrain_sum(state());

        click(child<QPushButton>(editor(), height ? "aphill" : "app"));
        QCOMPARE(box("xm1").text(), QString::number(x));
        QCOMPARE(box("ym1").text(), QString::number(y));
        if (height) {
            QCOMPARE(int(state().elevation.first(x, y)), 99);
            QCOMPARE(int(state().elevation.second(x, y)), 99);
            QCOMPARE(terrain_sum(state()), terrain);
        } else {
            // No option was clicked, so the direction is still 1.
            QCOMPARE(state().terrain.cell(x, y).colour(), state().catalogue.entry(1, 39).colour);
            QCOMPARE(state().terrain.cell(x, y).code, state().catalogue.entry(1, 39).code);
            QCOMPARE(windows_->fills.size(), std::size_t{1});
            QCOMPARE(windows_->fills[0].x1, float(x));
            QCOMPARE(windows_->fills[0].y1, float(y));
        }
        // The coordinate boxes keep what was typed.
        QCOMPARE(coordinate_box(3).text(), column);
        QCOMPARE(coordinate_box(7).text(), row);
    }

    void appliedTileShowsAtOnceInTheView()
    {
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        click(tile(12));
        // A marker in a column that is not selected: it does not affect the target cell, but it
        // would vanish if applying rewrote the coordinate boxes.
        type_into(coordinate_box(0), QStringLiteral("77"));
        bar("VScroll2").setValue(39);
        click(child<QRadioButton>(editor(), "Option2"));
        QStringList files = shown_files();
        // Guards the setup. Had the box shown this tile already, the change below would prove
        // nothing.
        QVERIFY(files[12] != tile_file(windows_->pictures(), "392.gif"));

        click(child<QPushButton>(editor(), "app"));
        // Only the middle entry is exchanged, so the comparison also says that the other 24 boxes
        // kept their tiles.
        files[12] = tile_file(windows_->pictures(), "392.gif");
        QCOMPARE(shown_files(), files);
        QCOMPARE(shown(tile(12)), picture_of(files[12]));
        // The view is reloaded, the coordinate boxes are not rewritten.
        QCOMPARE(coordinate_box(0).text(), QStringLiteral("77"));
    }

    void applyOutsideTheViewReloadsTheSameTilesFromDisk()
    {
        TileFolderCopy copy;
        // The editor that init() opened has to go before open() replaces the windows it works on.
        cleanup();
        open(copy.pictures());
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        const QStringList files = shown_files();
        // Column 300 is far outside the view's 98 to 102, so the cell changed by the Apply appears
        // in no box and the file names stay the same.
        type_into(coordinate_box(0), QStringLiteral("300"));
        click(tile(0));
        QCOMPARE(box("xm1").text(), QStringLiteral("300"));
        QCOMPARE(box("ym1").text(), QStringLiteral("48"));

        // Another picture under the name box 6 shows: a reload must bring it in.
        const QString name6 = QFileInfo(files[6]).fileName();
        // Picks a tile other than the one box 6 has, or the exchange could not be seen.
        const QString other = name6 == u"684.gif" ? QStringLiteral("11.gif") : QStringLiteral("684.gif");
        QFile source(copy.path(other));
        QVERIFY(source.open(QIODevice::ReadOnly));
        copy.write(name6, source.readAll());
        // Writing the file does not refresh the view by itself; the old pixels must still be
        // there.
        QVERIFY(shown(tile(6)) != picture_of(copy.path(other)));

        bar("VScroll2").setValue(39);
        click(child<QPushButton>(editor(), "app"));
        QCOMPARE(state().terrain.cell(300, 48).code, state().catalogue.entry(1, 39).code);
        QCOMPARE(shown_files(), files);
        // The same name with new pixels can only come from reading the file again, which shows
        // that an Apply reloads the whole view and not just the changed cell.
        QCOMPARE(shown(tile(6)), picture_of(copy.path(other)));
    }

    // A tile file replaced on disk shows at the next step of the view; the tiles that stayed as
    // they were are not read again.
    void tileReplacedOnDiskShowsAtTheNextStep()
    {
        TileFolderCopy copy;
        // Sets the files back in time, so that the replacement made further down can carry a later
        // stamp without being dated to this very moment.
        copy.age_all();
        cleanup();
        open(copy.pictures());
        // A warm-up. scroll_to() overshoots by one, so the way to 101 also visits 102, and every
        // tile met on these moves is read before the count is taken.
        scroll_to(bar("HScroll2"), 101);
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        scroll_to(bar("HScroll2"), 101);
        scroll_to(bar("HScroll2"), 100);
        const int decodes = windows_->cache.decodes();
        scroll_to(bar("HScroll2"), 101);
        scroll_to(bar("HScroll2"), 100);
        // The same moves again cost no decoding at all, because each tile is found in the cache.
        QCOMPARE(windows_->cache.decodes(), decodes);

        // The tile of the middle box gets another tile's picture, a minute younger.
        const QString name = QFileInfo(tile(12).picture_file()).fileName();
        const QString other = name == u"684.gif" ? QStringLiteral("11.gif") : QStringLiteral("684.gif");
        QFile source(copy.path(other));
        QVERIFY(source.open(QIODevice::ReadOnly));
        copy.write(name, source.readAll());
        // The time is set by hand so that it surely differs from the old one; a file rewritten
        // quickly could otherwise carry a stamp too close to tell apart.
        set_last_write_time(std::filesystem::path(copy.path(name).toStdString()),
                            std::filesystem::file_time_type::clock::now() - std::chrono::minutes(59));
        QVERIFY(shown(tile(12)) != picture_of(copy.path(other)));

        // The cell of box 12 is in box 11 after a step to the right.
        bar("HScroll2").triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(tile(11).picture_file(), copy.path(name));
        QCOMPARE(shown(tile(11)), picture_of(copy.path(other)));
        // Exactly one file is read again although a step refreshes the whole view.
        QCOMPARE(windows_->cache.decodes(), decodes + 1);
        bar("HScroll2").triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The step back brings in the new picture too, now from the cache, so the count does not
        // rise again.
        QCOMPARE(shown(tile(12)), picture_of(copy.path(other)));
        QCOMPARE(windows_->cache.decodes(), decodes + 1);
    }

    // A step repaints the boxes whose tile changed and the coordinate boxes whose number did;
    // a box that keeps its tile is touched at most along the line it shares with a neighbour.
    void aStepRepaintsOnlyWhatChanged()
    {
        // The top row of the view keeps its tiles when the view moves one column to the right.
        for (int x = 98; x <= 103; ++x)
            state().apply_element_to_cell(x, 48, 1, 39);
        // The cells were changed behind the editor's back. These notifications make the view pick
        // them up before anything is measured.
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        // Paints still waiting from the setup must be done before logging starts, or they would
        // count as the step's.
        QApplication::processEvents();

        struct PaintLog : QObject {
            std::map<QString, std::vector<QRect>> painted;
            // Installed on the application, the filter sees the events of every widget. Returning
            // false lets each one go on, so the log does not disturb the painting.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    painted[watched->objectName()].push_back(static_cast<QPaintEvent*>(event)->rect());
                return false;
            }
        } log;
        qApp->installEventFilter(&log);
        bar("HScroll2").triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
        // The log is a local object, so it is taken off again as soon as the step has been
        // painted.
        qApp->removeEventFilter(&log);

        for (int k = 0; k < ZoomEditor::box_count; ++k) {
            const auto& rects = log.painted[QStringLiteral("Picture1_%1").arg(k)];
            // Boxes 0 to 4 show row 48, where columns 98 to 103 hold one and the same tile. That
            // covers the view both at 100 (98 to 102) and at 101 (99 to 103), so these boxes keep
            // their tile.
            if (k < 5) {
                for (const QRect& r : rects)
                    QVERIFY2(r.height() == 1 || r.width() == 1, qPrintable(QStringLiteral("box %1").arg(k)));
            } else {
                // The other boxes must be repainted in full at the first paint. This relies on the
                // varied contents giving cells side by side different tiles.
                QVERIFY2(!rects.empty() && rects.front() == tile(k).rect(),
                         qPrintable(QStringLiteral("box %1").arg(k)));
            }
        }
        // Only the five x numbers change on a step to the right. count() is used because
        // operator[] would add an entry for a name that was never painted.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(log.painted.count(QStringLiteral("Text1_%1").arg(i)) != 0, i < 5);
    }

    void applyLeavesEverythingWhenABoxHoldsNoNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("row");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "abc" << false;
        // A number at the start is not enough: the text must be a number as a whole, or 12 would
        // be applied here without the user having meant it.
        QTest::newRow("trailing letters") << "12abc" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("inner blank") << "1 2" << false;
        QTest::newRow("hex") << "0x10" << false;
        QTest::newRow("sign alone") << "-" << false;
        // Digits outside ASCII do not count as a number. They reach the box through the insert()
        // branch of type_into().
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false;
        QTest::newRow("row box") << "5y" << true;
    }
    void applyLeavesEverythingWhenABoxHoldsNoNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, row);
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        // Boxes 2 and 7 are the column and the row of the middle box, so the click on it copies
        // the bad text into xm1 or ym1.
        type_into(coordinate_box(row ? 7 : 2), text);
        click(tile(12));
        bar("HScroll1").setValue(30);
        state().map_saved = 1;
        state().elevation_saved = 1;
        // The sums cover the whole map, since a misread number could land on any cell.
        const std::uint64_t terrain = terrain_sum(state());
        const std::uint64_t heights = elevation_sum(state());
        const QString x = box("xm1").text();
        const QString y = box("ym1").text();

        // Both buttons are tried on the same bad input, and neither may write to a box, a cell, a
        // height or a flag.
        click(child<QPushButton>(editor(), "app"));
        click(child<QPushButton>(editor(), "aphill"));
        QCOMPARE(box("xm1").text(), x);
        QCOMPARE(box("ym1").text(), y);
        QCOMPARE(box("wys").text(), QStringLiteral("30"));
        QCOMPARE(terrain_sum(state()), terrain);
        QCOMPARE(elevation_sum(state()), heights);
        QCOMPARE(state().map_saved, std::int16_t{1});
        QCOMPARE(state().elevation_saved, std::int16_t{1});
        QCOMPARE(windows_->fills.size(), std::size_t{0});
        // The refusal is silent: no message box is waiting for an answer.
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // The window goes on working once the box holds a number again.
        type_into(coordinate_box(row ? 7 : 2), row ? QStringLiteral("50") : QStringLiteral("100"));
        click(tile(12));
        click(child<QPushButton>(editor(), "aphill"));
        // The height chosen before the refusals is still in force and reaches the middle cell.
        QCOMPARE(int(state().elevation.first(100, 50)), 30);
    }

    // "after" is what xm1 holds once applied. A number within range keeps the form in which it was
    // typed, such as "007", and only a clamped one is rewritten.
    void numbersAreReadAsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("after");
        QTest::newRow("blanks around") << " 12 " << 12 << " 12 ";
        QTest::newRow("leading zeros") << "007" << 7 << "007";
        QTest::newRow("plus sign") << "+12" << 12 << "+12";
        QTest::newRow("negative") << "-5" << 1 << "1";
        // Compared as text, "9" would come after "640" and be cut down to it. As a number it is
        // well within range.
        QTest::newRow("9 below 10") << "9" << 9 << "9";
        QTest::newRow("641 above 640") << "641" << 640 << "640";
    }
    void numbersAreReadAsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, x);
        QFETCH(QString, after);
        scroll_to(bar("HScroll2"), 100);
        scroll_to(bar("VScroll1"), 50);
        type_into(coordinate_box(2), text);
        click(tile(12));
        bar("VScroll2").setValue(68);
        click(child<QPushButton>(editor(), "app"));
        QCOMPARE(box("xm1").text(), after);
        // The cell is addressed by the number read from the text, so "007" has to land in column
        // 7.
        QCOMPARE(state().terrain.cell(x, 50).code, state().catalogue.entry(1, 68).code);
        QCOMPARE(state().terrain.cell(x, 50).colour(), state().catalogue.entry(1, 68).colour);
        QCOMPARE(windows_->fills.at(0).x1, float(x));
    }

    void pictureThatCannotBeShownGivesThePlaceholder()
    {
        TileFolderCopy copy;
        // Each of the six files is spoilt in a different way, so that one view shows all the kinds
        // side by side.
        copy.damage(QStringLiteral("391.gif"), QStringLiteral("garbage"));
        copy.damage(QStringLiteral("392.gif"), QStringLiteral("missing"));
        copy.damage(QStringLiteral("393.gif"), QStringLiteral("huge"));
        copy.damage(QStringLiteral("394.gif"), QStringLiteral("truncated"));
        copy.damage(QStringLiteral("11.gif"), QStringLiteral("empty"));
        copy.damage(QStringLiteral("12.gif"), QStringLiteral("folder"));
        if (QTest::currentTestFailed())
            return;
        cleanup();
        open(copy.pictures());
        // The first view row: no element yet, the empty mark, then the damaged files.
        state().terrain.cell(1, 1).picture = PictureRef();
        // These direct writes fill boxes 0 to 7, row by row, with something that cannot be shown,
        // and box 8, cell (4, 2), with a sound tile.
        state().terrain.cell(2, 1).picture = PictureRef::empty_mark();
        state().apply_element_to_cell(3, 1, 1, 39);
        state().apply_element_to_cell(4, 1, 2, 39);
        state().apply_element_to_cell(5, 1, 3, 39);
        state().apply_element_to_cell(1, 2, 4, 39);
        state().apply_element_to_cell(2, 2, 1, 1);
        state().apply_element_to_cell(3, 2, 2, 1);
        state().apply_element_to_cell(4, 2, 1, 68);  // sound
        // The bar already stands at 3. scroll_to() still produces a notification, without which
        // the view would not pick up the cells written above.
        scroll_to(bar("HScroll2"), 3);
        scroll_to(bar("VScroll1"), 3);

        // As large as the box, so that its outline lies on the box's border.
        const QImage placeholder = placeholder_of(QSize(65, 65));
        for (int k = 0; k <= 7; ++k) {
            QVERIFY2(tile(k).shows_placeholder(), qPrintable(QString::number(k)));
            QCOMPARE(shown(tile(k)), placeholder);
        }
        // On screen the grid keeps its one-pixel lines: the border, then the placeholder's grey.
        const QImage drawn = tile(1).grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Taken from the expected placeholder itself, at a point clear of its outline, so no
        // colour has to be written down here.
        const QRgb grey = placeholder.pixel(32, 16);
        // One point just inside each of the four sides, which would show a border thicker than one
        // pixel.
        for (const QPoint& inside : {QPoint(1, 16), QPoint(63, 16), QPoint(16, 1), QPoint(16, 63)})
            QCOMPARE(drawn.pixel(inside), grey);
        for (const QPoint& border : {QPoint(0, 16), QPoint(64, 16), QPoint(16, 0), QPoint(16, 64)})
            QVERIFY(qGray(drawn.pixel(border)) < 0x50);
        // A cell without an element and one with the empty mark name no file at all, whereas a
        // damaged or missing file still has its path reported.
        QVERIFY(tile(0).picture_file().isEmpty());
        QVERIFY(tile(1).picture_file().isEmpty());
        QCOMPARE(tile(2).picture_file(), copy.path(QStringLiteral("391.gif")));
        QCOMPARE(tile(3).picture_file(), copy.path(QStringLiteral("392.gif")));
        QVERIFY(!tile(8).shows_placeholder());
        QCOMPARE(shown(tile(8)), picture_of(copy.path(QStringLiteral("681.gif"))));
        // Makes sure that the placeholder can be told from a real tile, or the comparisons above
        // would say little.
        QVERIFY(placeholder != shown(tile(8)));

        // The window goes on working: a sound tile applied over a broken one shows.
        click(tile(2));
        bar("VScroll2").setValue(68);
        click(child<QPushButton>(editor(), "app"));
        QVERIFY(!tile(2).shows_placeholder());
        QCOMPARE(tile(2).picture_file(), copy.path(QStringLiteral("681.gif")));
    }

    // Calls directly the two methods through which another window sets direction and element. They
    // fill the option and the EID box and leave the rest to the user.
    void elementZoomWritesDirectionAndElementOnly()
    {
        bar("VScroll2").setValue(20);
        const TerrainCell before = state().terrain.cell(320, 160);
        editor().select_direction(4);
        editor().set_element(39);
        QVERIFY(child<QRadioButton>(editor(), "Option4").isChecked());
        QVERIFY(!child<QRadioButton>(editor(), "Option1").isChecked());
        QCOMPARE(box("EID").text(), QStringLiteral("39"));
        // The bar keeps its 20 while the EID box says 39, and the box is what counts when
        // applying.
        QCOMPARE(bar("VScroll2").value(), 20);
        QCOMPARE(state().terrain.cell(320, 160).code, before.code);
        QCOMPARE(windows_->fills.size(), std::size_t{0});
        // Only now does the model change, and it takes the direction and the element that were
        // handed in: entry (4, 39), shown by "394.gif".
        click(child<QPushButton>(editor(), "app"));
        QCOMPARE(state().terrain.cell(320, 160).colour(), state().catalogue.entry(4, 39).colour);
        QVERIFY(state().terrain.cell(320, 160).picture == std::string_view("394.gif"));
    }
};

// Each test program has a main() of its own, made here, and includes its own .moc file for the
// class defined above.
QTEST_MAIN(ZoomEditorTest)
#include "test_zoom_editor.moc"
