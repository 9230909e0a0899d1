// The palette: 68 boxes in snaking rows, the number over each box, the click table, boxes whose
// thumbnail cannot be read, each box's tooltip, and the ring around the boxes of the element in
// EID.

#include "model/ElementCatalogue.h"
#include "render/TileDecoder.h"
#include "tests/support/Files.h"
#include "tests/support/Gifs.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Tooltips.h"
#include "tests/support/Windows.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/NumberRowLabel.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"
#include "ui/widgets/Twips.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The nine boxes marked "x" and the element each chooses instead of its own.
const std::map<int, int> kReplaced{{5, 5},   {9, 39},  {24, 27}, {30, 28}, {39, 39},
                                   {46, 48}, {59, 59}, {61, 63}, {63, 65}};

// Gives the text EID must show, as a number, after a click on box k. Boxes count from 0 and
// elements from 1, so box 3 chooses element 4; a box listed in kReplaced gives its listed element,
// so box 46, which is element 47, gives 48.
int expected_choice(int k)
{
    const auto it = kReplaced.find(k);
    return it == kReplaced.end() ? k + 1 : it->second;
}

// The boxes with a ring around them as the client area draws them: each box whose four sides show
// one colour that is not the background just outside it. A box half ringed fails the test.
std::vector<int> ringed_boxes(MainWindow& w)
{
    // Box geometry is used below as pixel positions in this grab, which holds as long as the boxes
    // are direct children of the central widget. Format_RGB32 makes pixel() return full alpha, so
    // the values compare directly with qRgb().
    const QImage client = w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    std::vector<int> ringed;
    for (int k = 0; k < TilePalette::box_count; ++k) {
        // Two pixels out stays clear of the neighbours: boxes stand 40 pixels apart and are 33
        // wide, so box 0 at x 8 is sampled on its right at x 42, while box 1 at x 48 is sampled on
        // its left at x 46.
        const QRect around = w.palette().box(k).geometry().adjusted(-2, -2, 2, 2);
        const QList<QRgb> sides{client.pixel(around.topLeft()), client.pixel(around.left(), around.center().y()),
                                client.pixel(around.right(), around.center().y()),
                                client.pixel(around.center().x(), around.bottom())};
        // The parentheses matter: they build a list of four greys, where braces would build a list
        // of the two values 4 and grey.
        if (sides == QList<QRgb>(4, grey))
            continue;
        if (sides.count(sides.first()) != 4 || sides.first() == grey)
            qWarning("box %d is half ringed", k);
        else
            ringed.push_back(k);
    }
    return ringed;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test it is named after, which then runs once per row. Every test makes its own window,
// so none depends on clicks or settings left by another.
class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void boxes_snake_through_three_rows();
    void number_rows_stand_in_their_places();
    void number_over_each_box();
    void numbers_are_drawn_over_their_boxes();
    void click_chooses_the_element();
    void click_changes_nothing_else();
    void thumbnails_shown_at_their_size();
    void unreadable_thumbnails_show_the_placeholder();
    void hostile_thumbnails_do_not_hold_up_start_up();
    void large_thumbnails_are_kept_cut_to_their_boxes();
    void tooltip_tells_about_the_element_data();
    void tooltip_tells_about_the_element();
    void ring_follows_eid_data();
    void ring_follows_eid();
};

// Rows stand 56 pixels apart and boxes 40. The first runs rightwards through boxes 0 to 22, the
// second leftwards through 23 to 45, the third rightwards through 46 to 67: 23 + 23 + 22 = 68. Box
// 22 is at x 8 + 22 * 40 = 888, box 23 directly beneath it, and box 67 at 8 + 21 * 40 = 848.
void TestPalette::boxes_snake_through_three_rows()
{
    auto w = started_window();
    // Row ends and the boxes below each other at the turns.
    const std::array<std::pair<int, QPoint>, 8> places{{
        {0, {8, 40}},
        {22, {888, 40}},
        {23, {888, 96}},
        {24, {848, 96}},
        {45, {8, 96}},
        {46, {8, 152}},
        {47, {48, 152}},
        {67, {848, 152}},
    }};
    for (const auto& [k, at] : places) {
        const QWidget& box = w->palette().box(k);
        QCOMPARE(box.objectName(), QStringLiteral("Picture1_%1").arg(k));
        QCOMPARE(box.geometry(), QRect(at, QSize(33, 33)));
    }
    // The search covers the whole window, so a PictureBox added anywhere in it at start-up, not
    // just in the palette, changes this count.
    QCOMPARE(w->findChildren<PictureBox*>().size(), 68);
}

