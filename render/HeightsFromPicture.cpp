#include "render/HeightsFromPicture.h"

#include "model/TerrainMap.h"

#include <QDir>
#include <QRgba64>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarnel {

namespace {

constexpr int kCells = TerrainMap::width;
constexpr int kRows = TerrainMap::height;
// Rows converted to 16 bits a channel at a time, so that a large picture is not copied whole.
constexpr int kBandRows = 64;

struct Share {
    int source;
    std::int64_t weight;
};

// On an axis of source_size x cells units, source pixel s spans [s * cells, (s + 1) * cells) and
// cell c spans [c * source_size, (c + 1) * source_size): the overlaps are whole numbers and the
// shares of every cell add up to source_size, so that the mean comes out exact.
std::vector<std::vector<Share>> shares_of_cells(int source_size, int cells)
{
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(cells));
    for (int c = 0; c < cells; ++c) {
        const std::int64_t from = std::int64_t{c} * source_size;
        const std::int64_t to = from + source_size;
        for (auto s = static_cast<int>(from / cells); std::int64_t{s} * cells < to; ++s) {
            const std::int64_t overlap = std::min<std::int64_t>(to, std::int64_t{s + 1} * cells)
                                         - std::max<std::int64_t>(from, std::int64_t{s} * cells);
            if (overlap > 0)
                shares[static_cast<std::size_t>(c)].push_back({s, overlap});
        }
    }
    return shares;
}

// Luma of 16-bit channels, times 1000 so that it stays a whole number.
std::int64_t luma_1000(QRgba64 p)
{
    return 299 * std::int64_t{p.red()} + 587 * std::int64_t{p.green()} + 114 * std::int64_t{p.blue()};
}

}  // namespace

bool heights_from_image(const QImage& picture, ElevationMap& heights, ProgressSink& progress)
{
    const int width = picture.width();
    const int height = picture.height();
    progress.set_maximum(static_cast<float>(height));
    if (width < 1 || height < 1)
        return true;
    const std::vector<std::vector<Share>> across = shares_of_cells(width, kCells);
    const std::vector<std::vector<Share>> down = shares_of_cells(height, kRows);
    // For each picture row, the map rows it falls into and by how much.
    std::vector<std::vector<Share>> rows_of_line(static_cast<std::size_t>(height));
    for (int r = 0; r < kRows; ++r)
        for (const Share& s : down[static_cast<std::size_t>(r)])
            rows_of_line[static_cast<std::size_t>(s.source)].push_back({r, s.weight});

    std::vector<std::int64_t> sums(static_cast<std::size_t>(kCells) * kRows, 0);
    std::vector<std::int64_t> line_luma(static_cast<std::size_t>(width));
    std::vector<std::int64_t> line_cells(static_cast<std::size_t>(kCells));
    for (int top = 0; top < height; top += kBandRows) {
        // The heights are written only at the end, so that a stop here leaves them as they were.
        if (progress.cancelled())
            return false;
        const int count = std::min(kBandRows, height - top);
        const QImage band = picture.copy(0, top, width, count).convertToFormat(QImage::Format_RGBA64);
        for (int t = 0; t < count; ++t) {
            const auto* pixels = reinterpret_cast<const QRgba64*>(band.constScanLine(t));
            for (int s = 0; s < width; ++s)
                line_luma[static_cast<std::size_t>(s)] = luma_1000(pixels[s]);
            for (int c = 0; c < kCells; ++c) {
                std::int64_t sum = 0;
                for (const Share& s : across[static_cast<std::size_t>(c)])
                    sum += s.weight * line_luma[static_cast<std::size_t>(s.source)];
                line_cells[static_cast<std::size_t>(c)] = sum;
            }
            for (const Share& r : rows_of_line[static_cast<std::size_t>(top + t)]) {
                std::int64_t* row = &sums[static_cast<std::size_t>(r.source) * kCells];
                for (int c = 0; c < kCells; ++c)
                    row[c] += r.weight * line_cells[static_cast<std::size_t>(c)];
            }
        }
        progress.set_value(static_cast<float>(top + count));
    }

    // The mean luma, 0 to 65,535, brought to 0 to 255 and rounded half up, in whole numbers.
    const std::int64_t whole = std::int64_t{width} * height * 1000 * 65535;
    for (int y = 1; y <= kRows; ++y)
        for (int x = 1; x <= kCells; ++x) {
            const std::int64_t sum = sums[static_cast<std::size_t>(y - 1) * kCells + static_cast<std::size_t>(x - 1)];
            const auto value = static_cast<std::uint8_t>((2 * sum * 255 + whole) / (2 * whole));
            heights.first(x, y) = value;
            heights.second(x, y) = value;
        }
    return true;
}

namespace {

bool heights_from_read(const PictureRead& read, const QString& name, ElevationMap& heights, ProgressSink& progress,
                       MessageReporter& messages)
{
    if (read.image.isNull()) {
        messages.show_error(
            QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(name), read.reason));
        return false;
    }
    return heights_from_image(read.image, heights, progress);
}

}  // namespace

bool heights_from_picture(const QString& path, ElevationMap& heights, ProgressSink& progress, MessageReporter& messages)
{
    return heights_from_read(read_picture(path, height_picture_limits), path, heights, progress, messages);
}

bool heights_from_picture_data(const QByteArray& bytes, const QString& name, ElevationMap& heights,
                               ProgressSink& progress, MessageReporter& messages)
{
    return heights_from_read(read_picture_data(bytes, height_picture_limits), name, heights, progress, messages);
}

}  // namespace quarnel
