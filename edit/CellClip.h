#pragma once

#include "edit/CellSelection.h"
#include "model/EditorState.h"

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarnel {

// Cells taken from the map, to be laid elsewhere: the rectangle round them, which of its cells
// are the clip's (a selection need not be a rectangle), and for each of those only its word
// (code, picture and colour) and both height bytes. Columns and rows count from 0 at the
// rectangle's top-left.
class CellClip {
public:
    CellClip() = default;
    // The selected cells as the map holds them now; an empty clip for no selection.
    static CellClip copy(const EditorState& state, const CellSelection& cells);

    bool empty() const { return words_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // How many cells are the clip's.
    std::size_t count() const { return words_.size(); }
    bool holds(int column, int row) const;
    // The place of a cell the clip holds among its values, counted row by row.
    std::size_t index_of(int column, int row) const;
    // Where row `row`'s values begin.
    std::size_t row_start(int row) const { return row_first_[static_cast<std::size_t>(row)]; }
    std::uint32_t word(std::size_t index) const { return words_[index]; }
    // The first height byte in the low byte, the second in the high one.
    std::uint16_t heights(std::size_t index) const { return heights_[index]; }

    // The clip turned by quarter turns, clockwise for positive ones (N to E), back for negative
    // ones: its cells move round, and each cell of an element takes the element's entry one
    // direction further round for each turn; a code of no element stays as it is.
    CellClip turned(int quarter_turns, const ElementCatalogue& catalogue) const;

    // The map cells it covers with its top-left cell at `corner`, held to the map.
    QRect placed(QPoint corner) const;

    // As bytes that another run of the editor reads back: the pictures and colours by name and
    // value rather than by this program's tables. from_bytes refuses anything it did not write.
    std::vector<std::uint8_t> to_bytes() const;
    static std::optional<CellClip> from_bytes(std::span<const std::uint8_t> bytes);

    // The heap it holds.
    std::size_t memory() const;

private:
    std::size_t row_words() const { return static_cast<std::size_t>((width_ + 63) / 64); }
    // Starts an empty clip of that size; cells are then added row by row, left to right.
    void start(int width, int height);
    void add(int column, int row, std::uint32_t word, std::uint16_t heights);
    void end_row(int row);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint64_t> mask_;       // a bit a cell of the rectangle, each row whole words
    std::vector<std::uint32_t> row_first_;  // height_ + 1 starts into the values
    std::vector<std::uint32_t> words_;
    std::vector<std::uint16_t> heights_;
};

}  // namespace quarnel
