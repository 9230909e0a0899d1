// The renderer's relief and its mixed picture: the relief's light on each cell's slope over colours
// and over tiles, alone and over the heights' colours, at the map's edges; a picture mixed into the
// cells at every kind of zoom (colours, tiles, tiles repeated, fractions of a pixel a cell), over
// the whole row or part of it, under the frames of unknown codes and the grid, over the heights'
// shading; and the reference picture read from a file, reduced by squares when it is larger than
// it is kept, the widest and the tallest too.

#include "model/EditorState.h"
#include "render/MapRenderer.h"
#include "render/ReferencePicture.h"
#include "tests/support/Files.h"
#include "tests/support/Memory.h"
#include "tests/support/Pictures.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace quarnel;

namespace {

// Every tile a pattern whose pixels tell their place: (x, y) of the tile is (4x, 4y, 30).
class PatternTiles final : public TileSource {
public:
    QImage tile(std::string_view) override
    {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, qRgb(4 * x, 4 * y, 30));
        return image;
    }
};

// Every tile of one colour, which scaling leaves as it is.
class SolidTiles final : public TileSource {
public:
    QImage tile(std::string_view) override
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        return image;
    }
};

// The sea everywhere (0, 0, 192 as a colour), heights that rise from cell to cell, not evenly.
EditorState sloping_map()
{
    EditorState state;
    state.apply_element_to_rectangle(1, 1, 640, 320, 3, 68);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            state.elevation.first(x, y) = static_cast<std::uint8_t>((x * x + 3 * y * y) % 97);
    return state;
}

int held(int v) { return std::clamp(v, 0, 255); }

// The light on a cell, lit from the north-west: 160, plus 4 for each unit the ground rises from west
// to east and from north to south across the cell; a neighbour beyond the map counts as the cell.
int light_at(const ElevationMap& h, int x, int y)
{
    const auto at = [&](int i, int j) { return int{h.first(std::clamp(i, 1, 640), std::clamp(j, 1, 320))}; };
    return held(160 + 4 * (at(x + 1, y) - at(x - 1, y) + at(x, y + 1) - at(x, y - 1)));
}

QRgb half_each(QRgb a, QRgb b)
{
    return qRgb(qRed(a) / 2 + qRed(b) / 2, qGreen(a) / 2 + qGreen(b) / 2, qBlue(a) / 2 + qBlue(b) / 2);
}

// A picture given to the renderer as its rows: the pixel of target (x, y) is (5x, 3y, 77) with
// each channel taken to 8 bits, each weighted as the renderer wants them; over target columns
// first to last, or none.
class StripesPicture final : public MapRenderer::MixedPicture {
public:
    StripesPicture(unsigned w, int first, int last, int width) : weight_(w), first_(first), last_(last)
    {
        row_.resize(static_cast<std::size_t>(width));
    }
    static QRgb pixel(int x, int y) { return qRgb((5 * x) % 256, (3 * y) % 256, 77); }

    unsigned weight() const override { return weight_; }
    bool row(int y, const QRgb*& pixels, int& first, int& last) override
    {
        for (int x = first_; x <= last_; ++x) {
            const QRgb p = pixel(x, y);
            row_[static_cast<std::size_t>(x)]
                = qRgb(qRed(p) * int(weight_) / 256, qGreen(p) * int(weight_) / 256, qBlue(p) * int(weight_) / 256);
        }
        // The same row for the same pixels: a new buffer for each row keeps the pointers apart.
        rows_.push_back(row_);
        pixels = rows_.back().data() + first_;
        first = first_;
        last = last_;
        return true;
    }

private:
    unsigned weight_;
    int first_;
    int last_;
    std::vector<QRgb> row_;
    std::vector<std::vector<QRgb>> rows_;
};

QRgb mixed(QRgb cell, QRgb picture, unsigned w)
{
    const auto channel = [w](int c, int p) { return c * int(256 - w) / 256 + p * int(w) / 256; };
    return qRgb(channel(qRed(cell), qRed(picture)), channel(qGreen(cell), qGreen(picture)),
                channel(qBlue(cell), qBlue(picture)));
}

