// "Export picture…" of the View menu and "Heights from picture…" of the Edit menu through the real
// menus and dialogs: the pictures written of the map as it is in memory, pixel by pixel; progress
// and Cancel at a large scale; the messages of a failing export and of pictures that cannot be
// read, with nothing changed; heights from a picture as one step of the history; both height bytes
// out in 16-bit grey and back.

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Gifs.h"
#include "tests/support/Memory.h"
#include "tests/support/Pictures.h"
#include "tests/support/UnreadablePictures.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/ExportPictureDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StatusLine.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>

#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Overview colours from the catalogue's table (0x00BBGGRR there), as an image holds them.
constexpr QRgb kSea = 0xFF0000C0;     // element 68, 0xC00000
constexpr QRgb kForest = 0xFF008000;  // element 39, 0x008000
constexpr QRgb kWater = 0xFF0000FF;   // element 45, 0xFF0000

// The test's tiles: the sea facing S (code 130, as the map file holds it) and element 39 facing E.
// Element 45's "451.gif" is left out, so its cell shows the placeholder.
const std::map<QString, std::array<QRgb, 4>> kTiles{
    {"683.gif", {0xFFC80000, 0xFF00C800, 0xFF0000C8, 0xFFC8C800}},
    {"392.gif", {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF010203}},
};

// What a cell of the painted map shows: in memory, element 39 facing E over (10, 5) to (12, 6) and
// element 45 facing N at (600, 300), over the file's sea.
struct Shown {
    QRgb colour;
    const char* tile;
};
Shown shown_at(int x, int y)
{
    if (x >= 10 && x <= 12 && y >= 5 && y <= 6)
        return {kForest, "392.gif"};
    if (x == 600 && y == 300)
        return {kWater, "451.gif"};
    return {kSea, "683.gif"};
}

QImage expected_map(int size)
{
    QImage picture(640 * size, 320 * size, QImage::Format_RGB32);
    std::map<QString, QImage> scaled;
    for (const auto& [name, colours] : kTiles)
        scaled[name] = quarter_tile(colours, size);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const Shown cell = shown_at(x, y);
            const auto tile = scaled.find(QString::fromLatin1(cell.tile));
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i)
                    picture.setPixel((x - 1) * size + i, (y - 1) * size + j,
                                     size == 1              ? cell.colour
                                     : tile != scaled.end() ? tile->second.pixel(i, j)
                                                            : placeholder_pixel(i, j, size));
        }
    return picture;
}

// The heights file's bytes: random, so that a byte put back in the wrong place shows.
const QByteArray kHeights = random_bytes(1515, elevation_file_size);

// Which option of the export dialog, with the tile size for tiles.
struct Option {
    const char* button;
    int pixels;
};

// The names in a folder, to show that nothing was left beside what should be there.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The application's thread pool held to two threads, as a small machine has them, for as long as
// this lives: on every core of a large one, a large export ends before its progress would show.
class TwoThreads {
public:
    TwoThreads() : all_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(2);
    }
    ~TwoThreads() { QThreadPool::globalInstance()->setMaxThreadCount(all_); }
    TwoThreads(const TwoThreads&) = delete;
    TwoThreads& operator=(const TwoThreads&) = delete;

private:
    int all_;
};

// Answers the export's options dialog with `option`.
class OptionsAnswer {
public:
    explicit OptionsAnswer(Option option)
        : watch_([option](ExportPictureDialog& dialog) {
              child<QRadioButton>(dialog, option.button).click();
              if (option.pixels > 1)
                  child<QSpinBox>(dialog, "pixelsPerCell").setValue(option.pixels);
              child<QDialogButtonBox>(dialog, "buttons").button(QDialogButtonBox::Ok)->click();
          })
    {}

private:
    ModalWatch<ExportPictureDialog> watch_;
};

}  // namespace

class PictureMenusTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    QAction& action(const char* name) { return child<QAction>(*window_, name); }
    QByteArray heights_bytes()
    {
        const auto bytes = window_->state().elevation.bytes();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        for (const char* folder : {"tiles/gif64", "maps", "out", "pictures"})
            QVERIFY(QDir(dir_.path()).mkpath(QString::fromLatin1(folder)));
        for (const auto& [name, colours] : kTiles)
            QVERIFY(write_file(path("tiles/gif64/" + name), gif_bytes(quarter_tile(colours, 64))));
        QVERIFY(write_file(path("maps/painted.tm"), QByteArray(map_file_size, char(130))));
        QVERIFY(write_file(path("maps/known.hm"), kHeights));
    }

    // Each test starts from the files read, then the map painted and one height changed in memory
    // only, so that a picture of the files on disk would differ.
    void init()
    {
        window_ = std::make_unique<MainWindow>(TilePictureSet(path("tiles").toStdString()));
        window_->start();
        window_->read_files(path("maps/painted.tm"), path("maps/known.hm"));
        QCOMPARE(window_->state().terrain.cell(1, 1).code, 130);
        window_->state().apply_element_to_rectangle(10, 5, 12, 6, 2, 39);
        window_->state().apply_element_to_rectangle(600, 300, 600, 300, 1, 45);
        window_->state().elevation.first(5, 5) = 200;
        QVERIFY(entries(path("out")).isEmpty() || QDir(path("out")).removeRecursively());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("out")));
    }
    void cleanup() { window_.reset(); }

    void export_draws_the_map_in_memory_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QImage>("picture");

        QTest::newRow("overview colours") << "overviewColours" << 1 << "maps/painted.png" << expected_map(1);
        QTest::newRow("tiles, 8 pixels a cell") << "realTiles" << 8 << "maps/painted.png" << expected_map(8);
        QImage grey(640, 320, QImage::Format_Grayscale8);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                grey.scanLine(y)[x] = static_cast<uchar>(kHeights[1280 * y + 2 * x]);
        grey.scanLine(4)[4] = 200;
        QTest::newRow("heights in grey") << "heightsGrey" << 1 << "maps/known.png" << grey;
        QImage second(640, 320, QImage::Format_Grayscale8);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                second.scanLine(y)[x] = static_cast<uchar>(kHeights[1280 * y + 2 * x + 1]);
        QTest::newRow("second heights in grey") << "heightsSecond" << 1 << "maps/known.png" << second;
    }
    void export_draws_the_map_in_memory()
    {
        QFETCH(QString, button);
        QFETCH(int, pixels);
        QFETCH(QString, offered);
        QFETCH(QImage, picture);
        const QByteArray before = snapshot(window_->state());
        const int steps = window_->history().stack().count();
        const QString target = path("out/picture.png");
        const QByteArray option = button.toLatin1();
        MessageBoxWatch boxes;
        {
            OptionsAnswer options({option.constData(), pixels});
            FileAnswer file(target);
            action("exportpicture").trigger();
            QCOMPARE(file.name, QStringLiteral("exportPictureFile"));
            // The picture is named after the file it shows, in that file's folder.
            QCOMPARE(file.offered, path(offered));
        }
        QCOMPARE(boxes.count(), 0);
        const QImage written(target);
        QCOMPARE(written.format(),
                 picture.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        const QString difference = first_difference(written, picture);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(entries(path("out")), QStringList{"picture.png"});
        QCOMPARE(window_->status_line().currentMessage(), "Picture written: " + QDir::toNativeSeparators(target));
        // An export changes nothing of the map, the heights, the flags or the history.
        QCOMPARE(snapshot(window_->state()), before);
        QCOMPARE(window_->history().stack().count(), steps);
    }

    // Both height bytes out as a 16-bit grey picture, the first byte high, and read back by
    // "Heights from picture…" into both bytes as they were, byte for byte, as one step.
    void heights_out_in_16_bits_and_back_byte_for_byte()
    {
        const QByteArray heights = heights_bytes();
        const QString target = path("out/deep.png");
        MessageBoxWatch boxes;
        {
            OptionsAnswer options({"heightsBoth", 1});
            FileAnswer file(target);
            action("exportpicture").trigger();
        }
        QCOMPARE(boxes.count(), 0);
        const QImage written(target);
        QCOMPARE(written.format(), QImage::Format_Grayscale16);
        QCOMPARE(written.size(), QSize(640, 320));
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x) {
                const int first = static_cast<quint8>(heights[1280 * y + 2 * x]);
                const int second = static_cast<quint8>(heights[1280 * y + 2 * x + 1]);
                QCOMPARE(int{reinterpret_cast<const quint16*>(written.constScanLine(y))[x]}, first << 8 | second);
            }

        // Changed after the export, so that the read shows it puts the byte back.
        window_->state().elevation.first(7, 7) = static_cast<std::uint8_t>(heights[1280 * 6 + 12] ^ 1);
        const int steps = window_->history().stack().count();
        {
            FileAnswer file(target);
            action("heightsfrompicture").trigger();
        }
        QCOMPARE(boxes.count(), 0);
        QVERIFY(heights_bytes() == heights);
        QCOMPARE(window_->history().stack().count(), steps + 1);
    }

    // At 64 pixels a cell the picture is 40,960 x 20,480: the progress dialog shows while the windows
    // go on working, and Cancel leaves the old file as it was and nothing beside it.
    void a_large_export_shows_progress_and_cancels()
    {
        const QString target = path("out/large.png");
        QVERIFY(write_file(target, "the old picture"));
        MessageBoxWatch boxes(QMessageBox::Yes);  // "Do you want to replace it?"
        int value_seen = 0;
        QString title_seen;
        {
            const TwoThreads threads;
            OptionsAnswer options({"realTiles", 64});
            FileAnswer file(target);
            ModalWatch<QProgressDialog> progress(
                [&](QProgressDialog& dialog) {
                    if (value_seen > 0 || dialog.value() <= 0)
                        return;
                    value_seen = dialog.value();
                    title_seen = dialog.windowTitle();
                    dialog.findChild<QPushButton*>()->click();
                },
                ModalWatch<QProgressDialog>::Answer::Every);
            action("exportpicture").trigger();
        }
        QVERIFY(value_seen > 0);
        QVERIFY(value_seen < 10000);
        QCOMPARE(title_seen, QStringLiteral("Export picture"));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains("already exists"));
        QCOMPARE(read_file(target), QByteArray("the old picture"));
        QCOMPARE(entries(path("out")), QStringList{"large.png"});
        QCOMPARE(window_->status_line().currentMessage(), QString());
    }

    void a_failing_export_says_why_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("questions");  // "Do you want to replace it?" before the error

        QTest::newRow("inside a file")
            << path("out/plain/picture.png")
            << QStringLiteral("a part of \"%1\" is not a folder").arg(QDir::toNativeSeparators(path("out/plain"))) << 0;
