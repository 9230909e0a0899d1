#include "edit/StrokeRecorder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace quarnel {

StrokeRecorder::StrokeRecorder(const EditorState& state, CellParts parts)
    : state_(state), parts_(parts), noted_((TerrainMap::cell_count + 63) / 64, 0), found_element_(state.found_element),
      found_direction_(state.found_direction)
{}

void StrokeRecorder::note(int x, int y)
{
    if (x < 1 || x > TerrainMap::width || y < 1 || y > TerrainMap::height)
        return;
    const std::uint32_t i = CellSet::index_of(x, y);
    if ((noted_[i / 64] >> (i % 64) & 1) == 0)
        note_first(i);
}

void StrokeRecorder::note_run(std::uint32_t first, std::uint64_t cells)
{
    // The run's bits of the words it spans, then only the cells not noted before.
    const std::uint32_t word = first / 64;
    const std::uint32_t shift = first % 64;
    std::uint64_t noted = noted_[word] >> shift;
    if (shift != 0 && word + 1 < noted_.size())
        noted |= noted_[word + 1] << (64 - shift);
    for (std::uint64_t todo = cells & ~noted; todo != 0; todo &= todo - 1)
        note_first(first + static_cast<std::uint32_t>(std::countr_zero(todo)));
}

void StrokeRecorder::note_first(std::uint32_t i)
{
    noted_[i / 64] |= std::uint64_t{1} << (i % 64);
    indices_.push_back(i);
    if (parts_.terrain) {
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const void*>(&state_.terrain.cells()[i]), sizeof word);
        words_.push_back(word);
    }
    if (parts_.heights != HeightBytes::None) {
        const std::uint8_t* pair = state_.elevation.bytes().data() + 2 * std::size_t{i};
        height_pairs_.push_back(static_cast<std::uint16_t>(pair[0] | pair[1] << 8));
    }
}

std::pair<CellSet, CellSnapshot> StrokeRecorder::take_before() const
{
    // The cells in map order, each with its own values. A stroke that noted them in that order
    // already (a fill, a rectangle) is not sorted again: a whole map would take most of its time.
    std::vector<std::uint32_t> order(indices_.size());
    std::iota(order.begin(), order.end(), 0u);
    if (!std::is_sorted(indices_.begin(), indices_.end())) {
        // By column, then by row, each a counting pass that keeps the order of the one before:
        // a brush stroke notes thousands of cells, which a sort would take a third of its time
        // over.
        const auto by = [&](std::size_t buckets, auto key) {
            std::vector<std::uint32_t> starts(buckets + 1, 0);
            for (const std::uint32_t k : order)
                ++starts[key(indices_[k]) + 1];
            for (std::size_t b = 1; b <= buckets; ++b)
                starts[b] += starts[b - 1];
            std::vector<std::uint32_t> sorted(order.size());
            for (const std::uint32_t k : order)
                sorted[starts[key(indices_[k])]++] = k;
            order = std::move(sorted);
        };
        constexpr auto width = static_cast<std::uint32_t>(TerrainMap::width);
        by(TerrainMap::width, [](std::uint32_t i) { return i % width; });
        by(TerrainMap::height, [](std::uint32_t i) { return i / width; });
    }
    std::vector<std::uint32_t> indices(order.size());
    std::vector<std::uint32_t> words(parts_.terrain ? order.size() : 0);
    std::vector<std::uint16_t> pairs(parts_.heights != HeightBytes::None ? order.size() : 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        indices[k] = indices_[order[k]];
        if (!words.empty())
            words[k] = words_[order[k]];
        if (!pairs.empty())
            pairs[k] = height_pairs_[order[k]];
    }
    return {CellSet::from_sorted_indices(indices),
            CellSnapshot::from_values(parts_, words, pairs, found_element_, found_direction_)};
}

}  // namespace quarnel
