/*
 * Makes terrain from a picture by way of one colour a cell. The picture reader hands its pixels in
 * blocks to a ColourSums, and only a read that ended as done has its sums turned into the picture
 * of cells. nearest_rows then gives each cell the index of a legend row, and terrain_of_rows turns
 * the indices into cell words. As only indices pass between those two, both must be given the same
 * legend.
 */
#include "render/TerrainFromPicture.h"

#include "render/AreaSums.h"

#include <QDir>

#include <limits>

namespace quarnel {

namespace {

// Red, green and blue summed over each cell's part of the picture.
class ColourSums final : public ColourSink {
public:
    void begin(const PictureShape& shape) override { sums_.begin(shape.width, shape.height); }

    void take(int top, int rows, int left, int count, const QRgba64* colours) override
    {
        // The block holds its pixels one after another, and k picks one of them. The channel
        // numbers 0, 1 and 2 for red, green and blue are the ones write() asks for again.
        sums_.take(top, rows, left, count, [colours](std::size_t k, int c) {
            const QRgba64 p = colours[k];
            return c == 0 ? p.red() : c == 1 ? p.green() : p.blue();
        });
    }

    // Each cell's mean channels, of 16 bits, brought to 8 and rounded half up; false when out of
    // memory.
    bool write(QImage& cells)
    {
        sums_.finish();
        // Made aside and moved into `cells` as the last step, so that a lack of memory leaves the
        // caller's picture as it was.
        QImage picture(TerrainMap::width, TerrainMap::height, QImage::Format_RGB32);
        if (picture.isNull())
            return false;
        // A 16-bit channel is 257 times its 8-bit value (65535 = 257 * 255), so one division by
        // 257 and the area gives the mean in 8 bits. Doubling both sides and adding `whole` rounds
        // a half up in integers: with an area of 1, a sum of 128 gives 513 / 514 = 0 and 129 gives
        // 515 / 514 = 1.
        const std::int64_t whole = 257 * sums_.area();
        const auto mean
            = [&](std::size_t i, int c) { return static_cast<int>((2 * sums_.sum(i, c) + whole) / (2 * whole)); };
        for (int y = 0; y < TerrainMap::height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < TerrainMap::width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * TerrainMap::width + static_cast<std::size_t>(x);
                line[x] = qRgb(mean(i, 0), mean(i, 1), mean(i, 2));
            }
        }
        cells = std::move(picture);
        return true;
    }

private:
    AreaSums<3> sums_;
};

// The common end of both ways in, from a path and from bytes, so that their messages are alike.
bool colours_from_read(const PictureRead& read, const QString& name, ColourSums& sums, QImage& cells,
                       MessageReporter& messages)
{
    const auto cannot = [&](const QString& reason) {
        messages.show_error(
            QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(name), reason));
    };
    if (read.end == ReadEnd::refused)
        cannot(read.reason);
    // A refusal has been reported by now; any other end short of done returns false without a
    // message.
    if (read.end != ReadEnd::done)
        return false;
    if (!sums.write(cells)) {
        cannot(QStringLiteral("out of memory"));
        return false;
    }
    return true;
}

// Alpha is left out. The largest result is 3 * 255 * 255 = 195,075, well within an int.
int squared_distance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

}  // namespace

bool cell_colours_from_picture(const QString& path, QImage& cells, ProgressSink& progress, MessageReporter& messages)
{
    ColourSums sums;
    const PictureRead read = read_picture_colours(path, map_picture_limits, sums, progress);
    return colours_from_read(read, path, sums, cells, messages);
}

bool cell_colours_from_picture_data(const QByteArray& bytes, const QString& name, QImage& cells, ProgressSink& progress,
                                    MessageReporter& messages)
{
    ColourSums sums;
    const PictureRead read = read_picture_colours_data(bytes, map_picture_limits, sums, progress);
    return colours_from_read(read, name, sums, cells, messages);
}

// `cells` must be 640 x 320 with 32-bit pixels, as its lines are read without a look at size or
// format.
std::vector<std::uint16_t> nearest_rows(const QImage& cells, const TerrainLegend& legend)
{
    // A row of a colour an earlier row has never wins: only the first of each colour is tried.
    std::vector<std::uint16_t> tried;
    for (std::size_t i = 0; i < legend.rows.size(); ++i) {
        bool seen = false;
        for (const std::uint16_t t : tried)
            seen = seen || legend.rows[t].colour == legend.rows[i].colour;
        // Indices are kept in 16 bits, which holds for a legend of up to 65,536 rows.
        if (!seen)
            tried.push_back(static_cast<std::uint16_t>(i));
    }
    std::vector<std::uint16_t> rows(TerrainMap::cell_count);
    // Neighbouring cells are mostly of one colour: the last answer is kept for the next.
    QRgb last_colour = 0;
    std::uint16_t last_row = 0;
    bool have_last = false;
    for (int y = 0; y < TerrainMap::height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(cells.constScanLine(y));
        for (int x = 0; x < TerrainMap::width; ++x) {
            // The fourth byte of a pixel is set to 255, so that it cannot make two equal colours
            // look different from the last one.
            const QRgb colour = line[x] | 0xFF000000u;
            if (!have_last || colour != last_colour) {
                int best = std::numeric_limits<int>::max();
                // Strictly less, so that the earlier row keeps a tie: #101010 lies 3 * 16 * 16 =
                // 768 from both #000000 and #202020, and the one listed first stays.
                for (const std::uint16_t t : tried)
                    if (const int d = squared_distance(colour, legend.rows[t].colour); d < best) {
                        best = d;
                        last_row = t;
                    }
                last_colour = colour;
                have_last = true;
            }
            rows[static_cast<std::size_t>(y) * TerrainMap::width + static_cast<std::size_t>(x)] = last_row;
        }
    }
    return rows;
}

TerrainMap terrain_of_rows(const std::vector<std::uint16_t>& rows, const TerrainLegend& legend,
                           const ElementCatalogue& catalogue)
{
    // One word for each legend row, in the legend's order, so that the catalogue is asked once a
    // row and not once a cell.
    std::vector<CellWord::Word> words;
    words.reserve(legend.rows.size());
    for (const LegendRow& row : legend.rows)
        words.push_back(CellWord(catalogue.entry(row.direction, row.element)).value());
    TerrainMap terrain;
    std::span<TerrainCell> cells = terrain.cells();
    // `rows` needs an entry for each cell, in the order of terrain.cells(), and each entry must be
    // an index into the legend's rows.
    for (std::size_t i = 0; i < cells.size(); ++i)
        CellWord::store(words[rows[i]], cells[i]);
    return terrain;
}

}  // namespace quarnel
