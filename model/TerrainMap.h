#pragma once

#include "model/ElementCatalogue.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace quarnel {

struct TerrainCell {
    Colour colour = 0;
    std::uint8_t code = 0;
    PictureRef picture;  // reads as its text through picture.text()
};
static_assert(sizeof(TerrainCell) == sizeof(std::uint64_t), "the whole map has to stay small");

// A cell's three values as one machine word. The whole-map operations are bound by stores, and a
// cell written field by field costs three of them; written as a word it costs one.
class CellWord {
public:
    static constexpr int code_shift = 8 * static_cast<int>(offsetof(TerrainCell, code));

    CellWord(Colour colour, std::uint8_t code, PictureRef picture)
        : word_(std::uint64_t{static_cast<std::uint32_t>(colour)} << shift(offsetof(TerrainCell, colour))
              | std::uint64_t{code} << code_shift
              | std::uint64_t{picture.index()} << shift(offsetof(TerrainCell, picture)))
    {
    }
    std::uint64_t value() const { return word_; }

    void store(TerrainCell& into) const { store(word_, into); }
    static void store(std::uint64_t word, TerrainCell& into)
    {
        std::memcpy(static_cast<void*>(&into), &word, sizeof word);
    }

private:
    static_assert(std::endian::native == std::endian::little, "cells are composed as little-endian words");
    static constexpr int shift(std::size_t offset) { return 8 * static_cast<int>(offset); }
    std::uint64_t word_;
};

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
