// Heights read from pictures as hostile as files come: a picture of 33,554,432 pixels in one row
// or one column (BMP and PNG), read a band at a time with the memory given back after; the pixel
// limit and one pixel past it, in every way a picture tells its size; pictures cut short or
// damaged in every decoder (JPEG, PNG, BMP, GIF), refused with the decoder's reason and no word of
// the decoder's own; and the kinds of picture that take other paths (interlaced, a palette, 16
// bits, bands and pieces of BMP rows, a GIF's own colour table), read exactly; and the same
// kinds read as the colours of the cells, for terrain.

#include "render/HeightsFromPicture.h"
#include "render/TerrainFromPicture.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Gifs.h"
#include "tests/support/Memory.h"
#include "tests/support/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using CellValue = std::function<int(int x, int y)>;

// Both bytes of every cell (x, y from 1) at its value.
QByteArray heights_of(const CellValue& value)
{
    QByteArray bytes(ElevationMap::byte_count, 0);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const auto h = static_cast<char>(value(x, y));
            bytes[1280 * (y - 1) + 2 * x - 2] = h;
            bytes[1280 * (y - 1) + 2 * x - 1] = h;
        }
    return bytes;
}

QByteArray bytes_of(const ElevationMap& heights)
{
    return QByteArray(reinterpret_cast<const char*>(heights.bytes().data()), ElevationMap::byte_count);
}

struct Outcome {
    bool ok = false;
    QStringList messages;
    QByteArray heights;
};

// Heights from the picture, over heights that any refusal must leave as they were.
Outcome read_heights(const QString& path)
{
    ElevationMap heights;
    const QByteArray before = random_bytes(9, ElevationMap::byte_count);
    std::memcpy(heights.bytes().data(), before.constData(), static_cast<std::size_t>(before.size()));
    NullProgressSink progress;
    RecordingReporter messages;
    Outcome outcome;
    outcome.ok = heights_from_picture(path, heights, progress, messages);
    outcome.messages = messages.messages;
    outcome.heights = bytes_of(heights);
    if (!outcome.ok && outcome.heights != before)
        outcome.messages << QStringLiteral("<the heights changed>");
    return outcome;
}

// Four quarters along the picture's long side, 0, 80, 160 and 240.
int quarter(qint64 at, qint64 length) { return static_cast<int>(80 * (4 * at / length)); }

QByteArray grey_row(int width, const std::function<int(int x)>& value)
{
    QByteArray row(width, Qt::Uninitialized);
    for (int x = 0; x < width; ++x)
        row[x] = static_cast<char>(value(x));
    return row;
}

QByteArray jpeg_of(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// The bytes of a PNG with one chunk changed: its data by `change`, its check sum made again or not.
QByteArray png_with_chunk(QByteArray file, const char* kind, const std::function<void(QByteArray&)>& change,
                          bool new_check_sum)
{
    const qsizetype at = file.indexOf(kind) - 4;
    const auto length
        = static_cast<qsizetype>(static_cast<quint8>(file[at]) << 24 | static_cast<quint8>(file[at + 1]) << 16
                                 | static_cast<quint8>(file[at + 2]) << 8 | static_cast<quint8>(file[at + 3]));
    QByteArray kind_and_data = file.mid(at + 4, 4 + length);
    change(kind_and_data);
    const QByteArray chunk
        = new_check_sum ? png_chunk(kind_and_data) : file.mid(at, 4) + kind_and_data + file.mid(at + 8 + length, 4);
    return file.replace(at, 12 + length, chunk);
}

constexpr int kLimit = 33554432;

}  // namespace

class PictureReadingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Whatever Qt loads and keeps for good (its image plugins) is loaded before any heap is
        // measured.
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QVERIFY(write_file(path("warm.jpg"), jpeg_of(small)));
        read_heights(path("warm.jpg"));
    }
    void init()
    {
        // A decoder's own words would be a warning: none may come.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    // 33,554,432 pixels, the most a picture may have, in one row or one column: read a band (or
    // a piece of the row) at a time into heights, and into the cells' colours, that show every
    // quarter in its place; the heap afterwards is what it was before.
    void wide_and_tall_pictures_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("wide");
        QTest::newRow("BMP, 33,554,432 x 1") << "bmp" << true;
        QTest::newRow("BMP, 1 x 33,554,432") << "bmp" << false;
        QTest::newRow("PNG, 33,554,432 x 1") << "png" << true;
        QTest::newRow("PNG, 1 x 33,554,432") << "png" << false;
    }
    void wide_and_tall_pictures()
    {
        QFETCH(QString, format);
        QFETCH(bool, wide);
        const QString file = path("long." + format);
        const int width = wide ? kLimit : 1;
        const int height = wide ? 1 : kLimit;
        if (format == u"bmp") {
            QVERIFY(write_grey_bmp(file, width, height, false,
                                   [&](int x, int y) { return quarter(wide ? x : y, kLimit); }));
        } else {
            QByteArray raw;
            if (wide) {
                raw = '\0' + grey_row(width, [](int x) { return quarter(x, kLimit); });
            } else {
                raw.resize(2 * qsizetype{height});
                for (int y = 0; y < height; ++y) {
                    raw[2 * y] = '\0';
                    raw[2 * y + 1] = static_cast<char>(quarter(y, kLimit));
                }
            }
            QVERIFY(write_file(file, png_of_rows({width, height}, raw)));
        }
        const long long heap = heap_in_use();
        const Outcome read = read_heights(file);
        const long long after = heap_in_use();
        QCOMPARE(read.messages, QStringList());
        QVERIFY(read.ok);
        QVERIFY(read.heights
                == heights_of([&](int x, int y) { return wide ? 80 * ((x - 1) / 160) : 80 * ((y - 1) / 80); }));
        if (heap >= 0)
            QVERIFY2(std::abs(after - heap) < (1 << 20), qPrintable(QStringLiteral("%1 bytes more").arg(after - heap)));

        // The same as the cells' colours, for terrain: grey quarters, and the heap as it was, bar
        // the cells' picture.
        QImage cells;
        NullProgressSink progress;
        RecordingReporter messages;
        QVERIFY(cell_colours_from_picture(file, cells, progress, messages));
        const long long after_colours = heap_in_use();
        QCOMPARE(messages.messages, QStringList());
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x) {
                const int v = wide ? 80 * (x / 160) : 80 * (y / 80);
                if (cells.pixel(x, y) != qRgb(v, v, v))
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2)").arg(x + 1).arg(y + 1)));
            }
        if (heap >= 0)
            QVERIFY2(std::abs(after_colours - heap) < (2 << 20),
                     qPrintable(QStringLiteral("%1 bytes more").arg(after_colours - heap)));
        QVERIFY(QFile::remove(file));
    }

    // A picture of exactly the pixel limit is read; one pixel more is refused before it is decoded,
    // whichever way its format tells its size, and so is one that could only be decoded whole and
    // would take too much so.
    void the_pixel_limit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");  // empty: read, every height 77
        const QByteArray row = '\0' + QByteArray(8192, char(77));
        QByteArray rows;
        for (int y = 0; y < 4096; ++y)
            rows += row;
        QTest::newRow("PNG, 8,192 x 4,096") << png_of_rows({8192, 4096}, rows) << QString();
        QTest::newRow("PNG, 11,184,811 x 3, one pixel more")
            << png_of_rows({11184811, 3}, QByteArray(3, '\0'))
            << "it is 11184811 x 3 pixels, more than the 33554432 pixels a picture may have";
        // Within the limit, but interlaced, so decoded whole: 150,000,000 bytes of 16-bit samples.
        QTest::newRow("PNG, 5,000 x 5,000, interlaced, 16 bits a channel")
            << png_of_rows({5000, 5000, 2, 16, true}, QByteArray())
            << "decoded whole, as its format is, it would take 150,000,000 bytes, more than the 134,217,728 a picture "
               "may take";
        // Its header alone: refused before the rows are looked for.
        QByteArray bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
        bmp += QByteArray("\xAB\xAA\xAA\x00\x03\0\0\0\x01\0\x18\0", 12) + QByteArray(24, '\0');
        QTest::newRow("BMP, 11,184,811 x 3, one pixel more")
            << bmp << "it is 11184811 x 3 pixels, more than the 33554432 pixels a picture may have";
        QByteArray gif = gif_bytes(QImage(QSize(8, 4), QImage::Format_RGB32));
        gif[6] = '\x01';  // a screen of 8,193 x 4,096 pixels
        gif[7] = '\x20';
        gif[8] = '\x00';
        gif[9] = '\x10';
        QTest::newRow("GIF, 8,193 x 4,096")
            << gif << "it is 8193 x 4096 pixels, more than the 33554432 pixels a picture may have";
        // A JPEG's frame header claims the size; Qt reads it before decoding.
        QByteArray jpeg = jpeg_of(QImage(QSize(16, 16), QImage::Format_Grayscale8));
        const qsizetype frame = jpeg.indexOf("\xFF\xC0") + 5;
        jpeg[frame] = '\x10';
        jpeg[frame + 1] = '\x00';
        jpeg[frame + 2] = '\x20';
        jpeg[frame + 3] = '\x01';
        QTest::newRow("JPEG, 8,193 x 4,096")
            << jpeg << "it is 8193 x 4096 pixels, more than the 33554432 pixels a picture may have";
    }
    void the_pixel_limit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = path("limit");
        QVERIFY(write_file(file, bytes));
        const long long heap = heap_in_use();
        const Outcome read = read_heights(file);
        if (const long long after = heap_in_use(); heap >= 0)
            QVERIFY2(std::abs(after - heap) < (1 << 20), qPrintable(QStringLiteral("%1 bytes more").arg(after - heap)));
        if (reason.isEmpty()) {
            QCOMPARE(read.messages, QStringList());
            QVERIFY(read.heights == heights_of([](int, int) { return 77; }));
        } else {
            QCOMPARE(
                read.messages,
                QStringList{
                    QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(file), reason)});
        }
    }

    // Cut short or damaged, in each decoder: refused with the reason, the heights as they were, and
    // nothing said by the decoder itself.
    void broken_pictures_are_refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QImage picture(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QByteArray jpeg = jpeg_of(picture);
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() * 9 / 10)
                                        << "Corrupt JPEG data: premature end of data segment";
        const QByteArray png = png_file({640, 320, 2}, [&](int y) {
            QByteArray row;
            for (int x = 0; x < 640; ++x)
                row.append(char(x % 256)).append(char(y % 256)).append(char((x * y) % 256));
            return row;
        });
        QTest::newRow("PNG cut short") << png.left(png.size() / 2) << "it ends before its picture does";
        QTest::newRow("PNG without its end") << png.left(png.size() - 12) << "it ends before its picture does";
        QTest::newRow("PNG, a byte of its picture data changed") << png_with_chunk(
            png, "IDAT", [](QByteArray& c) { c[1000] = static_cast<char>(c[1000] ^ 0x55); }, false)
                                                                 << "IDAT: incorrect data check";
        QTest::newRow("PNG, its picture data garbled, the check sum made again") << png_with_chunk(
            png, "IDAT", [](QByteArray& c) { c.replace(100, 400, QByteArray(400, '\xEE')); },
            true) << "IDAT: invalid distance too far back";
        const QByteArray text = png_chunk("tEXtComment\0made here" + QByteArray());
        QByteArray with_text = png;
        with_text.insert(33, text);
        with_text[33 + 12] = 'X';  // in the text, under the old check sum
        QTest::newRow("PNG, a text chunk's check sum wrong") << with_text << "tEXt: CRC error";
        QBuffer bmp_buffer;
        bmp_buffer.open(QIODevice::WriteOnly);
        picture.save(&bmp_buffer, "BMP");
        QTest::newRow("BMP cut short") << bmp_buffer.data().left(300000) << "it ends before its picture does";
        const QByteArray gif = gif_bytes(marked_picture(QSize(64, 64), QColor(20, 80, 40)));
        const qsizetype code_size = 13 + 768 + 10;
        gif_detail::CodeWriter clears;
        for (int i = 0; i < 200; ++i)
            clears.put(256, 9);
        clears.finish();
        QTest::newRow("GIF of clear codes only")
            << gif.left(code_size + 1) + char(clears.bytes.size()) + clears.bytes + QByteArray("\0;", 2)
            << "its picture data is damaged";
        QByteArray size_0 = gif;
        size_0[code_size] = '\0';
        QTest::newRow("GIF, code size 0") << size_0 << "its picture data ends before the picture is whole";
        QByteArray size_12 = gif;
        size_12[code_size] = '\x0C';
        QTest::newRow("GIF, code size 12") << size_12 << "its picture data is damaged";
        QTest::newRow("GIF cut in its data") << gif.left(gif.size() / 2) << "it ends before its picture does";
    }
    void broken_pictures_are_refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = path("broken");
        QVERIFY(write_file(file, bytes));
        const Outcome read = read_heights(file);
        QVERIFY(!read.ok);
        QCOMPARE(read.messages,
                 QStringList{
                     QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(file), reason)});
    }

    // The kinds of picture that take paths of their own come out exact: each cell the value of the
    // pixels it covers.
    void pictures_of_every_kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("heights");
        const auto value = [](int x, int y) { return (7 * x + 3 * y) % 256; };  // of cell (x, y) from 0
        const QByteArray exact = heights_of([&](int x, int y) { return value(x - 1, y - 1); });

        QTest::newRow("PNG, interlaced") << "interlaced.png" << png_file({640, 320, 0, 8, true}, [&](int y) {
            return grey_row(640, [&](int x) { return value(x, y); });
        }) << exact;
        QTest::newRow("PNG, 16 bits") << "deep.png" << png_file({640, 320, 0, 16}, [&](int y) {
            QByteArray row;
            for (int x = 0; x < 640; ++x)
                row.append(char(value(x, y))).append(char(value(x, y)));
            return row;
        }) << exact;
        // Pure red, green, blue and white: luma 0.299, 0.587, 0.114 and 1 of 255.
        QTest::newRow("PNG, a palette")
            << "palette.png"
            << png_file({640, 320, 3, 8, false, QByteArray("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12)},
                        [](int) { return grey_row(640, [](int x) { return x / 160; }); })
            << heights_of([](int x, int) {
                   return std::array{76, 150, 29, 255}[static_cast<std::size_t>((x - 1) / 160)];
               });
        QImage local(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                local.setPixel(x, y, qRgb(x / 4, x / 4, x / 4));
        QTest::newRow("GIF, its own colour table, interlaced")
            << "local.gif" << gif_bytes(local, {.local_table = true, .interlaced = true})
            << heights_of([](int x, int) { return (x - 1) / 4; });
    }
    void pictures_of_every_kind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, heights);
        QVERIFY(write_file(path(name), bytes));
        const Outcome read = read_heights(path(name));
        QCOMPARE(read.messages, QStringList());
        QVERIFY(read.heights == heights);
    }

    // The colours of the cells, for terrain, through each way a picture is read: every channel of
    // every cell the mean of the pixels it covers.
    void colours_of_every_kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("cells");
        // Cell (x, y) from 0, and a pixel of a picture of a pixel a cell.
        const auto colour = [](int x, int y) { return qRgb((7 * x + 3 * y) % 256, (x * y) % 256, (5 * x + y) % 256); };
        QImage exact(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                exact.setPixel(x, y, colour(x, y));
        const auto rgb_row = [&](int y, bool deep) {
            QByteArray row;
            for (int x = 0; x < 640; ++x)
                for (const int v : {qRed(colour(x, y)), qGreen(colour(x, y)), qBlue(colour(x, y))}) {
                    row.append(static_cast<char>(v));
                    if (deep)
                        row.append(static_cast<char>(v));  // 257 v, the same value in 16 bits
                }
            return row;
        };
        QTest::newRow("PNG, RGB") << "rgb.png" << png_file({640, 320, 2, 8}, [&](int y) { return rgb_row(y, false); })
                                  << exact;
        QTest::newRow("PNG, RGB of 16 bits")
            << "rgb16.png" << png_file({640, 320, 2, 16}, [&](int y) { return rgb_row(y, true); }) << exact;
        QTest::newRow("PNG, RGB, interlaced")
            << "rgbi.png" << png_file({640, 320, 2, 8, true}, [&](int y) { return rgb_row(y, false); }) << exact;
        QImage greys(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                greys.setPixel(x, y, qRgb((x + y) % 256, (x + y) % 256, (x + y) % 256));
        QTest::newRow("PNG, grey") << "grey.png" << png_file({640, 320, 0, 8}, [](int y) {
            return grey_row(640, [y](int x) { return (x + y) % 256; });
        }) << greys;
        QImage four(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                four.setPixel(x, y,
                              std::array<QRgb, 4>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                                  qRgb(255, 255, 255)}[static_cast<std::size_t>(x / 160)]);
        QTest::newRow("PNG, a palette") << "palette.png"
                                        << png_file({640, 320, 3, 8, false,
                                                     QByteArray("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12)},
                                                    [](int) { return grey_row(640, [](int x) { return x / 160; }); })
                                        << four;
        QTest::newRow("GIF") << "four.gif" << gif_bytes(four) << four;
        QByteArray bmp;
        QBuffer out(&bmp);
        QVERIFY(out.open(QIODevice::WriteOnly) && exact.save(&out, "BMP"));
        QTest::newRow("BMP") << "exact.bmp" << bmp << exact;

        // Larger than the map: three pixels a cell each way, the middle one of each column and row
        // 3 more and the others 1 less than the cell's value, so that the mean is the value + 1/3,
        // rounded down; and the same + 2/3, rounded up.
        for (const bool up : {false, true}) {
            QImage large(1920, 960, QImage::Format_RGB32);
            for (int y = 0; y < 960; ++y)
                for (int x = 0; x < 1920; ++x) {
                    const int v = 100 + (x / 3 + y / 3) % 50;
                    const int d = x % 3 == 1 ? (up ? 4 : 3) : (up ? -1 : -1);
                    large.setPixel(x, y, qRgb(v + d, 200 - v - d, v));
                }
            QImage means(640, 320, QImage::Format_RGB32);
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 640; ++x) {
                    const int v = 100 + (x + y) % 50;
                    means.setPixel(x, y, qRgb(v + (up ? 1 : 0), 200 - v - (up ? 1 : 0), v));
                }
            QByteArray bytes;
            QBuffer large_out(&bytes);
            QVERIFY(large_out.open(QIODevice::WriteOnly) && large.save(&large_out, "BMP"));
            QTest::newRow(up ? "BMP, 3 pixels a cell, means rounded up" : "BMP, 3 pixels a cell, means rounded down")
                << "large.bmp" << bytes << means;
        }
    }
    void colours_of_every_kind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, cells);
        QVERIFY(write_file(path(name), bytes));
        QImage read;
        NullProgressSink progress;
        RecordingReporter messages;
        QVERIFY(cell_colours_from_picture(path(name), read, progress, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(read.format(), QImage::Format_RGB32);
        const QString difference = first_difference(read, cells);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // BMP rows, stored from the bottom up or the top down, read in bands: cells of 4 x 8 pixels of
    // a picture of 2,560 x 2,560 (a band is 1,638 of its rows), and one pixel a cell.
    void bmp_rows_in_bands_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("top_down");
        QTest::newRow("2,560 x 2,560, from the bottom up") << 2560 << false;
        QTest::newRow("2,560 x 2,560, from the top down") << 2560 << true;
        QTest::newRow("640 x 320, from the top down") << 640 << true;
    }
    void bmp_rows_in_bands()
    {
        QFETCH(int, size);
        QFETCH(bool, top_down);
        const int width = size;
        const int height = size == 640 ? 320 : size;
        const auto value = [](int x, int y) { return (7 * x + 3 * y) % 256; };
        QVERIFY(write_grey_bmp(path("bands.bmp"), width, height, top_down,
                               [&](int x, int y) { return value(x * 640 / width, y * 320 / height); }));
        const Outcome read = read_heights(path("bands.bmp"));
        QCOMPARE(read.messages, QStringList());
        QVERIFY(read.heights == heights_of([&](int x, int y) { return value(x - 1, y - 1); }));
    }
};

QTEST_MAIN(PictureReadingTest)
#include "test_picture_reading.moc"