// The grid's line: half and a quarter of each channel, each rounded down.
constexpr QRgb darker(QRgb p)
{
    return qRgb(qRed(p) / 2 + qRed(p) / 4, qGreen(p) / 2 + qGreen(p) / 4, qBlue(p) / 2 + qBlue(p) / 4);
}

}  // namespace

class TestReliefAndMixedPicture : public QObject {
    Q_OBJECT

private slots:
    void relief_lights_each_cell_data();
    void relief_lights_each_cell();
    void a_picture_mixed_into_the_cells_data();
    void a_picture_mixed_into_the_cells();
    void a_large_picture_is_kept_reduced_by_squares();
    void the_widest_and_tallest_pictures_kept_reduced_data();
    void the_widest_and_tallest_pictures_kept_reduced();
};

void TestReliefAndMixedPicture::relief_lights_each_cell_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("with_heights");
    QTest::addColumn<QPoint>("cell");
    for (const QPoint cell : {QPoint(1, 1), QPoint(5, 3), QPoint(640, 320), QPoint(320, 1)})
        for (const int size : {4, 16})
            for (const bool heights : {false, true})
                QTest::addRow("%d pixels a cell, cell (%d, %d)%s", size, cell.x(), cell.y(),
                              heights ? ", over the heights' colours" : "")
                    << size << heights << cell;
}

void TestReliefAndMixedPicture::relief_lights_each_cell()
{
    QFETCH(int, size);
    QFETCH(bool, with_heights);
    QFETCH(QPoint, cell);
    EditorState state = sloping_map();
    // The heights' colours where the cell is at 0: the ramp's deep blue, (20, 40, 160).
    if (with_heights)
        state.elevation.first(cell.x(), cell.y()) = 0;
    SolidTiles tiles;
    MapRenderer renderer(tiles, 8);
    QImage image(3 * size, 3 * size, QImage::Format_RGB32);
    const QRect cells(cell - QPoint(1, 1), QSize(3, 3));
    const MapRenderer::Overlays overlays{.heights = with_heights ? &state.elevation : nullptr,
                                         .relief = &state.elevation};
    renderer.render(image, QPoint(0, 0), state.terrain, cells, size, image.rect(), overlays);
    const int light = light_at(state.elevation, cell.x(), cell.y());
    const QRgb shade = with_heights ? qRgb(std::min(255, 20 * light / 160), std::min(255, 40 * light / 160),
                                           std::min(255, 160 * light / 160))
                                    : qRgb(light, light, light);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const QRgb under = size < 8 ? qRgb(0, 0, 192) : qRgb(10, 20, 30);
            QCOMPARE(image.pixel(size + i, size + j), half_each(under, shade));
        }
}

void TestReliefAndMixedPicture::a_picture_mixed_into_the_cells_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("whole_row");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<bool>("heights");
    const auto row = [](const char* name, int pixels, int cells, int weight, bool whole_row, bool grid, bool unknown,
                        bool heights) {
        QTest::newRow(name) << pixels << cells << weight << whole_row << grid << unknown << heights;
    };
    row("tiles of 16, half and half", 16, 1, 128, true, false, false, false);
    row("tiles of 16, the picture alone", 16, 1, 256, true, false, false, false);
    row("tiles of 16, a weight of 77, part of each row", 16, 1, 77, false, false, false, false);
    row("tiles of 16 under the grid and the frames", 16, 1, 128, true, true, true, false);
    row("tiles of 16 over the heights, part of each row, grid and frames", 16, 1, 128, false, true, true, true);
    row("tiles of 128, repeated, grid and frames", 128, 1, 128, true, true, true, false);
    row("tiles of 12, a weight of 200", 12, 1, 200, true, false, true, false);
    row("colours of 4, frames of colour under it", 4, 1, 128, true, false, true, false);
    row("colours of 4 over the heights, part of each row", 4, 1, 100, false, false, false, true);
    row("colours at a pixel for 2 cells", 1, 2, 128, false, false, true, true);
    row("colours at 5 pixels for 2 cells", 5, 2, 128, false, false, true, false);
    row("tiles at 17 pixels for 2 cells", 17, 2, 128, true, false, true, false);
}

