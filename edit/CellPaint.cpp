/*
 * Lays one fixed value on map cells: a cell word in the terrain, or one height in both of a cell's
 * height bytes. The flag given at construction picks which, and the comparison and the writes
 * branch on it, so a paint leaves the other map alone. Cell indices have to lie on the map.
 */
#include "edit/CellPaint.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quarnel {

std::optional<CellPaint> CellPaint::element(const ElementCatalogue& catalogue, ElementId element, Direction direction)
{
    // Elements and directions count from 1, so 0 is refused too, before the catalogue is read.
    if (element < 1 || element > ElementCatalogue::element_count || direction < 1
        || direction > ElementCatalogue::direction_count)
        return std::nullopt;
    return CellPaint(false, CellWord(catalogue.entry(direction, element)).value(), 0);
}

CellPaint CellPaint::height(int height)
{
    // Clamped before narrowing: 300 becomes 255, where the cast alone would give 44.
    return CellPaint(true, 0, static_cast<std::uint8_t>(std::clamp(height, 0, 255)));
}

bool CellPaint::differs(const EditorState& state, std::uint32_t index) const
{
    if (heights_) {
        const std::uint8_t* pair = state.elevation.bytes().data() + 2 * std::size_t{index};
        return pair[0] != height_ || pair[1] != height_;
    }
    return CellWord::of(state.terrain.cells()[index]) != word_;
}

void CellPaint::write(EditorState& state, std::uint32_t index) const
{
    if (heights_) {
        std::uint8_t* pair = state.elevation.bytes().data() + 2 * std::size_t{index};
        pair[0] = pair[1] = height_;
    } else {
        CellWord::store(word_, state.terrain.cells()[index]);
    }
}

void CellPaint::write(EditorState& state, std::span<const CellSet::Run> runs) const
{
    if (heights_) {
        std::uint8_t* bytes = state.elevation.bytes().data();
        // Doubling both ends covers both bytes of each cell: a run of 3 to 5 fills bytes 6 to 9.
        for (const CellSet::Run& run : runs)
            std::fill(bytes + 2 * std::size_t{run.begin}, bytes + 2 * std::size_t{run.end}, height_);
        return;
    }
    // A row's worth of the word, copied a block at a time.
    std::array<CellWord::Word, TerrainMap::width> words;
    words.fill(word_);
    TerrainCell* map = state.terrain.cells().data();
    for (const CellSet::Run& run : runs) {
        // A short run, as a replace over scattered cells leaves many, is cheaper stored a cell
        // at a time than through a call of memcpy.
        if (run.end - run.begin < 16) {
            for (std::uint32_t i = run.begin; i < run.end; ++i)
                CellWord::store(word_, map[i]);
            continue;
        }
        // The buffer holds 640 words, so a run of 1,500 cells goes in copies of 640, 640 and 220.
        for (std::uint32_t i = run.begin; i < run.end; i += TerrainMap::width) {
            const std::uint32_t n = std::min<std::uint32_t>(run.end - i, TerrainMap::width);
            std::memcpy(static_cast<void*>(map + i), words.data(), n * sizeof(CellWord::Word));
        }
    }
}

}  // namespace quarnel
