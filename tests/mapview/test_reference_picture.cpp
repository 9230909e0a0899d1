// The reference picture through the real map view and its dialog: drawn under the cells at 0, 50
// and 100 %, pixel for pixel against the view without it and the picture's own pixels as worked
// out here; placed between two cells; under the mini-map's cells; put away and shown with its key;
// kept with the map file and brought back when that map is opened again, in this run and the next;
// and pictures that cannot be read refused with the reason, the view working on.

#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/MapViewSession.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Pictures.h"
#include "tests/support/UnreadablePictures.h"
#include "ui/mapview/MiniMap.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// A picture whose every pixel differs from its neighbours: 64 x 32, the map's shape.
QImage test_picture()
{
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, 255 - y * 8, (x * 7 + y * 13) % 256));
    return picture;
}

// Answers the reference picture's dialog: the file, where it lies (the whole map for an empty
// rectangle) and the opacity, then OK; or Remove.
class ReferenceAnswer {
public:
    ReferenceAnswer(const QString& file, const QRect& cells, int opacity, bool remove = false)
        : watch_(
            [=, this](QDialog& dialog) {
                if (answered_ || dialog.objectName() != QLatin1String("referenceDialog"))
                    return;
                answered_ = true;
                child<QLineEdit>(dialog, "referenceFile").setText(file);
                if (cells.isEmpty()) {
                    child<QRadioButton>(dialog, "referenceWholeMap").setChecked(true);
                } else {
                    child<QSpinBox>(dialog, "referenceLeft").setValue(cells.left());
                    child<QSpinBox>(dialog, "referenceTop").setValue(cells.top());
                    child<QSpinBox>(dialog, "referenceRight").setValue(cells.right());
                    child<QSpinBox>(dialog, "referenceBottom").setValue(cells.bottom());
                }
                child<QSpinBox>(dialog, "referenceOpacity").setValue(opacity);
                click(child<QPushButton>(dialog, remove ? "referenceRemove" : "referenceOk"));
            },
            ModalWatch<QDialog>::Answer::Every)
    {}

private:
    bool answered_ = false;
    ModalWatch<QDialog> watch_;
};

void choose_reference(MapSession& s, const QString& file, const QRect& cells, int opacity)
{
    {
        ReferenceAnswer answer(file, cells, opacity);
        s.act("referencePicture");
    }
    // The view's keys its own again once the dialog has gone.
    s.view->activateWindow();
    if (!QTest::qWaitForWindowActive(s.view))
        qWarning("the map view did not become active");
}

// The mix of a cell's pixel and the picture's at an opacity, taken in 256ths: each channel the
// cell's times the rest over 256 plus the picture's times the opacity over 256, each rounded down;
// at 50 % half of each.
QRgb mixed(QRgb cell, QRgb picture, int opacity)
{
    const int w = qRound(opacity * 2.56);
    const auto channel = [w](int c, int p) { return c * (256 - w) / 256 + p * w / 256; };
    return qRgb(channel(qRed(cell), qRed(picture)), channel(qGreen(cell), qGreen(picture)),
                channel(qBlue(cell), qBlue(picture)));
}

// The view as it shows the cells `cells` (map cells) laid over with the picture at `opacity`, from
// the view without it: each map pixel of those cells takes the picture's pixel at the same share
// of the picture's width and height as of the cells', rounded down.
QImage expected_view(const QImage& plain, const QImage& picture, const MapViewport& view, const QRect& cells,
                     int opacity)
{
    QImage want = plain;
    const QRect covered = view.cell_pixels(cells);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            if (!covered.contains(x, y) || opacity == 0)
                continue;
            const int px = (x - covered.left()) * picture.width() / covered.width();
            const int py = (y - covered.top()) * picture.height() / covered.height();
            const QRgb p = picture.pixel(px, py);
            want.setPixel(x, y, mixed(plain.pixel(x, y), p, opacity));
        }
    return want;
}

// Where two pictures first differ, for the failure message.
QString first_pixel_difference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16)
                    .arg(want.pixel(x, y), 8, 16);
    return {};
}

}  // namespace

class TestReferencePicture : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString picture_file_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        picture_file_ = path(QStringLiteral("europe.png"));
        QVERIFY(test_picture().save(picture_file_, "PNG"));
    }

    void drawn_under_the_cells_data();
    void drawn_under_the_cells();
    void follows_the_view_as_it_scrolls_data();
    void follows_the_view_as_it_scrolls();
    void under_the_mini_maps_cells();
    void its_key_puts_it_away_and_shows_it();
    void comes_back_with_its_map();
    void a_picture_that_cannot_be_read_is_refused_data();
    void a_picture_that_cannot_be_read_is_refused();
};