void TestReliefAndMixedPicture::a_picture_mixed_into_the_cells()
{
    QFETCH(int, pixels);
    QFETCH(int, cells);
    QFETCH(int, weight);
    QFETCH(bool, whole_row);
    QFETCH(bool, grid);
    QFETCH(bool, unknown);
    QFETCH(bool, heights);
    EditorState state = sloping_map();
    for (int x = 1; x <= 640; x += 3)
        state.terrain.cell(x, 1 + x % 7).code = 60;  // no element has code 60
    PatternTiles tiles;
    MapRenderer renderer(tiles, 8);
    // The part of the map's top-left corner in a view of 300 x 120, the map starting at (-5, -3).
    QImage plain(300, 120, QImage::Format_RGB32);
    QImage image = plain;
    const QPoint at(-5, -3);
    const int first = whole_row ? 0 : 37;
    const int last = whole_row ? image.width() - 1 : 250;
    StripesPicture picture(static_cast<unsigned>(weight), first, last, image.width());
    const bool drawn_as_tiles = pixels / cells >= 8;
    // The cells without the marks and the grid, the picture mixed in, the marks over it, the grid
    // over all; where cells are colours an unknown code's colour is the cell's, under the picture.
    MapRenderer::Overlays under{.heights = heights ? &state.elevation : nullptr,
                                .unknown_codes = unknown && !drawn_as_tiles};
    renderer.render_scaled(plain, at, state.terrain, pixels, cells, plain.rect(), under);
    MapRenderer::Overlays all{
        .heights = heights ? &state.elevation : nullptr, .unknown_codes = unknown, .grid = grid, .picture = &picture};
    renderer.render_scaled(image, at, state.terrain, pixels, cells, image.rect(), all);

    // Cell x begins at pixel (x - 1) * pixels / cells rounded up.
    const auto start = [&](int cell, int origin) { return origin + ((cell - 1) * pixels + cells - 1) / cells; };
    const auto cell_of = [&](int p, int origin) {
        int c = 1;
        while (start(c + 1, origin) <= p)
            ++c;
        return c;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb want = plain.pixel(x, y);
            if (x >= first && x <= last)
                want = mixed(want, StripesPicture::pixel(x, y), static_cast<unsigned>(weight));
            const int cx = cell_of(x, at.x()), cy = cell_of(y, at.y());
            const int width = start(cx + 1, at.x()) - start(cx, at.x());
            const int height = start(cy + 1, at.y()) - start(cy, at.y());
            const int offset_x = x - start(cx, at.x()), offset_y = y - start(cy, at.y());
            if (drawn_as_tiles && unknown && state.terrain.cell(cx, cy).code == 60) {
                const int frame = std::max(1, std::min(64, (pixels + cells - 1) / cells) / 16);
                if (offset_x < frame || offset_y < frame || offset_x >= width - frame || offset_y >= height - frame)
                    want = qRgb(255, 0, 255);
            }
            // The grid's column and row, the corner where they cross darkened by both.
            if (grid && offset_x == 0)
                want = darker(want);
            if (grid && offset_y == 0)
                want = darker(want);
            if (image.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16)
                                     .arg(want, 8, 16)));
        }
}