// Checks the labels against literal places and texts, and that the numbers each label reports,
// joined by spaces, give back its text.
void TestPalette::number_rows_stand_in_their_places()
{
    struct Row {
        const char* name;
        TwipsRect place;
        const char* text;
    };
    // The order is that of number_row(), not of the label names: Label22 comes before Label21.
    // Places are in twips, 15 to the pixel, so Label4 lies at (8, 24) and is 513 x 17. The two
    // middle texts count down because the second row of boxes runs right to left.
    const std::array<Row, 6> rows{{
        {"Label4", {120, 360, 7695, 255}, "1 2 3 4 5 x 7 8 9 x 11 12 13"},
        {"Label8", {8040, 360, 7695, 255}, "14 15 16 17 18 19 20 21 22 23"},
        {"Label19", {240, 1200, 5775, 255}, "46 45 44 43 42 41 x 39 38 37"},
        {"Label20", {6240, 1200, 7695, 255}, "36 35 34 33 32 x 30 29 28 27 26 x 24"},
        {"Label22", {240, 2040, 5775, 255}, "x 48 49 50 51 52 53 54 55 56"},
        {"Label21", {6240, 2040, 7695, 255}, "57 58 59 x 61 x 63 x 65 66 67 68"},
    }};
    auto w = started_window();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        NumberRowLabel& label = child<NumberRowLabel>(*w, row.name);
        QCOMPARE(&label, &w->palette().number_row(static_cast<int>(r)));
        QCOMPARE(label.geometry(),
                 QRect(row.place.left / 15, row.place.top / 15, row.place.width / 15, row.place.height / 15));
        QCOMPARE(label.text(), QString::fromLatin1(row.text));
        QStringList drawn;
        for (int i = 0; i < label.count(); ++i)
            drawn << label.number(i).text;
        QCOMPARE(drawn.join(QLatin1Char(' ')), label.text());
    }
    // The six rows are the only labels from the first number row down to the last row of boxes.
    const QWidget& client = *w->palette().box(0).parentWidget();
    // The limits come to y 24 and y 152. QRect::bottom() is the last row inside the rectangle, so
    // the lowest labels, at 136 and 17 high, end at 136 + 17 - 1 = 152 and just fit.
    int labels_over_boxes = 0;
    for (const QLabel* label : client.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        labels_over_boxes += label->geometry().top() >= 360 / 15 && label->geometry().bottom() <= 2280 / 15;
    QCOMPARE(labels_over_boxes, 6);
}

