#pragma once

#include "edit/CellSet.h"
#include "edit/RowBits.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel {

// Which cells of the map are selected: a bit a cell, a row's 640 cells in ten words, so that
// whole rows are combined, filled and outlined 64 cells at a time. It keeps nothing of what the
// cells hold. Its count and bounds are kept as it changes.
class CellSelection {
public:
    // How a new set of cells meets what is selected.
    enum class Combine { Replace, Add, Remove };

    CellSelection();

    bool empty() const { return count_ == 0; }
    std::size_t count() const { return count_; }
    // The smallest rectangle of map cells round the selected ones; empty for none.
    QRect bounds() const { return bounds_; }
    bool contains(int x, int y) const;
    bool contains_index(std::uint32_t index) const
    {
        return (rows_[index / TerrainMap::width][index % TerrainMap::width / 64] >> (index % 64) & 1) != 0;
    }
    // Row y (1 to 320) of the map.
    const RowBits& row(int y) const { return rows_[static_cast<std::size_t>(y - 1)]; }

    void clear();
    void select_all();
    // The cells of a rectangle (clipped to the map), or of a set, with what is selected.
    void combine(const QRect& cells, Combine how);
    void combine(const CellSet& cells, Combine how);

    // The selected cells in map order.
    CellSet cells() const;

    std::size_t memory() const { return heap_bytes(rows_.capacity() * sizeof(RowBits)); }
    friend bool operator==(const CellSelection& a, const CellSelection& b) { return a.rows_ == b.rows_; }

private:
    void start(Combine how);
    void count_again();

    std::vector<RowBits> rows_;
    std::size_t count_ = 0;
    QRect bounds_;
};

}  // namespace quarnel