void TestReliefAndMixedPicture::a_large_picture_is_kept_reduced_by_squares()
{
    // 2,049 x 1,025 is over the 2,097,152 pixels kept; squares of 2 x 2 bring it to 1,025 x 513,
    // the last column and row of squares one pixel wide and high.
    const int width = 2049, height = 1025;
    QImage large(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            large.setPixel(x, y, qRgb((x * 7 + y) % 256, (x + y * 5) % 256, (x * y) % 256));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.png"));
    QVERIFY(large.save(file, "PNG"));
    QImage kept;
    NullProgressSink progress;
    const PictureRead read = read_reference_picture(file, kept, progress);
    QVERIFY2(read.end == ReadEnd::done, qPrintable(read.reason));
    QCOMPARE(kept.size(), QSize(1025, 513));
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            int sum[3] = {}, n = 0;
            for (int j = 2 * y; j < std::min(height, 2 * y + 2); ++j)
                for (int i = 2 * x; i < std::min(width, 2 * x + 2); ++i) {
                    const QRgb p = large.pixel(i, j);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    ++n;
                }
            // The mean, rounded, a half up.
            const QRgb want = qRgb((2 * sum[0] + n) / (2 * n), (2 * sum[1] + n) / (2 * n), (2 * sum[2] + n) / (2 * n));
            if (kept.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    // One within the bound is kept as it is.
    const QString small_file = dir.filePath(QStringLiteral("small.png"));
    QVERIFY(large.copy(0, 0, 2048, 1024).save(small_file, "PNG"));
    QVERIFY(read_reference_picture(small_file, kept, progress).end == ReadEnd::done);
    QCOMPARE(kept, large.copy(0, 0, 2048, 1024));
}

// 33,554,432 pixels, the most a picture may have, in one row or one column, in four grey quarters
// of 0, 80, 160 and 240 along it: kept as squares of 16 x 16 (of 16 x 1 or 1 x 16 here), 2,097,152
// pixels, each within one quarter; the heap afterwards holds the kept picture and no more.
void TestReliefAndMixedPicture::the_widest_and_tallest_pictures_kept_reduced_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("wide");
    QTest::newRow("PNG, 33,554,432 x 1") << "png" << true;
    QTest::newRow("PNG, 1 x 33,554,432") << "png" << false;
    QTest::newRow("BMP, 33,554,432 x 1") << "bmp" << true;
    QTest::newRow("BMP, 1 x 33,554,432") << "bmp" << false;
}

void TestReliefAndMixedPicture::the_widest_and_tallest_pictures_kept_reduced()
{
    QFETCH(QString, format);
    QFETCH(bool, wide);
    constexpr int length = 33554432;
    const auto quarter = [](qint64 at, qint64 along) { return static_cast<int>(80 * (4 * at / along)); };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.") + format);
    if (format == u"bmp") {
        QVERIFY(test::write_grey_bmp(file, wide ? length : 1, wide ? 1 : length, false,
                                     [&](int x, int y) { return quarter(wide ? x : y, length); }));
    } else {
        // Grey of 8 bits, each row its filter byte first.
        QByteArray raw(wide ? length + 1 : 2 * length, '\0');
        for (int i = 0; i < length; ++i)
            raw[wide ? 1 + i : 2 * i + 1] = static_cast<char>(quarter(i, length));
        QVERIFY(test::write_file(file, test::png_of_rows(test::PngFormat(wide ? length : 1, wide ? 1 : length), raw)));
    }
    const long long heap = test::heap_in_use();
    QImage kept;
    NullProgressSink progress;
    const PictureRead read = read_reference_picture(file, kept, progress);
    QVERIFY2(read.end == ReadEnd::done, qPrintable(read.reason));
    const int kept_length = length / 16;
    QCOMPARE(kept.size(), wide ? QSize(kept_length, 1) : QSize(1, kept_length));
    for (int i = 0; i < kept_length; ++i) {
        const int v = quarter(i, kept_length);
        if (kept.pixel(wide ? i : 0, wide ? 0 : i) != qRgb(v, v, v))
            QFAIL(qPrintable(QStringLiteral("kept pixel %1").arg(i)));
    }
    if (heap >= 0) {
        const long long more = test::heap_in_use() - heap - kept.sizeInBytes();
        QVERIFY2(std::abs(more) < (1 << 20), qPrintable(QStringLiteral("%1 bytes more").arg(more)));
    }
}

QTEST_MAIN(TestReliefAndMixedPicture)
#include "test_relief_and_mixed_picture.moc"