// Works from the rectangles the labels report, without looking at pixels;
// numbers_are_drawn_over_their_boxes checks the ink itself.
void TestPalette::number_over_each_box()
{
    auto w = started_window();
    const QWidget& client = *w->palette().box(0).parentWidget();
    // From each box to its label and the position of its number there. A second number for the
    // same box makes emplace() fail, and the size check together with at() for boxes 0 to 67 shows
    // that no box lacks one.
    std::map<int, std::pair<const NumberRowLabel*, int>> number_of_box;
    for (int r = 0; r < TilePalette::number_row_count; ++r) {
        const NumberRowLabel& label = w->palette().number_row(r);
        QCOMPARE(label.parentWidget(), &client);
        for (int i = 0; i < label.count(); ++i) {
            const int k = label.number(i).box;
            QVERIFY2(number_of_box.emplace(k, std::pair{&label, i}).second,
                     qPrintable(QStringLiteral("box %1 twice").arg(k)));
        }
    }
    QCOMPARE(number_of_box.size(), std::size_t{68});

    for (int k = 0; k < 68; ++k) {
        const auto [label, i] = number_of_box.at(k);
        // The catalogue and kReplaced are checked against each other here, so a change to which
        // elements are replaced must be made in both.
        const bool replaced = ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) != 0;
        QCOMPARE(replaced, kReplaced.count(k) == 1);
        QCOMPARE(label->number(i).text, replaced ? QStringLiteral("x") : QString::number(k + 1));

        // Drawn in the row just above its own box, centred over it.
        const QRect box = w->palette().box(k).geometry();
        // number_rect() is in the label's own coordinates, so it is moved to the client area,
        // where the box's geometry is given.
        const QRect drawn(label->mapTo(&client, label->number_rect(i).topLeft()), label->number_rect(i).size());
        const QPointF centre = QRectF(drawn).center();
        // The right limit is left() + width() because QRect::right() is one less than the true
        // edge.
        QVERIFY2(centre.x() >= box.left() && centre.x() <= box.left() + box.width(),
                 qPrintable(QStringLiteral("box %1 at %2..%3, its number centred at %4")
                                .arg(k)
                                .arg(box.left())
                                .arg(box.left() + box.width())
                                .arg(centre.x())));
        // Touching is allowed: a label at y 24, 17 high, has its last row at 24 + 17 - 1 = 40,
        // which is also the top of the boxes below it.
        QVERIFY(drawn.bottom() <= box.top());
        // One box height at most. Rows of boxes are 56 pixels apart, so a number put over the
        // wrong row could not meet both this limit and the one above.
        QVERIFY(box.top() - drawn.bottom() <= 33);
        // Left to right within its row.
        if (i > 0)
            QVERIFY(label->number_rect(i - 1).left() < label->number_rect(i).left());
    }
}

// Grabs each label and reduces its image to the columns that hold ink. Each number must then have
// ink centred over its box, and no column outside the boxes may hold any.
void TestPalette::numbers_are_drawn_over_their_boxes()
{
    auto w = started_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (int r = 0; r < TilePalette::number_row_count; ++r) {
        NumberRowLabel& label = w->palette().number_row(r);
        const QImage shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The corner pixel stands for the background, so the label must draw nothing there: ink at
        // (0, 0) would turn every other colour into ink.
        const QRgb background = shown.pixel(0, 0);
        // The columns in which ink lies, in the label's pixels.
        std::vector<bool> inked(static_cast<std::size_t>(shown.width()), false);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != background)
                    inked[static_cast<std::size_t>(x)] = true;
        for (int i = 0; i < label.count(); ++i) {
            // Each number's ink lies within its box, about the box's middle.
            const int k = label.number(i).box;
            // Brings the box into the label's x coordinates; y is left alone, since only columns
            // are compared.
            const QRect box = w->palette().box(k).geometry().translated(-label.x(), 0);
            int first = -1;
            int last = -1;
            // A box may reach past its label. Box 13 starts at x 528 but Label8 at 536, so its
            // left edge becomes -8 and the scan must start at 0 to stay within the inked columns.
            for (int x = std::max(0, box.left()); x <= std::min(shown.width() - 1, box.right()); ++x)
                if (inked[static_cast<std::size_t>(x)]) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            QVERIFY2(first >= 0,
                     qPrintable(QStringLiteral("%1: nothing drawn over box %2").arg(label.objectName()).arg(k)));
            // The ink covers columns first to last inclusive, hence the + 1 for its far edge. For
            // box 13, with its left edge at -8, the middle is -8 + 16.5 = 8.5; ink in columns 4 to
            // 12 would give (4 + 12 + 1) / 2 = 8.5, an exact match.
            const double middle = (first + last + 1) / 2.0;
            const double box_middle = box.left() + box.width() / 2.0;
            QVERIFY2(
                std::abs(middle - box_middle) <= 1.5,
                qPrintable(
                    QStringLiteral("box %1: ink centred at %2, the box at %3").arg(k).arg(middle).arg(box_middle)));
        }
        // No ink between the boxes.
        for (int x = 0; x < shown.width(); ++x) {
            if (!inked[static_cast<std::size_t>(x)])
                continue;
            // Catches what the centring check cannot see, since that looks only at columns within
            // a box: a number too wide for its box would leave ink in the 7 pixel gap beside it.
            bool over_a_box = false;
            for (int i = 0; i < label.count(); ++i) {
                const QRect box = w->palette().box(label.number(i).box).geometry().translated(-label.x(), 0);
                over_a_box = over_a_box || (x >= box.left() && x <= box.right());
            }
            QVERIFY2(over_a_box,
                     qPrintable(QStringLiteral("%1: ink at %2, over no box").arg(label.objectName()).arg(x)));
        }
    }
}

