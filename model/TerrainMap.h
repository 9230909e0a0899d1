#pragma once

#include "model/ElementCatalogue.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace quarnel {

// A tile of the map: its terrain code, overview colour and picture name. The colour and the name
// are held as small references to the catalogue's, so that a cell is one 32-bit word.
struct TerrainCell {
    std::uint8_t code = 0;
    ColourRef colour_ref;
    PictureRef picture;  // reads as its text through picture.text()

    Colour colour() const { return colour_ref.value(); }
};
static_assert(sizeof(TerrainCell) == sizeof(std::uint32_t), "the whole map has to stay small");

// A cell's three values as one machine word. The whole-map operations are bound by stores, and a
// cell written field by field costs three of them; written as a word it costs one.
class CellWord {
public:
    static constexpr int code_shift = 8 * static_cast<int>(offsetof(TerrainCell, code));

    using Word = std::uint32_t;

    CellWord(ColourRef colour, std::uint8_t code, PictureRef picture)
        : word_(static_cast<Word>(Word{colour.index()} << shift(offsetof(TerrainCell, colour_ref))
                                  | Word{code} << code_shift
                                  | Word{picture.index()} << shift(offsetof(TerrainCell, picture))))
    {}
    // The word of a cell that takes the entry's values.
    explicit CellWord(const CatalogueEntry& entry) : CellWord(entry.colour_ref, entry.code, entry.picture) {}
    Word value() const { return word_; }

    void store(TerrainCell& into) const { store(word_, into); }
    static void store(Word word, TerrainCell& into) { std::memcpy(static_cast<void*>(&into), &word, sizeof word); }
    // The word a cell holds.
    static Word of(const TerrainCell& cell)
    {
        Word word = 0;
        std::memcpy(&word, static_cast<const void*>(&cell), sizeof word);
        return word;
    }

private:
    static_assert(std::endian::native == std::endian::little, "cells are composed as little-endian words");
    static constexpr int shift(std::size_t offset) { return 8 * static_cast<int>(offset); }
    Word word_;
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
