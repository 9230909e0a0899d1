#pragma once

#include "model/ElementCatalogue.h"

#include <cstddef>
#include <span>
#include <vector>

namespace quarnel {

struct TerrainCell {
    Colour colour = 0;
    std::uint8_t code = 0;
    PictureRef picture;  // reads as its text through picture.text()
};
static_assert(sizeof(TerrainCell) <= 8, "the whole map has to stay small");

// 320 rows of 640 cells; cell (x, y) is column x (1 west .. 640 east) of row y (1 top .. 320 bottom).
class TerrainMap {
public:
    static constexpr int width = 640;
    static constexpr int height = 320;
    static constexpr int cell_count = width * height;

    TerrainMap() : cells_(cell_count) {}

    TerrainCell& cell(int x, int y) { return cells_[index(x, y)]; }
    const TerrainCell& cell(int x, int y) const { return cells_[index(x, y)]; }

    // Row by row from the top, as the map file lays them out.
    std::span<TerrainCell> cells() { return cells_; }
    std::span<const TerrainCell> cells() const { return cells_; }

private:
    static std::size_t index(int x, int y)
    {
        return static_cast<std::size_t>(y - 1) * width + static_cast<std::size_t>(x - 1);
    }
    std::vector<TerrainCell> cells_;
};

}  // namespace quarnel