// Clicks all the boxes in turn in one window, so each choice has to replace the one before it. The
// middle of a 33 x 33 box is (16, 16).
void TestPalette::click_chooses_the_element()
{
    auto w = started_window();
    QLineEdit& eid = child<QLineEdit>(*w, "EID");
    for (int k = 0; k < 68; ++k) {
        QTest::mouseClick(&w->palette().box(k), Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(eid.text(), QString::number(expected_choice(k)));
    }
    // Only a left click chooses.
    QTest::mouseClick(&w->palette().box(0), Qt::RightButton, {}, QPoint(16, 16));
    // 68 is left over from the last click of the loop, on box 67. Box 0 would have put 1 here.
    QCOMPARE(eid.text(), QStringLiteral("68"));
    // A press that leaves the box before it is let go is no click.
    QTest::mousePress(&w->palette().box(0), Qt::LeftButton, {}, QPoint(16, 16));
    // x 60 lies beyond the box's 33 pixels. The release still goes to box 0, as it does when a
    // widget holds the mouse from press to release, so the box itself has to notice that the
    // position is outside.
    QTest::mouseRelease(&w->palette().box(0), Qt::LeftButton, {}, QPoint(60, 16));
    QCOMPARE(eid.text(), QStringLiteral("68"));
}

// Sets the option and both scroll bars away from chance agreement first, then clicks a box. Only
// EID may follow; the fields tied to the scroll bars keep their values and the map stays empty.
void TestPalette::click_changes_nothing_else()
{
    auto w = started_window();
    QTest::mouseClick(&child<QRadioButton>(*w, "Option2"), Qt::LeftButton);
    child<QScrollBar>(*w, "HScroll1").setValue(9);
    child<QScrollBar>(*w, "VScroll1").setValue(12);
    QTest::mouseClick(&w->palette().box(38), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(*w, "EID").text(), QStringLiteral("39"));
    QVERIFY(child<QRadioButton>(*w, "Option2").isChecked());
    QCOMPARE(child<QLineEdit>(*w, "wys").text(), QStringLiteral("9"));
    QCOMPARE(child<QLineEdit>(*w, "xm1").text(), QStringLiteral("12"));
    QCOMPARE(child<QLineEdit>(*w, "xm2").text(), QStringLiteral("340"));
    QVERIFY(w->state().map_is_empty());
    QCOMPARE(w->state().terrain.cell(330, 165).code, std::uint8_t{0});
}

void TestPalette::thumbnails_shown_at_their_size()
{
    auto w = started_window();
    // The first box, one from the second row and the last. Thumbnail files are numbered like
    // elements, from 1, so box 38 shows file 39.
    for (int k : {0, 38, 67}) {
        const QImage file(QString::fromStdString(bundled_tiles().thumbnail_file(k + 1).string()));
        QVERIFY(!file.isNull());
        QVERIFY(file.width() <= 33 && file.height() <= 33);
        const QImage shown = w->palette().box(k).grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Only the file's own area is compared, from the box's top-left corner. A picture that was
        // scaled or centred would differ there.
        QCOMPARE(shown.copy(0, 0, file.width(), file.height()), file.convertToFormat(QImage::Format_RGB32));
    }
}

// Builds a tile set with one corrupt and one missing thumbnail. Both boxes must show the
// placeholder and still choose their elements, so choosing does not depend on the picture having
// loaded.
void TestPalette::unreadable_thumbnails_show_the_placeholder()
{
    // Declared before the window so that it is destroyed after it: the folder remains for as long
    // as the window may read from it.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("gif32")));
    const QString bundled = QStringLiteral(QUARNEL_TILESET_DIR "/gif32/");
    // 1.gif is there, 2.gif is no picture, 3.gif is missing, the rest are there.
    for (int n = 1; n <= 68; ++n)
        if (n != 2 && n != 3)
            QVERIFY(QFile::copy(bundled + QStringLiteral("%1.gif").arg(n),
                                root.path() + QStringLiteral("/gif32/%1.gif").arg(n)));
    QFile broken(root.path() + QStringLiteral("/gif32/2.gif"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The GIF signature is genuine, so a check of the first bytes alone would accept the file;
    // only decoding shows that there is no picture.
    broken.write("GIF89a this is not a picture");
    broken.close();

    MainWindow w{TilePictureSet(root.path().toStdString())};
    w.start();
    const QImage placeholder = placeholder_picture(QSize(33, 33)).toImage();
    // Box 1 belongs to 2.gif and box 2 to 3.gif, as boxes count from 0 and files from 1.
    QCOMPARE(w.palette().box(1).picture().toImage(), placeholder);
    QCOMPARE(w.palette().box(2).picture().toImage(), placeholder);
    QVERIFY(w.palette().box(0).picture().toImage() != placeholder);
    QVERIFY(!w.palette().box(0).picture().isNull());
    QTest::mouseClick(&w.palette().box(2), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "EID").text(), QStringLiteral("3"));
    QTest::mouseClick(&w.palette().box(1), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "EID").text(), QStringLiteral("2"));
}

// A FIFO, a link to one, an 8 GiB sparse file and others that no picture can be: start-up goes
// through without waiting on any of them, and opens none that is not a regular file of a size a
// picture may have.
void TestPalette::hostile_thumbnails_do_not_hold_up_start_up()
{
    if (!is_character_device(QStringLiteral("/dev/zero")))
        QSKIP("/dev/zero is no character device here, so a thumbnail cannot be a link to one");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString gif32 = root.path() + QStringLiteral("/gif32/");
    QVERIFY(QDir().mkpath(gif32));
    const QString bundled = QStringLiteral(QUARNEL_TILESET_DIR "/gif32/");
    for (int n = 7; n <= 68; ++n)
        QVERIFY(QFile::copy(bundled + QStringLiteral("%1.gif").arg(n), gif32 + QStringLiteral("%1.gif").arg(n)));
#ifndef _WIN32
    UnwrittenFifo fifo(gif32 + QStringLiteral("1.gif"));
    QVERIFY(fifo.made());
    QVERIFY(QFile::link(gif32 + QStringLiteral("1.gif"), gif32 + QStringLiteral("2.gif")));
#else
    // Windows has no FIFOs; folders stand where they can be opened as no picture can.
    QVERIFY(QDir().mkpath(gif32 + QStringLiteral("1.gif")));
    QVERIFY(QDir().mkpath(gif32 + QStringLiteral("2.gif")));
#endif
    // The two oversized files begin with a complete, sound GIF and are then extended. Their size
    // is therefore the only ground for refusing them, and a reader that ignored it would find a
    // picture.
    const QByteArray whole = read_file(bundled + QStringLiteral("3.gif"));
    // One file far over the limit and one a single byte over it, which pins down the limit itself.
    // The qint64 keeps 8 << 30 from overflowing an int.
    for (const auto& [n, size] : {std::pair{3, qint64{8} << 30}, std::pair{4, kMaxPictureFileBytes + 1}}) {
        QFile big(gif32 + QStringLiteral("%1.gif").arg(n));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QCOMPARE(big.write(whole), whole.size());
        QVERIFY(big.resize(size));
    }
    // An ordinary small file cut in half: it passes the checks on kind and size, is read, and
    // fails only in decoding. That is why it counts among the decodes below.
    QVERIFY(write_file(gif32 + QStringLiteral("5.gif"), whole.left(whole.size() / 2)));
#ifndef _WIN32
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), gif32 + QStringLiteral("6.gif")));
#else
    QVERIFY(QDir().mkpath(gif32 + QStringLiteral("6.gif")));
