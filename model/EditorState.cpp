#include "model/EditorState.h"

#include <algorithm>

namespace quarnel {

namespace {
constexpr Colour kSeaColour = 0xC00000;
constexpr std::uint8_t kSeaCode = 130;
}  // namespace

void EditorState::mark_map_empty(ProgressSink& progress)
{
    progress.set_maximum(205000.0f);
    for (int y = 1; y <= TerrainMap::height; ++y)
        terrain.cell(1, y).picture = PictureRef::empty_mark();
    // The value is 1 after every row: the bar stays at its start.
    progress.set_values(1, 0, TerrainMap::height);
}

void EditorState::clear_elevation(ProgressSink& progress)
{
    progress.set_maximum(410000.0f);
    auto bytes = elevation.bytes();
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    for (int y = 0; y < ElevationMap::rows; ++y)
        progress.set_values(y * ElevationMap::row_bytes + 1, 1, ElevationMap::row_bytes);
}

void EditorState::fill_new_map(ProgressSink& progress)
{
    progress.set_maximum(205000.0f);
    // Element 68's picture facing N with its code facing S: the sea the game expects.
    const CellWord sea(kSeaColour, kSeaCode, catalogue.entry(1, 68).picture);
    auto cells = terrain.cells();
    for (int y = 0; y < TerrainMap::height; ++y) {
        for (TerrainCell& cell : cells.subspan(static_cast<std::size_t>(y) * TerrainMap::width, TerrainMap::width))
            sea.store(cell);
        progress.set_values(y * TerrainMap::width + 1, 1, TerrainMap::width);
    }
}

bool EditorState::map_is_empty() const
{
    return terrain.cell(1, 1).picture == PictureRef::empty_mark();
}

bool EditorState::map_is_filled() const
{
    for (int y = 1; y <= TerrainMap::height; ++y)
        if (terrain.cell(1, y).picture == PictureRef::empty_mark())
            return false;
    return true;
}

}  // namespace quarnel
