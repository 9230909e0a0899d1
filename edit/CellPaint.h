#pragma once

#include "edit/CellSet.h"
#include "edit/CellSnapshot.h"
#include "model/EditorState.h"

#include <cstdint>
#include <optional>

namespace quarnel {

// What a tool lays on each cell it paints: the cell word of an element facing a direction, which
// writes the terrain alone, or one height for both height bytes, which writes the heights alone.
// One value for every cell; a tool that lays a pattern, or works from what the cells hold (a
// stamp, raising or smoothing the heights), is a paint of another kind beside these.
class CellPaint {
public:
    // None for an element or a direction beyond the catalogue.
    static std::optional<CellPaint> element(const ElementCatalogue& catalogue, ElementId element, Direction direction);
    // Held to 0..255.
    static CellPaint height(int height);
    // The terrain of one cell word, as a cell holds it (New map's sea, which is no entry).
    static CellPaint terrain(CellWord word) { return CellPaint(false, word.value(), 0); }

    CellParts parts() const { return heights_ ? CellParts{.heights = HeightBytes::Both} : CellParts{.terrain = true}; }

    // Whether cell `index` (CellSet's numbering) holds something else than the paint.
    bool differs(const EditorState& state, std::uint32_t index) const;
    void write(EditorState& state, std::uint32_t index) const;
    // Every cell of the set, a run at a time.
    void write(EditorState& state, const CellSet& cells) const { write(state, cells.runs()); }
    void write(EditorState& state, std::span<const CellSet::Run> runs) const;
    // The cell word it lays, none for a paint of heights.
    std::optional<std::uint32_t> terrain_word() const
    {
        return heights_ ? std::nullopt : std::optional<std::uint32_t>(word_);
    }

private:
    CellPaint(bool heights, std::uint32_t word, std::uint8_t height) : heights_(heights), word_(word), height_(height)
    {}

    bool heights_;
    std::uint32_t word_;
    std::uint8_t height_;
};

}  // namespace quarnel
