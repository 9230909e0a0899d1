/*
 * Gathers the old values of a stroke's cells as they are painted, then hands them over in map
 * order. note appends to parallel lists, where entry k of each kept part belongs to the k-th cell
 * noted; take_before sorts a permutation of those entries, so the lists stay as they were.
 */
#include "edit/StrokeRecorder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace quarnel {

StrokeRecorder::StrokeRecorder(const EditorState& state, CellParts parts)
    : state_(state), parts_(parts), noted_(TerrainMap::cell_count, false), found_element_(state.found_element),
      found_direction_(state.found_direction)
{}

void StrokeRecorder::note(int x, int y)
{
    if (x < 1 || x > TerrainMap::width || y < 1 || y > TerrainMap::height)
        return;
    const std::uint32_t i = CellSet::index_of(x, y);
    // A second visit would record a value the stroke itself had painted.
    if (noted_[i])
        return;
    noted_[i] = true;
    indices_.push_back(i);
    if (parts_.terrain) {
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const void*>(&state_.terrain.cell(x, y)), sizeof word);
        words_.push_back(word);
    }
    // First byte low, second high: 0x12 and 0x34 give 0x3412, the layout from_values expects.
    if (parts_.heights != HeightBytes::None)
        height_pairs_.push_back(
            static_cast<std::uint16_t>(state_.elevation.first(x, y) | state_.elevation.second(x, y) << 8));
}

std::pair<CellSet, CellSnapshot> StrokeRecorder::take_before() const
{
    // The cells in map order, each with its own values. A stroke that noted them in that order
    // already (a fill, a rectangle) is not sorted again: a whole map would take most of its time.
    std::vector<std::uint32_t> order(indices_.size());
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions, not indices, so that values can follow their cells: indices 7, 3, 5 give
    // order 1, 2, 0.
    if (!std::is_sorted(indices_.begin(), indices_.end()))
        std::sort(order.begin(), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return indices_[a] < indices_[b]; });
    std::vector<std::uint32_t> indices(order.size());
    std::vector<std::uint32_t> words(parts_.terrain ? order.size() : 0);
    std::vector<std::uint16_t> pairs(parts_.heights != HeightBytes::None ? order.size() : 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        indices[k] = indices_[order[k]];
        // Empty when the step keeps no terrain; words_ then has no entries to read.
        if (!words.empty())
            words[k] = words_[order[k]];
        if (!pairs.empty())
            pairs[k] = height_pairs_[order[k]];
    }
    return {CellSet::from_sorted_indices(indices),
            CellSnapshot::from_values(parts_, words, pairs, found_element_, found_direction_)};
}

}  // namespace quarnel