void TestReferencePicture::drawn_under_the_cells_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QRect>("cells");  // empty for the whole map
    QTest::addColumn<int>("pixels");   // a cell
    QTest::newRow("0 %") << 0 << QRect() << 16;
    QTest::newRow("50 %") << 50 << QRect() << 16;
    QTest::newRow("100 %") << 100 << QRect() << 16;
    QTest::newRow("50 %, between two cells") << 50 << QRect(QPoint(90, 40), QPoint(109, 59)) << 16;
    QTest::newRow("100 %, between two cells, at 32 pixels a cell")
        << 100 << QRect(QPoint(95, 45), QPoint(104, 52)) << 32;
    QTest::newRow("50 %, over colours at 4 pixels a cell") << 50 << QRect() << 4;
}

void TestReferencePicture::drawn_under_the_cells()
{
    QFETCH(int, opacity);
    QFETCH(QRect, cells);
    QFETCH(int, pixels);
    MapSession s;
    // Cells that differ from their neighbours.
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            s.document().unrecorded_state().apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (3 * x + 7 * y) % 68);
    s.look_at(100, 50, pixels);
    const QImage plain = s.painted();
    const int steps = s.document().history().stack().count();
    choose_reference(s, picture_file_, cells, opacity);
    const QImage want = expected_view(plain, test_picture(), s.canvas().geometry_of_map(),
                                      cells.isEmpty() ? MapDocument::whole_map : cells, opacity);
    const QImage got = s.painted();
    QVERIFY2(got == want, qPrintable(first_pixel_difference(got, want)));
    // The map holds nothing of it.
    QCOMPARE(s.document().history().stack().count(), steps);
}

void TestReferencePicture::under_the_mini_maps_cells()
{
    MapSession s;
    choose_reference(s, picture_file_, {}, 100);
    MiniMap& mini = *s.view->findChild<MiniMap*>();
    const QImage drawn = mini.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = test_picture();
    const QRect map = mini.map_rect();
    QVERIFY(map.width() > picture.width());
    // Its pixels repeated over the map's, away from the frame of the view's cells.
    for (int y = map.top(); y <= map.bottom(); ++y)
        for (int x = map.left(); x <= map.right(); ++x) {
            if (mini.frame_rect().adjusted(-1, -1, 1, 1).contains(x, y))
                continue;
            const QRgb want = picture.pixel((x - map.left()) * picture.width() / map.width(),
                                            (y - map.top()) * picture.height() / map.height());
            QVERIFY2(drawn.pixel(x, y) == want, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
}

void TestReferencePicture::its_key_puts_it_away_and_shows_it()
{
    MapSession s;
    const QImage plain = s.painted();
    QAction& shown = child<QAction>(*s.view, "referenceShown");
    QVERIFY(!shown.isEnabled());
    choose_reference(s, picture_file_, {}, 100);
    const QImage with = s.painted();
    QVERIFY(with != plain);
    QVERIFY(shown.isEnabled() && shown.isChecked());
    QCOMPARE(shown.shortcut(), QKeySequence(Qt::Key_P));
    QTest::keyClick(&s.canvas(), Qt::Key_P);
    QVERIFY(!shown.isChecked());
    QCOMPARE(s.painted(), plain);
    QTest::keyClick(&s.canvas(), Qt::Key_P);
    QCOMPARE(s.painted(), with);
    // Removed, it is gone.
    {
        ReferenceAnswer remove(QString(), {}, 100, true);
        s.act("referencePicture");
    }
    QCOMPARE(s.painted(), plain);
    QVERIFY(!shown.isEnabled());
}

// The view shows the picture over `cells` at `opacity`: against the view with it put away.
void shows_the_picture(MapSession& s, const QRect& cells, int opacity)
{
    QAction& shown = child<QAction>(*s.view, "referenceShown");
    QVERIFY(shown.isChecked());
    const QImage got = s.painted();
    shown.trigger();
    const QImage plain = s.painted();
    shown.trigger();
    const QImage want = expected_view(plain, test_picture(), s.canvas().geometry_of_map(), cells, opacity);
    QVERIFY2(got == want, qPrintable(first_pixel_difference(got, want)));
}

void TestReferencePicture::follows_the_view_as_it_scrolls_data()
{
    QTest::addColumn<int>("pixels");  // a cell
    QTest::addColumn<QRect>("cells");
    QTest::newRow("16 pixels a cell, the whole map") << 16 << MapDocument::whole_map;
    QTest::newRow("32 pixels a cell, between two cells") << 32 << QRect(QPoint(90, 40), QPoint(129, 59));
    QTest::newRow("4 pixels a cell, over colours") << 4 << MapDocument::whole_map;
}

// Scrolled a cell across and back, far across (beyond what a view keeps made beside it), down,
// and to the map's edge: the picture stays in its cells.
void TestReferencePicture::follows_the_view_as_it_scrolls()
{
    QFETCH(int, pixels);
    QFETCH(QRect, cells);
    MapSession s;
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            s.document().unrecorded_state().apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (3 * x + 7 * y) % 68);
    s.look_at(100, 50, pixels);
    choose_reference(s, picture_file_, cells == MapDocument::whole_map ? QRect() : cells, 50);
    const QPoint centres[] = {{101, 50}, {100, 50}, {99, 50}, {160, 50}, {40, 50}, {40, 53}, {1, 53}, {640, 320}};
    for (const QPoint centre : centres) {
        s.canvas().centre_on(centre.x(), centre.y());
        shows_the_picture(s, cells, 50);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("centred on (%1, %2)").arg(centre.x()).arg(centre.y())));
    }
}

