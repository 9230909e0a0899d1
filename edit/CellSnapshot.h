#pragma once

#include "edit/CellSet.h"
#include "edit/PackedValues.h"
#include "model/EditorState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quarnel {

// Which of a cell's height bytes a change writes: the first alone ("Apply element" of the
// rectangle panel), or both ("Apply height", a height file).
enum class HeightBytes : std::uint8_t { None, First, Both };

// What of its cells a step keeps: their words (code, picture and colour) and their height bytes.
struct CellParts {
    bool terrain = false;
    HeightBytes heights = HeightBytes::None;
};

// The values of a set of cells at one moment, packed, with the map reader's last match
// (found_element, found_direction), which only a read changes but which is a few bytes to keep.
class CellSnapshot {
public:
    CellSnapshot() = default;

    static CellSnapshot take(const EditorState& state, const CellSet& cells, CellParts parts);
    // The same when each part holds one value in every cell, as an apply or a fill leaves them:
    // found by reading the cells where the map holds them, and stopped at the first that differs,
    // so that asking costs little either way. nullopt when a part holds more than one value.
    static std::optional<CellSnapshot> take_uniform(const EditorState& state, const CellSet& cells, CellParts parts);
    // Values gathered elsewhere, in the order of the set's cells: a word a cell for the terrain,
    // a pair of height bytes a cell (the first in the low byte) for the heights.
    static CellSnapshot from_values(CellParts parts, std::span<const std::uint32_t> words,
                                    std::span<const std::uint16_t> height_pairs, std::int16_t found_element,
                                    std::int16_t found_direction);

    // The words of a set's cells alone, packed elsewhere (as a change noted them), with the
    // state's last match.
    static CellSnapshot of_words(PackedValues<std::uint32_t> words, const EditorState& state);

    // Gives the cells these values again.
    void put(EditorState& state, const CellSet& cells) const;

    // Whether both hold the same values, found_element and found_direction included.
    bool same_values(const CellSnapshot& other) const;
    // Whether each part is one value in every cell.
    bool uniform() const;

    CellParts parts() const { return parts_; }
    std::size_t memory() const { return words_.memory() + first_heights_.memory() + height_pairs_.memory(); }

private:
    static std::optional<CellSnapshot> read(const EditorState& state, const CellSet& cells, CellParts parts,
                                            bool uniform_only);

    CellParts parts_;
    PackedValues<std::uint32_t> words_;
    PackedValues<std::uint8_t> first_heights_;  // HeightBytes::First
    PackedValues<std::uint16_t> height_pairs_;  // HeightBytes::Both
    std::int16_t found_element_ = 0;
    std::int16_t found_direction_ = 0;
};

}  // namespace quarnel