#endif

    MainWindow w{TilePictureSet(root.path().toStdString())};
    w.start();
#ifndef _WIN32
    // Asked only after start() has returned. Opening a FIFO for reading normally blocks until
    // something opens it for writing, so a reader found here would mean that start-up had tried to
    // open 1.gif or the link to it.
    QVERIFY(!fifo.reader_was_waiting());
#endif
    const QImage placeholder = placeholder_picture(QSize(33, 33)).toImage();
    for (int k = 0; k < 6; ++k) {
        QVERIFY2(w.palette().box(k).shows_placeholder(), qPrintable(QString::number(k)));
        QCOMPARE(w.palette().box(k).picture().toImage(), placeholder);
    }
    QVERIFY(!w.palette().box(6).shows_placeholder());
    // Read: the truncated one and the 62 sound ones.
    QCOMPARE(w.picture_cache().decodes(), 63);
    // The editor goes on: the bar is where start-up leaves it, and the boxes still choose.
    QCOMPARE(w.progress_bar().current_value(), 409600.0f);
    QTest::mouseClick(&w.palette().box(0), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "EID").text(), QStringLiteral("1"));
}

// Thumbnails of 1024 x 1024 (a palette of them took 315 MB when each box kept its whole
// picture): each box keeps only the 33 x 33 it shows, the picture's top-left corner, and the cache
// keeps what its budget allows, so that all pictures together stay far below that.
void TestPalette::large_thumbnails_are_kept_cut_to_their_boxes()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString gif32 = root.path() + QStringLiteral("/gif32/");
    QVERIFY(QDir().mkpath(gif32));
    const QImage picture = marked_picture(QSize(1024, 1024), QColor(0x50, 0x70, 0x30));
    const QByteArray bytes = gif_bytes(picture);
    for (int n = 1; n <= 68; ++n)
        QVERIFY(write_file(gif32 + QStringLiteral("%1.gif").arg(n), bytes));

    MainWindow w{TilePictureSet(root.path().toStdString())};
    w.start();
    const QImage corner = picture.copy(0, 0, 33, 33);
    // Pixmaps that share their data have the same cacheKey(), so each set of pixels is counted
    // once even if several boxes hold it. All 68 files have the same bytes, so such sharing is
    // possible.
    std::set<qint64> held;
    qint64 boxes_bytes = 0;
    for (int k = 0; k < 68; ++k) {
        PictureBox& box = w.palette().box(k);
        QVERIFY(!box.shows_placeholder());
        QCOMPARE(box.picture().size(), QSize(33, 33));
        QCOMPARE(box.picture().toImage().convertToFormat(QImage::Format_RGB32), corner);
        // The kept picture and the drawn box are checked separately: a box could hold the right
        // corner and still draw it scaled or shifted.
        QCOMPARE(box.grab().toImage().convertToFormat(QImage::Format_RGB32), corner);
        if (held.insert(box.picture().cacheKey()).second)
            boxes_bytes += qint64{box.picture().width()} * box.picture().height() * box.picture().depth() / 8;
    }
    const PictureCache& cache = w.picture_cache();
    QVERIFY(cache.bytes_held() <= cache.budget());
    // The spare 1 MiB is for the boxes. At 32 bits a pixel, one cut picture takes 33 * 33 * 4 =
    // 4356 bytes and 68 unshared ones 296208, while a single whole 1024 x 1024 picture would take
    // 4 MiB.
    QVERIFY(boxes_bytes + cache.bytes_held() < PictureCache::default_budget + (qint64{1} << 20));
}

