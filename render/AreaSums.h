#pragma once

#include "model/TerrainMap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel {

// The sums of each cell's share of a picture's values (`Channels` of them a pixel: a luma, or red,
// green and blue), the picture stretched over the 640 x 320 cells, taken row by row as it is
// decoded.
//
// On the axis across, of width x kCells units, picture column s spans [s kCells, (s + 1) kCells)
// and cell c spans [c width, (c + 1) width); down, of height x kRows units, picture row t spans
// [t kRows, (t + 1) kRows) and map row r spans [r height, (r + 1) height). A pixel counts in a
// cell by the area they share, in whole units, and the shares of each cell add up to width x
// height (area()), so that a mean comes out exact.
//
// A row that lies within one map row (a picture at least as tall as the map) is added to a sum per
// column, spread over the cells once when that map row is left; any other row is spread over the
// cells at once and added to each map row it reaches by its share. Either way the cost is that of
// the pixels and a few passes over a map row, and the memory a row of sums: no table per pixel.
template <int Channels> class AreaSums {
public:
    static constexpr int kCells = TerrainMap::width;
    static constexpr int kRows = TerrainMap::height;

    void begin(int width, int height)
    {
        width_ = width;
        height_ = height;
        sums_.assign(std::size_t{kCells} * kRows * Channels, 0);
        columns_.assign(height >= kRows ? static_cast<std::size_t>(width) * Channels : 0, 0);
        cells_.assign(std::size_t{kCells} * Channels, 0);
        pending_ = -1;
    }

    // `count` pixels of each of `rows` rows from row `top` and column `left` on, as LumaSink and
    // ColourSink hand them on; value(k, c) is channel c of the block's pixel k.
    template <typename Value> void take(int top, int rows, int left, int count, const Value& value)
    {
        for (int i = 0; i < rows; ++i) {
            const int y = top + i;
            const std::size_t line = static_cast<std::size_t>(i) * static_cast<std::size_t>(count);
            const auto of_line = [&value, line](std::size_t s, int c) { return value(line + s, c); };
            const int first_row = static_cast<int>(std::int64_t{y} * kRows / height_);
            const int last_row = static_cast<int>((std::int64_t{y + 1} * kRows - 1) / height_);
            if (first_row == last_row) {
                if (pending_ != first_row) {
                    flush();
                    pending_ = first_row;
                }
                std::int64_t* columns = columns_.data() + static_cast<std::size_t>(left) * Channels;
                for (std::size_t s = 0; s < static_cast<std::size_t>(count); ++s)
                    for (int c = 0; c < Channels; ++c)
                        columns[s * Channels + static_cast<std::size_t>(c)] += of_line(s, c);
                continue;
            }
            if (left == 0) {
                flush();
                std::fill(cells_.begin(), cells_.end(), 0);
            }
            spread(of_line, left, count);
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

    // Once every row is taken.
    void finish() { flush(); }

    // What every cell's shares add up to.
    std::int64_t area() const { return std::int64_t{width_} * height_; }
    // Channel c of cell `index` (CellSet's numbering, row by row from (1, 1)).
    std::int64_t sum(std::size_t index, int c) const { return sums_[index * Channels + static_cast<std::size_t>(c)]; }

private:
    // Values of picture columns `left` on into cells_, each by the share of it each cell has.
    template <typename Value> void spread(const Value& value, int left, int count)
    {
        const std::int64_t cell_width = width_;
        std::int64_t at = std::int64_t{left} * kCells;
        auto cell = static_cast<std::size_t>(at / cell_width);
        std::int64_t cell_end = static_cast<std::int64_t>(cell + 1) * cell_width;
        for (std::size_t s = 0; s < static_cast<std::size_t>(count); ++s) {
            std::int64_t values[Channels];
            for (int c = 0; c < Channels; ++c)
                values[c] = static_cast<std::int64_t>(value(s, c));
            const std::int64_t end = at + kCells;
            while (at < end) {
                const std::int64_t upto = std::min(end, cell_end);
                for (int c = 0; c < Channels; ++c)
                    cells_[cell * Channels + static_cast<std::size_t>(c)] += (upto - at) * values[c];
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
        std::int64_t* sums = &sums_[static_cast<std::size_t>(row) * kCells * Channels];
        for (std::size_t i = 0; i < std::size_t{kCells} * Channels; ++i)
            sums[i] += share * cells_[i];
    }

    // The rows summed per column for one map row, each of them wholly within it (a share of kRows).
    void flush()
    {
        if (pending_ < 0)
            return;
        std::fill(cells_.begin(), cells_.end(), 0);
        spread([this](std::size_t s, int c) { return columns_[s * Channels + static_cast<std::size_t>(c)]; }, 0,
               width_);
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

}  // namespace quarnel
