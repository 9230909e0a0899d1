// The palette: 68 boxes in snaking rows, the number over each box, the click table, and boxes
// whose thumbnail cannot be read.

#include "MainWindowFixture.h"

#include "ui/main/PictureBox.h"
#include "ui/main/TilePalette.h"
#include "ui/main/TilePicture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <map>

using namespace quarnel;
using namespace quarnel::testing;

namespace {

// The nine boxes marked "x" and the element each chooses instead of its own.
const std::map<int, int> kReplaced{{5, 5}, {9, 39}, {24, 27}, {30, 28}, {39, 39},
                                   {46, 48}, {59, 59}, {61, 63}, {63, 65}};

int expected_choice(int k)
{
    const auto it = kReplaced.find(k);
    return it == kReplaced.end() ? k + 1 : it->second;
}

}  // namespace

class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void boxes_snake_through_three_rows();
    void number_over_each_box();
    void click_chooses_the_element();
    void click_changes_nothing_else();
    void thumbnails_shown_at_their_size();
    void unreadable_thumbnails_show_the_placeholder();
};

void TestPalette::boxes_snake_through_three_rows()
{
    auto w = started_window();
    // Row ends and the boxes below each other at the turns.
    const std::array<std::pair<int, QPoint>, 8> places{{
        {0, {8, 40}}, {22, {888, 40}}, {23, {888, 96}}, {24, {848, 96}},
        {45, {8, 96}}, {46, {8, 152}}, {47, {48, 152}}, {67, {848, 152}},
    }};
    for (const auto& [k, at] : places) {
        const QWidget& box = w->palette().box(k);
        QCOMPARE(box.objectName(), QStringLiteral("Picture1_%1").arg(k));
        QCOMPARE(box.geometry(), QRect(at, QSize(33, 33)));
    }
    QCOMPARE(w->findChildren<PictureBox*>().size(), 68);
}

void TestPalette::number_over_each_box()
{
    auto w = started_window();
    const std::array<std::pair<const char*, int>, 6> rows{
        {{"Label4", 13}, {"Label8", 10}, {"Label19", 10}, {"Label20", 13}, {"Label22", 10}, {"Label21", 12}}};
    QSet<int> covered;
    for (const auto& [row, count] : rows) {
        int previous_left = -1;
        for (int i = 0; i < count; ++i) {
            QLabel& number = child<QLabel>(*w, qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(i)));
            const int k = number.property("box").toInt();
            covered.insert(k);
            const QRect box = w->palette().box(k).geometry();
            QCOMPARE(number.geometry().left(), box.left());
            QCOMPARE(number.geometry().width(), box.width());
            QVERIFY(number.geometry().top() < box.top() && number.geometry().bottom() <= box.top());
            QVERIFY(number.alignment() & Qt::AlignHCenter);
            QCOMPARE(number.text(), kReplaced.count(k) ? QStringLiteral("x") : QString::number(k + 1));
            QVERIFY(number.geometry().left() > previous_left);  // left to right
            previous_left = number.geometry().left();
        }
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(count)) == nullptr);
    }
    QCOMPARE(covered.size(), 68);
    QCOMPARE(child<QLabel>(*w, "Label19_0").text(), QStringLiteral("46"));
    QCOMPARE(child<QLabel>(*w, "Label22_0").text(), QStringLiteral("x"));
    QCOMPARE(child<QLabel>(*w, "Label20_12").text(), QStringLiteral("24"));
}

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
    QCOMPARE(eid.text(), QStringLiteral("68"));
    // A press that leaves the box before it is let go is no click.
    QTest::mousePress(&w->palette().box(0), Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseRelease(&w->palette().box(0), Qt::LeftButton, {}, QPoint(60, 16));
    QCOMPARE(eid.text(), QStringLiteral("68"));
}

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
    for (int k : {0, 38, 67}) {
        const QImage file(QString::fromStdString(bundled_tiles().thumbnail_file(k + 1).string()));
        QVERIFY(!file.isNull());
        QVERIFY(file.width() <= 33 && file.height() <= 33);
        const QImage shown = w->palette().box(k).grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.copy(0, 0, file.width(), file.height()), file.convertToFormat(QImage::Format_RGB32));
    }
}

void TestPalette::unreadable_thumbnails_show_the_placeholder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("gif32")));
    const QString bundled = QStringLiteral(QUARNEL_TILESET_DIR "/gif32/");
    // 1.gif is there, 2.gif is no picture, 3.gif is missing, the rest are there.
    for (int n = 1; n <= 68; ++n)
        if (n != 2 && n != 3)
            QVERIFY(QFile::copy(bundled + QStringLiteral("%1.gif").arg(n), root.path() + QStringLiteral("/gif32/%1.gif").arg(n)));
    QFile broken(root.path() + QStringLiteral("/gif32/2.gif"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("GIF89a this is not a picture");
    broken.close();

    MainWindow w{TilePictureSet(root.path().toStdString())};
    w.start();
    const QImage placeholder = placeholder_picture(QSize(33, 33)).toImage();
    QCOMPARE(w.palette().box(1).picture().toImage(), placeholder);
    QCOMPARE(w.palette().box(2).picture().toImage(), placeholder);
    QVERIFY(w.palette().box(0).picture().toImage() != placeholder);
    QVERIFY(!w.palette().box(0).picture().isNull());
    QTest::mouseClick(&w.palette().box(2), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "EID").text(), QStringLiteral("3"));
    QTest::mouseClick(&w.palette().box(1), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(w, "EID").text(), QStringLiteral("2"));
}

QTEST_MAIN(TestPalette)
#include "test_palette.moc"
