#pragma once

#include "edit/CellSet.h"
#include "edit/CellSnapshot.h"
#include "model/EditorState.h"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarnel {

// Collects the cells of one stroke (a drag of a brush, a flood fill) while it paints them, so
// that the stroke becomes one step however its cells lie: note each cell before the stroke
// changes it; a cell noted again keeps what it held first. EditHistory::push_stroke then makes
// the step from the noted values and what the cells hold at its end.
class StrokeRecorder {
public:
    StrokeRecorder(const EditorState& state, CellParts parts);

    // Before cell (x, y) changes. Points beyond the map are none of the stroke's cells.
    void note(int x, int y);
    // Before they change: the cells first + i (CellSet's numbering, on the map) for each bit i set
    // in `cells`, a run of at most 64 cells of one row.
    void note_run(std::uint32_t first, std::uint64_t cells);
    bool empty() const { return indices_.empty(); }
    CellParts parts() const { return parts_; }

    // The noted cells in map order, and their values as first noted.
    std::pair<CellSet, CellSnapshot> take_before() const;

private:
    void note_first(std::uint32_t index);

    const EditorState& state_;
    CellParts parts_;
    // A bit a cell, 64 to a word.
    std::vector<std::uint64_t> noted_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> words_;
    std::vector<std::uint16_t> height_pairs_;
    std::int16_t found_element_;
    std::int16_t found_direction_;
};

}  // namespace quarnel
