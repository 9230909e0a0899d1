// The map renderer that the picture export and the map view share: any rectangle of cells at any
// place and scale, into an image or a painter, within a clip, up to two tiles' size a cell and the
// whole map sampled below one pixel a cell, with heights shaded and unknown codes marked; tiles
// fetched once a picture and through a snapshot taken beforehand, the PNG writer failing part-way as
// a full disk makes it, and an export or a height reading stopped part-way.

#include "model/EditorState.h"
#include "render/AllocationLimit.h"
#include "render/HeightsFromPicture.h"
#include "render/MapRenderer.h"
#include "render/PictureExport.h"
#include "render/TileSnapshot.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <map>
#include <string>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Overview colours from the catalogue's table, as an image holds them: element 68 (0xC00000),
// element 39 (0x008000), element 45 (0xFF0000) and element 58 (0xC0C0C0).
constexpr QRgb kSea = 0xFF0000C0;
constexpr QRgb kForest = 0xFF008000;
constexpr QRgb kWater = 0xFF0000FF;
constexpr QRgb kTown = 0xFFC0C0C0;
constexpr QRgb kUntouched = 0xFF123456;

// A map of four quarters: 68 (sea) top left, 39 top right, 45 bottom left, 58 bottom right.
EditorState quartered_map()
{
    EditorState state;
    state.apply_element_to_rectangle(1, 1, 320, 160, 3, 68);
    state.apply_element_to_rectangle(321, 1, 640, 160, 1, 39);
    state.apply_element_to_rectangle(1, 161, 320, 320, 2, 45);
    state.apply_element_to_rectangle(321, 161, 640, 320, 4, 58);
    return state;
}

QRgb quarter_colour(int x, int y) { return x <= 320 ? (y <= 160 ? kSea : kWater) : (y <= 160 ? kForest : kTown); }

// Tiles made here: each picture a plain colour of its own, and a count of the times each was asked
// for.
class CountingTiles final : public TileSource {
public:
    QImage tile(std::string_view picture) override
    {
        ++asked[std::string(picture)];
        if (picture == "683.gif")
            return plain(qRgb(10, 20, 30));
        if (picture == "391.gif")
            return plain(qRgb(40, 50, 60));
        if (picture == "452.gif") {
            // Transparent on its left half: it shows black there.
            QImage half(64, 64, QImage::Format_ARGB32);
            half.fill(qRgba(200, 100, 50, 255));
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 32; ++x)
                    half.setPixel(x, y, qRgba(255, 255, 255, 0));
            return half;
        }
        return {};  // 584.gif is missing
    }
    std::map<std::string, int> asked;

private:
    static QImage plain(QRgb colour)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

// Every tile a pattern whose pixels tell their place: (x, y) of the tile is (4x, 4y, 30).
class PatternTiles final : public TileSource {
public:
    static QRgb pixel(int x, int y) { return qRgb(4 * x, 4 * y, 30); }
    QImage tile(std::string_view) override
    {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, pixel(x, y));
        return image;
    }
};

// Every picture a pattern of its own: (x, y) of the tile of a name is (a number of the name, 4x, 4y),
// so that a row drawn in the wrong place, or from the wrong cell, shows.
class NamedTiles final : public TileSource {
public:
    QImage tile(std::string_view picture) override
    {
        const auto mark = static_cast<int>(qHash(QByteArrayView(picture.data(), qsizetype(picture.size()))) % 256);
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb(mark, 4 * x, 4 * y));
        return image;
    }
};

// Every tile striped in single columns of black and white, with a band of red eight pixels wide
// on its right edge, where a tile marks the direction E.
class StripedTiles final : public TileSource {
public:
    QImage tile(std::string_view) override
    {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, x >= 56 ? qRgb(255, 0, 0) : x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return image;
    }
};

// A random element in a random direction in every cell.
EditorState varied_map()
{
    EditorState state;
    QRandomGenerator random(11);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            state.apply_element_to_cell(x, y, static_cast<Direction>(1 + random.bounded(4)),
                                        static_cast<ElementId>(1 + random.bounded(68)));
    return state;
}

// Progress that asks to stop once it has been told `values` values.
class StopAfter final : public ProgressSink {
public:
    explicit StopAfter(int values) : left_(values) {}
    void set_maximum(float) override {}
    void set_value(float) override { --left_; }
    bool cancelled() const override { return left_ <= 0; }

private:
    int left_;
};

}  // namespace

