#pragma once

#include "edit/HeapBytes.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quarnel {

// The cells one step touched, as runs of neighbouring cells in the map's row-by-row order: a
// rectangle is one run a row (one run in all when it spans whole rows), a brush stroke one run
// for each stretch of cells it painted.
class CellSet {
public:
    // Cell indices 0 (cell (1, 1)) to 204,799 (cell (640, 320)); the end is not in the run.
    struct Run {
        std::uint32_t begin;
        std::uint32_t end;
    };

    // Columns x1..x2 of rows y1..y2, given as a rectangle of map cells (x 1..640, y 1..320).
    static CellSet rectangle(const QRect& cells);
    // The cells of these indices, which are sorted and hold no repeats.
    static CellSet from_sorted_indices(std::span<const std::uint32_t> indices);
    // The cells of these runs, which are in map order and do not overlap; runs that touch become
    // one.
    static CellSet from_runs(std::span<const Run> runs);
    // The same, keeping the vector's block for the runs rather than a copy of them.
    static CellSet adopt_runs(std::vector<Run>&& runs);

    static std::uint32_t index_of(int x, int y);

    std::span<const Run> runs() const { return runs_; }
    // How many cells.
    std::size_t size() const { return size_; }
    // The smallest rectangle of map cells that holds them all; empty for no cells.
    QRect bounds() const { return bounds_; }
    std::size_t memory() const { return heap_bytes(runs_.capacity() * sizeof(Run)); }

private:
    void find_bounds();

    std::vector<Run> runs_;
    std::size_t size_ = 0;
    QRect bounds_;
};

}  // namespace quarnel