// Codes and pictures are in the order N, E, S, W, and within each row the codes rise by 64. They
// cannot be derived from the element's number: element 10 has the codes and pictures of 39 but its
// own colour, element 25 has its own pictures although it chooses 27, and the W picture of 32 is
// 334.gif.
void TestPalette::tooltip_tells_about_the_element_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QString>("substitute");
    QTest::newRow("39") << 38 << "Element 39" << QStringList{"1", "65", "129", "193"}
                        << QStringList{"391.gif", "392.gif", "393.gif", "394.gif"} << qRgb(0x00, 0x80, 0x00) << "";
    QTest::newRow("10, marked x") << 9 << "Element 10" << QStringList{"1", "65", "129", "193"}
                                  << QStringList{"391.gif", "392.gif", "393.gif", "394.gif"} << qRgb(0xFF, 0xFF, 0x80)
                                  << "stands for element 39; choosing it chooses 39";
    QTest::newRow("25, marked x, pictures of its own")
        << 24 << "Element 25" << QStringList{"8", "72", "136", "200"}
        << QStringList{"251.gif", "252.gif", "253.gif", "254.gif"} << qRgb(0xC0, 0xFF, 0xC0)
        << "stands for element 27; choosing it chooses 27";
    QTest::newRow("32, W picture of 33") << 31 << "Element 32" << QStringList{"27", "91", "155", "219"}
                                         << QStringList{"321.gif", "322.gif", "323.gif", "334.gif"}
                                         << qRgb(0x00, 0x40, 0x00) << "";
    QTest::newRow("68") << 67 << "Element 68" << QStringList{"2", "66", "130", "194"}
                        << QStringList{"681.gif", "682.gif", "683.gif", "684.gif"} << qRgb(0x00, 0x00, 0xC0) << "";
}