void TestReferencePicture::comes_back_with_its_map()
{
    QTemporaryDir files;
    QVERIFY(write_file(files.filePath(QStringLiteral("other.tm")), random_bytes(41, map_file_size)));
    const QString traced = files.filePath(QStringLiteral("traced.tm"));
    const QRect cells(QPoint(90, 40), QPoint(110, 60));
    {
        MapSession s;
        // Saved as the user saves, and the picture chosen for it.
        use_file_dialog(*s.window, "Save_m", "Dialog1", {}, "Text1", traced);
        QCOMPARE(s.document().map_file(), traced);
        choose_reference(s, picture_file_, cells, 70);
        // Another map brings none of its own.
        use_file_dialog(*s.window, "open", "dialog", QString(), "Text1", files.filePath(QStringLiteral("other.tm")));
        QCOMPARE(s.document().map_file(), files.filePath(QStringLiteral("other.tm")));
        QVERIFY(!child<QAction>(*s.view, "referenceShown").isEnabled());
        // The traced map brings its own back.
        use_file_dialog(*s.window, "open", "dialog", QString(), "Text1", traced);
        shows_the_picture(s, cells, 70);
    }
    // And in the next run, the picture put away as it was left.
    {
        MapSession again;
        use_file_dialog(*again.window, "open", "dialog", QString(), "Text1", traced);
        shows_the_picture(again, cells, 70);
        child<QAction>(*again.view, "referenceShown").trigger();
    }
    MapSession third;
    use_file_dialog(*third.window, "open", "dialog", QString(), "Text1", traced);
    QAction& shown = child<QAction>(*third.view, "referenceShown");
    QVERIFY(shown.isEnabled() && !shown.isChecked());
}

void TestReferencePicture::a_picture_that_cannot_be_read_is_refused_data()
{
    QVERIFY(add_unreadable_picture_rows(dir_.path(), read_file(picture_file_), 100));
}

void TestReferencePicture::a_picture_that_cannot_be_read_is_refused()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
#ifndef _WIN32
    QFile::remove(path(QStringLiteral("fifo.png")));
    const UnwrittenFifo fifo(path(QStringLiteral("fifo.png")));
    QVERIFY(fifo.made());
#endif
    MapSession s;
    choose_reference(s, picture_file_, {}, 100);
    const QImage before = s.painted();
    MessageBoxWatch boxes;
    choose_reference(s, path(name), {}, 50);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.only_error_boxes());
    QCOMPARE(boxes.last().text,
             QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(path(name)), reason));
#ifndef _WIN32
    QVERIFY(!fifo.reader_was_waiting());
#endif
    // The picture shown before stays, and the view works on.
    QCOMPARE(s.painted(), before);
    QTest::keyClick(&s.canvas(), Qt::Key_B);
    s.choose(39, 2);
    s.click(s.middle_of(100, 50));
    QCOMPARE(s.state().terrain.cell(100, 50).code, s.state().catalogue.entry(2, 39).code);
}

QTEST_MAIN(TestReferencePicture)
#include "test_reference_picture.moc"