class MapRendererTest : public QObject {
    Q_OBJECT

private slots:
    // Tiles drawn smaller than their own 64 pixels are reduced by averaging their pixels, also at
    // a fraction of a pixel a cell: the stripes become grey, not black or white, and the mark on
    // the edge stays at the edge of every cell, of either size.
    void tiles_drawn_smaller_are_averaged_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("cells");
        QTest::newRow("8 pixels a cell") << 8 << 1;
        QTest::newRow("24 pixels a cell") << 24 << 1;
        QTest::newRow("9.5 pixels a cell") << 19 << 2;
        QTest::newRow("12.25 pixels a cell") << 49 << 4;
    }
    void tiles_drawn_smaller_are_averaged()
    {
        QFETCH(int, pixels);
        QFETCH(int, cells);
        StripedTiles tiles;
        MapRenderer renderer(tiles, 8);
        auto state = std::make_unique<EditorState>();
        state->apply_element_to_rectangle(1, 1, 640, 320, 1, 39);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(kUntouched);
        renderer.render_scaled(image, QPoint(0, 0), state->terrain, pixels, cells, image.rect(), {});
        // Cell x spans pixels ceil((x - 1) p / c) to ceil(x p / c) - 1.
        const auto start = [&](int x) { return ((x - 1) * pixels + cells - 1) / cells; };
        for (int x = 1; start(x + 1) <= 200; ++x) {
            const int right = start(x + 1) - 1;
            QVERIFY2(qRed(image.pixel(right, 5)) > 200 && qGreen(image.pixel(right, 5)) < 60,
                     qPrintable(QStringLiteral("cell %1's edge").arg(x)));
            // Left of the band, an eighth of the cell.
            for (int px = start(x); px < start(x) + (right - start(x)) * 7 / 8 - 1; ++px) {
                const QRgb p = image.pixel(px, 5);
                QVERIFY2(qGreen(p) > 85 && qGreen(p) < 170 && qRed(p) == qGreen(p) && qBlue(p) == qGreen(p),
                         qPrintable(QStringLiteral("cell %1, pixel %2: %3").arg(x).arg(px).arg(p, 8, 16)));
            }
        }
    }

    // Each pixel shows the cell it lies in, wherever the rectangle is put; what lies outside the
    // map or the image is left alone.
    void rectangles_land_where_they_are_put_data()
    {
        QTest::addColumn<QRect>("cells");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("image");
        QTest::newRow("whole map, 1 pixel a cell") << QRect(1, 1, 640, 320) << QPoint(0, 0) << 1 << QSize(640, 320);
        QTest::newRow("across the quarters, 3 pixels a cell")
            << QRect(315, 155, 12, 12) << QPoint(5, 7) << 3 << QSize(50, 50);
        QTest::newRow("cut by the image's top left") << QRect(318, 158, 6, 6) << QPoint(-5, -4) << 4 << QSize(30, 30);
        QTest::newRow("cut by the image's bottom right")
            << QRect(300, 150, 40, 30) << QPoint(3, 2) << 2 << QSize(37, 25);
        QTest::newRow("past the map's corner") << QRect(636, 317, 10, 10) << QPoint(0, 0) << 3 << QSize(30, 30);
        QTest::newRow("before the map's corner") << QRect(-2, -1, 5, 4) << QPoint(1, 1) << 5 << QSize(30, 30);
    }
    void rectangles_land_where_they_are_put()
    {
        QFETCH(QRect, cells);
        QFETCH(QPoint, at);
        QFETCH(int, scale);
        QFETCH(QSize, image);
        const EditorState state = quartered_map();
        CountingTiles tiles;
        MapRenderer renderer(tiles, 8);  // colours up to 7 pixels a cell
        QImage direct(image, QImage::Format_RGB32);
        direct.fill(kUntouched);
        renderer.render(direct, at, state.terrain, cells, scale);
        QImage painted(image, QImage::Format_ARGB32_Premultiplied);
        painted.fill(kUntouched);
        {
            QPainter painter(&painted);
            renderer.render(painter, at, state.terrain, cells, scale);
        }
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                const int dx = px - at.x();
                const int dy = py - at.y();
                const int x = cells.left() + (dx >= 0 ? dx / scale : -1 - (-dx - 1) / scale);
                const int y = cells.top() + (dy >= 0 ? dy / scale : -1 - (-dy - 1) / scale);
                const bool drawn
                    = dx >= 0 && dy >= 0 && cells.contains(x, y) && x >= 1 && x <= 640 && y >= 1 && y <= 320;
                const QRgb want = drawn ? quarter_colour(x, y) : kUntouched;
                if (direct.pixel(px, py) != want || painted.pixel(px, py) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3 drawn, %4 painted, not %5")
                                         .arg(px)
                                         .arg(py)
                                         .arg(direct.pixel(px, py), 8, 16)
                                         .arg(painted.pixel(px, py), 8, 16)
                                         .arg(want, 8, 16)));
            }
        QVERIFY(tiles.asked.empty());  // colours need no tiles
    }

    // Tiles are fetched once a picture, whatever the number of cells, calls and zooms, until they
    // are forgotten; a missing one shows the placeholder and a transparent part shows black.
    void tiles_are_fetched_once()
    {
        const EditorState state = quartered_map();
        CountingTiles tiles;
        MapRenderer renderer(tiles);
        QImage band(640 * 4, 4, QImage::Format_RGB32);
        for (int y = 1; y <= 320; ++y)
            renderer.render(band, QPoint(0, 0), state.terrain, QRect(1, y, 640, 1), 4);
        const std::map<std::string, int> once{{"683.gif", 1}, {"391.gif", 1}, {"452.gif", 1}, {"584.gif", 1}};
        QCOMPARE(tiles.asked, once);

        QImage cell(16, 16, QImage::Format_RGB32);
        for (const int size : {16, 8, 64, 16, 128})
            renderer.render(cell, QPoint(0, 0), state.terrain, QRect(1, 1, 1, 1), size);  // other zooms
        QCOMPARE(tiles.asked, once);
        QCOMPARE(cell.pixel(5, 9), qRgb(10, 20, 30));

        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(1, 320, 1, 1), 16);
        QCOMPARE(cell.pixel(3, 8), qRgb(0, 0, 0));        // the transparent half
        QCOMPARE(cell.pixel(12, 8), qRgb(200, 100, 50));  // the opaque half
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(640, 320, 1, 1), 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(cell.pixel(x, y), placeholder_pixel(x, y, 16));

        // Forgotten, a picture is fetched again at the next drawing, and only that one.
        const PictureRef sea = state.terrain.cell(1, 1).picture;
        renderer.forget_tiles(std::span(&sea, 1));
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(1, 1, 1, 1), 16);
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(640, 1, 1, 1), 16);
        QCOMPARE(tiles.asked.at("683.gif"), 2);
        QCOMPARE(tiles.asked.at("391.gif"), 1);
        renderer.forget_tiles();
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(640, 1, 1, 1), 16);
        QCOMPARE(tiles.asked.at("391.gif"), 2);
    }

    // Past the tiles' own 64 pixels each tile pixel is repeated, not smoothed: at 128 pixels a cell
    // every tile pixel is a block of 2 x 2. A clip keeps every pixel outside it as it was.
    void large_cells_repeat_tile_pixels_within_the_clip()
    {
        const EditorState state = quartered_map();
        PatternTiles tiles;
        MapRenderer renderer(tiles);
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(kUntouched);
        const QRect clip(10, 20, 250, 200);
        renderer.render(image, QPoint(-40, 3), state.terrain, QRect(1, 1, 3, 3), 128, clip, {});
        for (int py = 0; py < 300; ++py)
            for (int px = 0; px < 300; ++px) {
                const int dx = px + 40;
                const int dy = py - 3;
                const QRgb want
                    = clip.contains(px, py) && dy >= 0 ? PatternTiles::pixel(dx % 128 / 2, dy % 128 / 2) : kUntouched;
                if (image.pixel(px, py) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(px).arg(py)));
            }
        // The kept tiles are the source's own: nothing is held at 128 pixels a cell.
        QCOMPARE(renderer.tile_bytes(), qint64{0});
    }

    // Below one pixel a cell, pixel (i, j) shows cell (1 + k i, 1 + k j), the last pixel the last
    // cell the step reaches.
    void the_whole_map_sampled_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
    }
    void the_whole_map_sampled()
    {
        QFETCH(int, k);
        const EditorState state = quartered_map();
        CountingTiles tiles;
        MapRenderer renderer(tiles);
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(kUntouched);
        renderer.render_sampled(image, QPoint(3, 2), state.terrain, k, image.rect(), {});
        const int width = (640 + k - 1) / k;
        const int height = (320 + k - 1) / k;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 400; ++px) {
                const int i = px - 3;
                const int j = py - 2;
                const bool drawn = i >= 0 && j >= 0 && i < width && j < height;
                const QRgb want = drawn ? quarter_colour(1 + k * i, 1 + k * j) : kUntouched;
                if (image.pixel(px, py) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(px).arg(py)));
            }
    }

    // Heights shade each cell half and half with the ramp's colour, over colours and over tiles;
    // a code of no element is all magenta as a colour and framed in magenta as a tile.
    void overlays_over_colours_and_tiles()
    {
        EditorState state = quartered_map();
        state.terrain.cell(2, 1).code = 60;   // no element has base code 60
        state.terrain.cell(3, 1).code = 255;  // nor 63
        state.elevation.first(1, 2) = 255;
        CountingTiles tiles;
        MapRenderer colour_renderer(tiles, 8);
        const MapRenderer::Overlays both{.heights = &state.elevation, .unknown_codes = true};
        QImage colours(12, 8, QImage::Format_RGB32);
        colour_renderer.render(colours, QPoint(0, 0), state.terrain, QRect(1, 1, 3, 2), 4, colours.rect(), both);
        // The ramp starts at deep blue (20, 40, 160) and ends at white; half of each over the sea
        // (0, 0, 192).
        QCOMPARE(colours.pixel(1, 1), qRgb(10, 20, 176));
        QCOMPARE(colours.pixel(2, 6), qRgb(127, 127, 223));
        QCOMPARE(colours.pixel(5, 2), qRgb(255, 0, 255));
        QCOMPARE(colours.pixel(10, 3), qRgb(255, 0, 255));
        // At a pixel a cell and sampled, each pixel takes its cell's own height: cell (5, 3), the
        // first of its row's third pixel when every other cell is taken.
        state.elevation.first(5, 3) = 255;
        QImage single(640, 320, QImage::Format_RGB32);
        colour_renderer.render(single, QPoint(0, 0), state.terrain, QRect(1, 1, 640, 320), 1, single.rect(), both);
        QCOMPARE(single.pixel(0, 1), qRgb(127, 127, 223));
        QCOMPARE(single.pixel(4, 2), qRgb(127, 127, 223));
        QCOMPARE(single.pixel(3, 2), qRgb(10, 20, 176));
        QCOMPARE(single.pixel(1, 0), qRgb(255, 0, 255));  // cell (2, 1)
        QImage sampled(320, 160, QImage::Format_RGB32);
        colour_renderer.render_sampled(sampled, QPoint(0, 0), state.terrain, 2, sampled.rect(), both);
        QCOMPARE(sampled.pixel(1, 0), qRgb(255, 0, 255));    // cell (3, 1)
        QCOMPARE(sampled.pixel(2, 1), qRgb(127, 127, 223));  // cell (5, 3)
        QCOMPARE(sampled.pixel(3, 1), qRgb(10, 20, 176));    // cell (7, 3)

        // Tiles of 16 pixels: the tile of 683.gif is (10, 20, 30); its frame of one pixel is the mark.
        MapRenderer renderer(tiles);
        QImage tiled(48, 32, QImage::Format_RGB32);
        renderer.render(tiled, QPoint(0, 0), state.terrain, QRect(1, 1, 3, 2), 16, tiled.rect(), both);
        QCOMPARE(tiled.pixel(7, 7), qRgb(15, 30, 95));
        QCOMPARE(tiled.pixel(7, 23), qRgb(132, 137, 142));
        QCOMPARE(tiled.pixel(16, 5), qRgb(255, 0, 255));
        QCOMPARE(tiled.pixel(31, 9), qRgb(255, 0, 255));
        QCOMPARE(tiled.pixel(20, 15), qRgb(255, 0, 255));
        QCOMPARE(tiled.pixel(17, 1), qRgb(15, 30, 95));
        QImage plain(48, 32, QImage::Format_RGB32);
        renderer.render(plain, QPoint(0, 0), state.terrain, QRect(1, 1, 3, 2), 16);
        QCOMPARE(plain.pixel(17, 1), qRgb(10, 20, 30));
        QCOMPARE(plain.pixel(16, 5), qRgb(10, 20, 30));
    }

    // Drawn and compressed on four threads, a picture reads back pixel for pixel as the same picture
    // written as one stream on one thread, and as the renderer draws the map: every piece in its
    // place, the ones that start inside a row of cells too.
    void a_picture_on_threads_reads_back_as_one_stream_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("2 pixels a cell, 5 pieces") << 2;
        QTest::newRow("16 pixels a cell, 302 pieces of 17 rows") << 16;
    }
    void a_picture_on_threads_reads_back_as_one_stream()
    {
        QFETCH(int, scale);
        const EditorState state = varied_map();
        NamedTiles tiles;
        set_allocation_limit_once();  // the program's own, which a picture of 200 MB is within
        QImage pictures[2];
        for (const int threads : {1, 4}) {
            QBuffer file;
            QVERIFY(file.open(QIODevice::WriteOnly));
            NullProgressSink progress;
            RecordingReporter messages;
            QVERIFY(write_map_picture(file, "map.png", state.terrain, tiles, scale, progress, messages, threads));
            QCOMPARE(messages.messages, QStringList());
            QImage& read = pictures[threads == 1 ? 0 : 1];
            QVERIFY(read.loadFromData(file.data(), "PNG"));
            QCOMPARE(read.size(), QSize(640 * scale, 320 * scale));
            QCOMPARE(read.format(), QImage::Format_RGB32);
        }
        QVERIFY(pictures[0] == pictures[1]);
        MapRenderer renderer(tiles);
        QImage band(640 * scale, scale, QImage::Format_RGB32);
        for (int y = 1; y <= 320; ++y) {
            renderer.render(band, QPoint(0, 0), state.terrain, QRect(1, y, 640, 1), scale);
            for (int row = 0; row < scale; ++row)
                if (std::memcmp(band.constScanLine(row), pictures[1].constScanLine((y - 1) * scale + row),
                                static_cast<std::size_t>(band.bytesPerLine()))
                    != 0)
                    QFAIL(qPrintable(QStringLiteral("row %1 of the picture").arg((y - 1) * scale + row)));
        }
    }

    // The grid darkens each cell's first pixel row and column to three quarters (half and a quarter
    // of each channel, rounded down each), over the heights and the frames: the corner where they
    // cross twice. The same at the tiles' own size and where their pixels are repeated.
    void grid_over_the_other_overlays_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("heights");
        QTest::addColumn<QRgb>("colour");
        // Cell (1, 1) is 683.gif, (10, 20, 30); shaded at height 0 (15, 30, 95).
        QTest::newRow("16: inside a cell") << 16 << QPoint(7, 7) << false << qRgb(10, 20, 30);
        QTest::newRow("16: first column") << 16 << QPoint(0, 7) << false << qRgb(7, 15, 22);
        QTest::newRow("16: first row") << 16 << QPoint(7, 0) << false << qRgb(7, 15, 22);
        QTest::newRow("16: the corner") << 16 << QPoint(0, 0) << false << qRgb(4, 10, 16);
        QTest::newRow("16: next cell's first column") << 16 << QPoint(32, 7) << false << qRgb(7, 15, 22);
        QTest::newRow("16: shaded, first column") << 16 << QPoint(0, 7) << true << qRgb(10, 22, 70);
        QTest::newRow("16: shaded, the corner") << 16 << QPoint(0, 0) << true << qRgb(7, 16, 52);
        // Cell (2, 1), 683.gif too, holds code 60, which no element has: framed, one pixel wide at 16.
        QTest::newRow("16: frame at the first column") << 16 << QPoint(16, 7) << true << qRgb(190, 0, 190);
        QTest::newRow("16: frame at the last column") << 16 << QPoint(31, 7) << true << qRgb(255, 0, 255);
        QTest::newRow("16: frame's corner") << 16 << QPoint(16, 0) << true << qRgb(142, 0, 142);
        QTest::newRow("128: inside a cell") << 128 << QPoint(70, 64) << true << qRgb(15, 30, 95);
        QTest::newRow("128: second column") << 128 << QPoint(1, 64) << true << qRgb(15, 30, 95);
        QTest::newRow("128: first column") << 128 << QPoint(0, 64) << true << qRgb(10, 22, 70);
        QTest::newRow("128: second row") << 128 << QPoint(70, 1) << true << qRgb(15, 30, 95);
        QTest::newRow("128: the corner") << 128 << QPoint(0, 0) << true << qRgb(7, 16, 52);
        QTest::newRow("128: frame, 8 pixels wide") << 128 << QPoint(135, 64) << true << qRgb(255, 0, 255);
        QTest::newRow("128: inside the frame") << 128 << QPoint(136, 64) << true << qRgb(15, 30, 95);
        QTest::newRow("128: frame at the first column") << 128 << QPoint(128, 64) << true << qRgb(190, 0, 190);
        QTest::newRow("128: frame's bottom") << 128 << QPoint(200, 127) << true << qRgb(255, 0, 255);
    }
    void grid_over_the_other_overlays()
    {
        QFETCH(int, size);
        QFETCH(QPoint, pixel);
        QFETCH(bool, heights);
        QFETCH(QRgb, colour);
        EditorState state = quartered_map();
        state.terrain.cell(2, 1).code = 60;
        CountingTiles tiles;
        MapRenderer renderer(tiles);
        QImage image(3 * size, size, QImage::Format_RGB32);
        const MapRenderer::Overlays overlays{
            .heights = heights ? &state.elevation : nullptr, .unknown_codes = true, .grid = true};
        renderer.render(image, QPoint(0, 0), state.terrain, QRect(1, 1, 3, 1), size, image.rect(), overlays);
        QCOMPARE(image.pixel(pixel), colour);
    }

    // A clip that cuts a framed cell, as a partial repaint of the view does, draws the frame only
    // where it lies within the clip: between the frame's sides nothing of it, left of its right
    // side only that side.
    void a_clip_cuts_the_frame_of_an_unknown_code_data()
    {
        QTest::addColumn<QRect>("clip");
        QTest::newRow("between the sides") << QRect(21, 2, 6, 9);
        QTest::newRow("the right side") << QRect(25, 2, 9, 9);
        QTest::newRow("the left side") << QRect(10, 2, 8, 9);
    }
    void a_clip_cuts_the_frame_of_an_unknown_code()
    {
        QFETCH(QRect, clip);
        EditorState state = quartered_map();
        state.terrain.cell(2, 1).code = 60;  // pixels 16 to 31, framed one pixel wide at 16
        CountingTiles tiles;
        MapRenderer renderer(tiles);
        QImage image(48, 16, QImage::Format_RGB32);
        image.fill(kUntouched);
        renderer.render(image, QPoint(0, 0), state.terrain, QRect(1, 1, 3, 1), 16, clip, {.unknown_codes = true});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool framed = x >= 16 && x < 32 && (x == 16 || x == 31 || y == 0 || y == 15);
                const QRgb want = !clip.contains(x, y) ? kUntouched : framed ? qRgb(255, 0, 255) : qRgb(10, 20, 30);
                QVERIFY2(image.pixel(x, y) == want, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
            }
    }

    // A device that fails part-way through the PNG (a full disk) ends the export with the reason,
    // on one thread and on several, and nothing is left half done in memory.
    void a_failing_device_ends_the_export()
    {
        const EditorState state = quartered_map();
        CountingTiles tiles;
        for (const int threads : {1, 4})
            for (const qint64 limit : {0, 50, 5000}) {
                FailingDevice device({}, limit);
                QVERIFY(device.open(QIODevice::WriteOnly));
                NullProgressSink progress;
                RecordingReporter messages;
                QVERIFY(!write_map_picture(device, "map.png", state.terrain, tiles, 2, progress, messages, threads));
                QCOMPARE(messages.messages, QStringList{"Cannot save \"map.png\": No space left on device"});
            }
        QBuffer whole;
        QVERIFY(whole.open(QIODevice::WriteOnly));
        NullProgressSink progress;
        RecordingReporter messages;
        QVERIFY(write_map_picture(whole, "map.png", state.terrain, tiles, 1, progress, messages));
        QImage read;
        QVERIFY(read.loadFromData(whole.data(), "PNG"));
        QCOMPARE(read.pixel(0, 0), kSea);
        QCOMPARE(read.pixel(639, 319), kTown);
    }

    // Stopped before its first piece or after it, on one thread or on several, an export reports
    // nothing and leaves the old file as it was with nothing beside it; stopped between its bands, a
    // height reading leaves the heights untouched.
    void stopping_leaves_everything_as_it_was()
    {
        const EditorState state = quartered_map();
        CountingTiles tiles;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("map.png");
        QVERIFY(write_file(target, "the old picture"));
        for (const int threads : {1, 4})
            for (const int values : {0, 1}) {
                StopAfter progress(values);
                RecordingReporter messages;
                // 5,120 x 2,560 pixels go in 76 pieces.
                QVERIFY(!export_map_picture(target, state.terrain, tiles, 8, progress, messages, threads));
                QCOMPARE(messages.messages, QStringList());
                QCOMPARE(read_file(target), QByteArray("the old picture"));
                QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         QStringList{"map.png"});
            }
        StopAfter stopped(0);
        RecordingReporter messages;
        QVERIFY(!export_heights_picture(target, state.elevation, HeightPictureBytes::first, stopped, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(read_file(target), QByteArray("the old picture"));

        // 19.2 MB of rows: a band of 16 MiB, then the rest.
        QImage grey(640, 30000, QImage::Format_Grayscale8);
        grey.fill(90);
        ElevationMap heights;
        const QByteArray before = random_bytes(7, ElevationMap::byte_count);
        std::memcpy(heights.bytes().data(), before.constData(), static_cast<std::size_t>(before.size()));
        StopAfter stop(1);
        QVERIFY(!heights_from_image(grey, heights, stop));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(heights.bytes().data()), before.size()), before);
        NullProgressSink go_on;
        QVERIFY(heights_from_image(grey, heights, go_on));
        QCOMPARE(heights.first(1, 1), 90);
        QCOMPARE(heights.second(640, 320), 90);
    }

    // A map no one has written keeps start-up's empty marks as a note; drawn from its first column,
    // in colours, sampled or in tiles, it looks exactly as the same map with the marks written.
    void a_map_never_written_draws_as_one_written()
    {
        TerrainMap noted;
        noted.mark_rows_empty();
        TerrainMap written;
        written.mark_rows_empty();
        QVERIFY(!written.cells().empty());  // writes the marks into the cells
        CountingTiles tiles;
        for (const int size : {1, 3, 16}) {
            MapRenderer renderer(tiles, 8);
            QImage a(40, 32, QImage::Format_RGB32), b(40, 32, QImage::Format_RGB32);
            a.fill(kUntouched);
            b.fill(kUntouched);
            renderer.render(a, QPoint(0, 0), noted, QRect(1, 1, 40, 32), size);
            renderer.render(b, QPoint(0, 0), written, QRect(1, 1, 40, 32), size);
            QVERIFY2(a == b, qPrintable(QStringLiteral("at %1 pixels a cell").arg(size)));
        }
        TerrainMap noted_again;
        noted_again.mark_rows_empty();
        MapRenderer renderer(tiles);
        QImage a(320, 160, QImage::Format_RGB32), b(320, 160, QImage::Format_RGB32);
        renderer.render_sampled(a, QPoint(0, 0), noted_again, 2, a.rect(), {});
        renderer.render_sampled(b, QPoint(0, 0), written, 2, b.rect(), {});
        QCOMPARE(a, b);
    }

    // A snapshot asks its source once for each picture the map names and for nothing else, and a
    // renderer draws from it what it draws from the source.
    void a_tile_snapshot_draws_as_its_source()
    {
        const EditorState state = quartered_map();
        CountingTiles tiles;
        TileSnapshot snapshot(tiles, state.terrain);
        QCOMPARE(tiles.asked,
                 (std::map<std::string, int>{{"391.gif", 1}, {"452.gif", 1}, {"584.gif", 1}, {"683.gif", 1}}));
        QImage direct(640, 320, QImage::Format_RGB32);
        QImage through(640, 320, QImage::Format_RGB32);
        MapRenderer(tiles).render(direct, QPoint(0, 0), state.terrain, QRect(300, 150, 40, 20), 16);
        tiles.asked.clear();
        MapRenderer(snapshot).render(through, QPoint(0, 0), state.terrain, QRect(300, 150, 40, 20), 16);
        QCOMPARE(tiles.asked, (std::map<std::string, int>{}));
        QCOMPARE(through, direct);
        QVERIFY(snapshot.tile("11.gif").isNull());
    }
};

QTEST_MAIN(MapRendererTest)
#include "test_map_renderer.moc"
