#pragma once

#include "model/ElementCatalogue.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>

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
//
// The cells are taken zeroed from the system (calloc), every one a TerrainCell{}, and the system
// hands out pages of a block this large untouched until they are written. Start-up's empty marks
// in column 1 would touch every page, a mark in each row; on a map not yet written they are kept
// as a note instead, which the cells read one by one show, and written into the cells at the
// first write or the first look at all the cells together. A map no one has worked on takes no
// memory. Reads may come from several threads at once; a write, as ever, from one at a time.
class TerrainMap {
public:
    static constexpr int width = 640;
    static constexpr int height = 320;
    static constexpr int cell_count = width * height;

    TerrainMap();
    TerrainMap(const TerrainMap& other);
    TerrainMap& operator=(const TerrainMap& other);
    TerrainMap(TerrainMap&& other) noexcept;
    TerrainMap& operator=(TerrainMap&& other) noexcept;
    ~TerrainMap();

    TerrainCell& cell(int x, int y) { return writable()[index(x, y)]; }
    const TerrainCell& cell(int x, int y) const
    {
        if (x == 1 && marks_noted_.load(std::memory_order_acquire)) [[unlikely]]
            return marked_;
        return cells_[index(x, y)];
    }

    // Row y's cells from column x on, side by side: a row read as a whole (the marks written
    // first while they are a note, which only single cells show).
    const TerrainCell* row_from(int x, int y) const
    {
        write_marks();
        return cells_ + index(x, y);
    }

    // Row by row from the top, as the map file lays them out.
    std::span<TerrainCell> cells() { return {writable(), cell_count}; }
    std::span<const TerrainCell> cells() const
    {
        write_marks();
        return {cells_, cell_count};
    }

    // The empty mark as the picture of column 1 in every row, the rest of each cell as it was.
    void mark_rows_empty();

private:
    // What column 1 holds while the marks are a note: a cell never written, with the mark.
    static constexpr TerrainCell marked_{.code = 0, .colour_ref = ColourRef(), .picture = PictureRef::empty_mark()};

    static std::size_t index(int x, int y)
    {
        return static_cast<std::size_t>(y - 1) * width + static_cast<std::size_t>(x - 1);
    }
    TerrainCell* writable()
    {
        if (marks_noted_.load(std::memory_order_relaxed)) [[unlikely]]
            write_marks();
        written_ = true;
        return cells_;
    }
    void write_marks() const;

    TerrainCell* cells_ = nullptr;
    mutable bool written_ = false;  // a cell may hold something other than TerrainCell{}
    mutable std::atomic<bool> marks_noted_{false};
    mutable std::mutex marking_;
};

}  // namespace quarnel