void TestPalette::tooltip_tells_about_the_element()
{
    QFETCH(int, box);
    QFETCH(QString, title);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, pictures);
    QFETCH(QRgb, colour);
    QFETCH(QString, substitute);
    auto w = started_window();
    const SeenTooltip seen = tooltip_of(w->palette().box(box));
    QVERIFY(seen.seen);
    // The line break ends the title, so that "Element 1" could not pass for "Element 10".
    QVERIFY2(seen.text.startsWith(title + u'\n'), qPrintable(seen.text));
    // Each direction's letter over its tile over its code.
    QCOMPARE(seen.rows.size(), 3);
    QCOMPARE(seen.rows[0], (QStringList{"N", "E", "S", "W"}));
    QStringList code_texts;
    for (const QString& code : codes)
        code_texts << QStringLiteral("code ") + code;
    QCOMPARE(seen.rows[2], code_texts);
    // Four pictures, the tiles themselves at their own size, drawn as they are.
    QCOMPARE(seen.pictures.size(), 4);
    QCOMPARE(seen.row_pictures.size(), 4);
    // Counts the pixels of the overview colour in the tiles themselves, so that they can be taken
    // off the total for the whole tooltip.
    int colour_in_tiles = 0;
    for (int d = 0; d < 4; ++d) {
        const QImage tile
            = QImage(QString::fromStdString(bundled_tiles().tile_file(pictures[d].toStdString()).string()))
                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!tile.isNull());
        QCOMPARE(seen.row_pictures[d], tile);
        // place_of() gives (-1, -1) if the tile is not found in the drawn tooltip, so a tile drawn
        // scaled or recoloured fails here even though the picture handed to the tooltip was right.
        QVERIFY2(place_of(tile, seen.drawn) != QPoint(-1, -1), qPrintable(pictures[d]));
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                colour_in_tiles += tile.pixel(x, y) == colour;
    }
    // The overview colour, named and as a swatch beside the tiles, which are drawn in it too.
    QVERIFY(seen.text.contains(QStringLiteral("Overview colour")));
    QVERIFY(seen.text.contains(QColor(colour).name()));
    int colour_drawn = 0;
    for (int y = 0; y < seen.drawn.height(); ++y)
        for (int x = 0; x < seen.drawn.width(); ++x)
            colour_drawn += seen.drawn.pixel(x, y) == colour;
    // What is left after the tiles must come from the swatch. If the tiles held 50 such pixels,
    // the tooltip would need at least 150 in all, the 100 extra being the area of a 10 x 10 patch.
    QVERIFY2(colour_drawn - colour_in_tiles >= 100, qPrintable(QString::number(colour_drawn - colour_in_tiles)));
    if (substitute.isEmpty())
        QVERIFY(!seen.text.contains(QStringLiteral("stands for")));
    else
        QVERIFY2(seen.text.contains(substitute), qPrintable(seen.text));
}

