#include "render/HeightsFromPicture.h"

#include "model/TerrainMap.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarnel {

namespace {

constexpr int kCells = TerrainMap::width;
constexpr int kRows = TerrainMap::height;

// The sums of each cell's share of the picture's luma, taken row by row as the picture is decoded.
//
// On the axis across, of width x kCells units, picture column s spans [s kCells, (s + 1) kCells)
// and cell c spans [c width, (c + 1) width); down, of height x kRows units, picture row t spans
// [t kRows, (t + 1) kRows) and map row r spans [r height, (r + 1) height). A pixel counts in a
// cell by the area they share, in whole units, and the shares of each cell add up to width x
// height, so that the mean comes out exact.
//
// A row that lies within one map row (a picture at least as tall as the map) is added to a sum per
// column, spread over the cells once when that map row is left; any other row is spread over the
// cells at once and added to each map row it reaches by its share. Either way the cost is that of
// the pixels and a few passes over a map row, and the memory a row of sums: no table per pixel.
class HeightSums final : public LumaSink {
public:
    void begin(int width, int height) override
    {
        width_ = width;
        height_ = height;
        sums_.assign(static_cast<std::size_t>(kCells) * kRows, 0);
        columns_.assign(height >= kRows ? static_cast<std::size_t>(width) : 0, 0);
        cells_.assign(kCells, 0);
        pending_ = -1;
    }

    void take(int top, int rows, int left, int count, const std::uint32_t* luma) override
    {
        for (int i = 0; i < rows; ++i) {
            const int y = top + i;
            const std::uint32_t* line = luma + static_cast<std::ptrdiff_t>(i) * count;
            const int first_row = static_cast<int>(std::int64_t{y} * kRows / height_);
            const int last_row = static_cast<int>((std::int64_t{y + 1} * kRows - 1) / height_);
            if (first_row == last_row) {
                if (pending_ != first_row) {
                    flush();
                    pending_ = first_row;
                }
                for (int s = 0; s < count; ++s)
                    columns_[static_cast<std::size_t>(left + s)] += line[s];
                continue;
            }
            if (left == 0) {
                flush();
                std::fill(cells_.begin(), cells_.end(), 0);
            }
            spread(line, left, count);
            if (left + count < width_)
                continue;
            // The row is whole: into every map row it reaches, by the share it has of it.
            for (int r = first_row; r <= last_row; ++r) {
                const std::int64_t share
                    = std::min<std::int64_t>(std::int64_t{y + 1} * kRows, std::int64_t{r + 1} * height_)
                      - std::max<std::int64_t>(std::int64_t{y} * kRows, std::int64_t{r} * height_);
                add_cells(r, share);
            }
        }
    }

    // The mean luma, 0 to 65,535,000, brought to 0 to 255 and rounded half up, in whole numbers,
    // into both bytes of every cell.
    void write(ElevationMap& heights)
    {
        flush();
        const std::int64_t whole = std::int64_t{width_} * height_ * 65'535'000;
        for (int y = 1; y <= kRows; ++y)
            for (int x = 1; x <= kCells; ++x) {
                const std::int64_t sum
                    = sums_[static_cast<std::size_t>(y - 1) * kCells + static_cast<std::size_t>(x - 1)];
                const auto value = static_cast<std::uint8_t>((2 * sum * 255 + whole) / (2 * whole));
                heights.first(x, y) = value;
                heights.second(x, y) = value;
            }
    }

private:
    // Values of picture columns `left` on into cells_, each by the share of it each cell has.
    template <typename Value> void spread(const Value* values, int left, int count)
    {
        const std::int64_t cell_width = width_;
        std::int64_t at = std::int64_t{left} * kCells;
        int cell = static_cast<int>(at / cell_width);
        std::int64_t cell_end = (cell + 1) * cell_width;
        for (int s = 0; s < count; ++s) {
            const std::int64_t value = static_cast<std::int64_t>(values[s]);
            const std::int64_t end = at + kCells;
            while (at < end) {
                const std::int64_t upto = std::min(end, cell_end);
                cells_[static_cast<std::size_t>(cell)] += (upto - at) * value;
                at = upto;
                if (at == cell_end) {
                    ++cell;
                    cell_end += cell_width;
                }
            }
        }
    }

    void add_cells(int row, std::int64_t share)
    {
        std::int64_t* sums = &sums_[static_cast<std::size_t>(row) * kCells];
        for (int c = 0; c < kCells; ++c)
            sums[c] += share * cells_[static_cast<std::size_t>(c)];
    }

    // The rows summed per column for one map row, each of them wholly within it (a share of kRows).
    void flush()
    {
        if (pending_ < 0)
            return;
        std::fill(cells_.begin(), cells_.end(), 0);
        spread(columns_.data(), 0, width_);
        add_cells(pending_, kRows);
        std::fill(columns_.begin(), columns_.end(), 0);
        pending_ = -1;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::int64_t> sums_;
    std::vector<std::int64_t> columns_;
    std::vector<std::int64_t> cells_;
    int pending_ = -1;  // the map row columns_ holds rows of
};

}  // namespace

bool heights_from_image(const QImage& picture, ElevationMap& heights, ProgressSink& progress)
{
    progress.set_maximum(static_cast<float>(picture.height()));
    if (picture.width() < 1 || picture.height() < 1)
        return true;
    HeightSums sums;
    if (luma_of_image(picture, sums, progress).end != ReadEnd::done)
        return false;
    sums.write(heights);
    return true;
}

namespace {

// The heights once the read has ended; a refusal is told with the picture's name.
bool heights_from_read(const PictureRead& read, const QString& name, HeightSums& sums, ElevationMap& heights,
                       MessageReporter& messages)
{
    if (read.end == ReadEnd::refused)
        messages.show_error(
            QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(name), read.reason));
    if (read.end != ReadEnd::done)
        return false;
    sums.write(heights);
    return true;
}

}  // namespace

bool heights_from_picture(const QString& path, ElevationMap& heights, ProgressSink& progress, MessageReporter& messages)
{
    HeightSums sums;
    const PictureRead read = read_picture_luma(path, height_picture_limits, sums, progress);
    return heights_from_read(read, path, sums, heights, messages);
}

bool heights_from_picture_data(const QByteArray& bytes, const QString& name, ElevationMap& heights,
                               ProgressSink& progress, MessageReporter& messages)
{
    HeightSums sums;
    const PictureRead read = read_picture_luma_data(bytes, height_picture_limits, sums, progress);
    return heights_from_read(read, name, sums, heights, messages);
}

}  // namespace quarnel