#ifndef _WIN32
        QTest::newRow("a FIFO") << path("out/fifo.png") << "it is not a regular file but a FIFO" << 1;
#endif
        // Its saved flag would speak of a file that no longer holds the map.
        QTest::newRow("the map being edited")
            << path("maps/painted.tm") << "it is the map file that is being edited" << 1;
#ifndef _WIN32
        QTest::newRow("the heights being edited, by a link")
            << path("out/link.hm") << "it is the height file that is being edited" << 1;
#endif
    }
    void a_failing_export_says_why()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QFETCH(int, questions);
        QVERIFY(write_file(path("out/plain"), "a file, not a folder"));
#ifndef _WIN32
        QCOMPARE(::mkfifo(QFile::encodeName(path("out/fifo.png")).constData(), 0600), 0);
        QVERIFY(QFile::link(path("maps/known.hm"), path("out/link.hm")));
#endif
        const QStringList before = entries(path("out"));
        const QStringList maps = entries(path("maps"));
        MessageBoxWatch boxes(QMessageBox::Yes);
        {
            OptionsAnswer options({"realTiles", 4});
            FileAnswer file(target);
            action("exportpicture").trigger();
        }
        QCOMPARE(boxes.count(), questions + 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Error"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(target), reason));
        QCOMPARE(entries(path("out")), before);
        QCOMPARE(entries(path("maps")), maps);
        QCOMPARE(read_file(path("out/plain")), QByteArray("a file, not a folder"));
        QCOMPARE(read_file(path("maps/painted.tm")), QByteArray(map_file_size, char(130)));
        QCOMPARE(read_file(path("maps/known.hm")), kHeights);
        QCOMPARE(window_->status_line().currentMessage(), QString());
    }

    // A grey ramp twice as wide as the map: both bytes of every cell take its column's value, as one
    // step that undo takes back to the bytes before exactly, and redo brings again.
    void heights_from_a_picture_are_one_step()
    {
        QImage ramp(1280, 320, QImage::Format_Grayscale8);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 1280; ++x)
                ramp.scanLine(y)[x] = static_cast<uchar>((2 * (x / 2) * 255 + 639) / (2 * 639));
        QVERIFY(ramp.save(path("pictures/ramp.png"), "PNG"));
        QByteArray expected(elevation_file_size, 0);
        for (int i = 0; i < elevation_file_size; ++i)
            expected[i] = static_cast<char>((2 * (i % 1280 / 2) * 255 + 639) / (2 * 639));

        window_->state().elevation.first(5, 5) = kHeights[1280 * 4 + 8];  // as the file holds it
        const QByteArray before = heights_bytes();
        QCOMPARE(before, kHeights);
        const QByteArray terrain = content_snapshot(window_->state()).left(TerrainMap::cell_count * 7);
        const int steps = window_->history().stack().count();
        MessageBoxWatch boxes;
        {
            FileAnswer file(path("pictures/ramp.png"));
            action("heightsfrompicture").trigger();
            QCOMPARE(file.name, QStringLiteral("heightsPictureFile"));
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(heights_bytes(), expected);
        QCOMPARE(window_->state().elevation_saved, 0);
        QCOMPARE(window_->history().stack().count(), steps + 1);
        QCOMPARE(action("undo").text(), QStringLiteral("Undo Heights from picture"));
        QVERIFY(child<QLabel>(window_->status_line(), "heightsfile").text().endsWith(" *"));

        // Back to what the file holds: nothing unsaved.
        action("undo").trigger();
        QCOMPARE(heights_bytes(), before);
        QCOMPARE(window_->state().elevation_saved, 1);
        QVERIFY(!child<QLabel>(window_->status_line(), "heightsfile").text().endsWith(" *"));
        action("redo").trigger();
        QCOMPARE(heights_bytes(), expected);
        QCOMPARE(window_->state().elevation_saved, 0);
        QCOMPARE(content_snapshot(window_->state()).left(TerrainMap::cell_count * 7), terrain);
    }

    // The picture that crashed the editor, 33,554,432 x 1 pixels, gives its heights as one step;
    // the tallest, 1 x 33,554,432, stopped with Cancel part-way, changes nothing and shows nothing.
    // Either way the heap is back to what it was, bar the step, and the editor goes on.
    void the_widest_and_the_tallest_pictures()
    {
        const int limit = 33554432;
        const QString wide = path("pictures/wide.bmp");
        QVERIFY(write_grey_bmp(wide, limit, 1, false, [&](int x, int) { return 80 * (4 * qint64{x} / limit); }));
        QByteArray rows(2 * qsizetype{limit}, '\0');
        for (int y = 0; y < limit; ++y)
            rows[2 * y + 1] = static_cast<char>(80 * (4 * qint64{y} / limit));
        QVERIFY(write_file(path("pictures/tall.png"), png_of_rows({1, limit}, rows)));
        rows.clear();
        rows.squeeze();
        QByteArray by_column(elevation_file_size, 0);
        for (int i = 0; i < elevation_file_size; ++i)
            by_column[i] = static_cast<char>(80 * (i % 1280 / 2 / 160));

        // Once with a small picture first, so that what the dialogs keep from their first showing
        // (the file dialog's model of the folder, icons) is not counted.
        QImage small(64, 32, QImage::Format_Grayscale8);
        small.fill(9);
        QVERIFY(small.save(path("pictures/small.png"), "PNG"));
        MessageBoxWatch boxes;
        {
            FileAnswer file(path("pictures/small.png"));
            action("heightsfrompicture").trigger();
        }
        const int steps = window_->history().stack().count();
        const long long heap = heap_in_use();
        {
            FileAnswer file(wide);
            action("heightsfrompicture").trigger();
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(heights_bytes(), by_column);
        QCOMPARE(window_->history().stack().count(), steps + 1);
        // The step holds the heights before and after it: under a megabyte.
        if (const long long after = heap_in_use(); heap >= 0)
            QVERIFY2(after - heap < (2 << 20), qPrintable(QStringLiteral("%1 bytes more").arg(after - heap)));
        QVERIFY(QFile::remove(wide));

        const long long before_cancel = heap_in_use();
        bool cancelled = false;
        {
            FileAnswer file(path("pictures/tall.png"));
            ModalWatch<QProgressDialog> progress(
                [&](QProgressDialog& dialog) {
                    if (cancelled)
                        return;
                    cancelled = true;
                    dialog.findChild<QPushButton*>()->click();
                },
                ModalWatch<QProgressDialog>::Answer::Every);
            action("heightsfrompicture").trigger();
        }
        QVERIFY(cancelled);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(heights_bytes(), by_column);
        QCOMPARE(window_->history().stack().count(), steps + 1);
        if (const long long after = heap_in_use(); before_cancel >= 0)
            QVERIFY2(std::abs(after - before_cancel) < (1 << 20),
                     qPrintable(QStringLiteral("%1 bytes more").arg(after - before_cancel)));
        // The editor goes on: the step is taken back.
        action("undo").trigger();
        QCOMPARE(heights_bytes(), QByteArray(elevation_file_size, char(9)));
    }

    void a_picture_that_cannot_be_read_changes_nothing_data()
    {
        QImage whole(640, 320, QImage::Format_RGB32);
        whole.fill(Qt::darkGreen);
        QVERIFY(whole.save(path("pictures/whole.png"), "PNG"));
        QVERIFY(add_unreadable_picture_rows(path("pictures"), read_file(path("pictures/whole.png")), 100));
        QVERIFY(write_file(path("pictures/text.png"), "not a picture at all"));
        QTest::newRow("not a picture") << "text.png"
                                       << "Unsupported image format";
    }
    void a_picture_that_cannot_be_read_changes_nothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
#ifndef _WIN32
        QFile::remove(path("pictures/fifo.png"));
        const UnwrittenFifo fifo(path("pictures/fifo.png"));
        QVERIFY(fifo.made());
#endif
        const QByteArray before = snapshot(window_->state());
        const int steps = window_->history().stack().count();
        MessageBoxWatch boxes;
        {
            FileAnswer file(path("pictures/" + name));
            action("heightsfrompicture").trigger();
        }
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.last().text, QStringLiteral("Cannot read the picture \"%1\": %2")
                                        .arg(QDir::toNativeSeparators(path("pictures/" + name)), reason));
#ifndef _WIN32
        QVERIFY(!fifo.reader_was_waiting());
#endif
        QCOMPARE(snapshot(window_->state()), before);
        QCOMPARE(window_->history().stack().count(), steps);
    }
};

QTEST_MAIN(PictureMenusTest)
#include "test_picture_menus.moc"