// The ring goes around every box whose choice is the number in EID, whichever box was clicked. For
// 39 these are box 38, its own, and boxes 9 and 39, which are replaced by it. Each list must be
// ascending, since ringed_boxes() goes through the boxes from 0 up.
void TestPalette::ring_follows_eid_data()
{
    QTest::addColumn<bool>("from_element_zoom");
    QTest::addColumn<int>("chosen");  // the palette box clicked, or the element browsed
    QTest::addColumn<QString>("eid");
    QTest::addColumn<std::vector<int>>("ringed");
    QTest::newRow("box 38") << false << 38 << "39" << std::vector<int>{9, 38, 39};
    QTest::newRow("box 9, marked x") << false << 9 << "39" << std::vector<int>{9, 38, 39};
    QTest::newRow("box 5, marked x") << false << 5 << "5" << std::vector<int>{4, 5};
    QTest::newRow("box 24, marked x") << false << 24 << "27" << std::vector<int>{24, 26};
    QTest::newRow("box 22") << false << 22 << "23" << std::vector<int>{22};
    QTest::newRow("box 67") << false << 67 << "68" << std::vector<int>{67};
    QTest::newRow("zoom 39") << true << 39 << "39" << std::vector<int>{9, 38, 39};
    // In the zoom rows the chosen value is an element number, from 1, not a box. Element 47 is
    // replaced by 48, so EID gets 48 and the ring goes around boxes 46 and 47.
    QTest::newRow("zoom 47, substituted") << true << 47 << "48" << std::vector<int>{46, 47};
    QTest::newRow("zoom 62, substituted") << true << 62 << "63" << std::vector<int>{61, 62};
    QTest::newRow("zoom 1") << true << 1 << "1" << std::vector<int>{0};
}

// Chooses an element by either route, then checks EID, the palette's own list of highlighted boxes
// and the rings found in the drawn pixels. The last two are compared separately, so a right list
// with a wrong drawing still fails.
void TestPalette::ring_follows_eid()
{
    QFETCH(bool, from_element_zoom);
    QFETCH(int, chosen);
    QFETCH(QString, eid);
    QFETCH(std::vector<int>, ringed);
    auto w = started_window();
    // EID starts at "1".
    QCOMPARE(ringed_boxes(*w), std::vector<int>{0});
    if (from_element_zoom) {
        // The first box elsewhere, so that the zoom's choice has something to move.
        click(w->palette().box(30));
        // Box 30 is replaced by element 28, whose own box is 27, so both have the ring.
        QCOMPARE(ringed_boxes(*w), (std::vector<int>{27, 30}));
        child<QAction>(*w, "elzoom").trigger();
        QWidget& zoom = *w->element_zoom();
        // The main window has a VScroll1 as well, so this one is looked up within the zoom window.
        child<QScrollBar>(zoom, "VScroll1").setValue(chosen);
        // Browsing alone hands nothing on.
        QCOMPARE(ringed_boxes(*w), (std::vector<int>{27, 30}));
        click(child<QWidget>(zoom, "Image1"));
    } else {
        click(w->palette().box(chosen));
    }
    QCOMPARE(child<QLineEdit>(w->panel(), "EID").text(), eid);
    QCOMPARE(w->palette().highlighted_boxes(), ringed);
    QCOMPARE(ringed_boxes(*w), ringed);
    // The boxes show their pictures whole: the ring lies outside them.
    const QImage client = w->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k : ringed) {
        const QImage picture = w->palette().box(k).picture().toImage().convertToFormat(QImage::Format_RGB32);
        // Compares the picture's area at the box's place in the whole client area. A ring painted
        // over the edge of a box would change pixels here.
        QCOMPARE(client.copy(QRect(w->palette().box(k).pos(), picture.size())), picture);
    }
}

// Supplies main() with an application object and runs the tests. The .moc file is included because
// a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestPalette)
#include "test_palette.moc"
