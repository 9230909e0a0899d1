#include "model/EditorState.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quarnel {

namespace {
constexpr std::uint8_t kSeaCode = 130;
}  // namespace

void EditorState::mark_map_empty(ProgressSink& progress)
{
    progress.set_maximum(205000.0f);
    terrain.mark_rows_empty();
    // The value is 1 after every row: the bar stays at its start.
    progress.set_values(1, 0, TerrainMap::height);
}

void EditorState::clear_elevation(ProgressSink& progress)
{
    progress.set_maximum(410000.0f);
    // Fresh zeroed bytes in place of the old: no byte is written, so none takes memory until a
    // height is set.
    elevation = ElevationMap();
    // One value per byte, 1 to 409,600, reported as one run: the bytes were zeroed at once.
    progress.set_values(1, 1, ElevationMap::byte_count);
}

void EditorState::fill_new_map(ProgressSink& progress)
{
    progress.set_maximum(205000.0f);
    const CellWord sea = new_map_sea();
    // Row by row: a fixed-length inner loop is what the compiler turns into wide stores, four
    // times faster here than one loop over the whole map.
    auto cells = terrain.cells();
    for (int y = 0; y < TerrainMap::height; ++y)
        for (TerrainCell& cell : cells.subspan(static_cast<std::size_t>(y) * TerrainMap::width, TerrainMap::width))
            sea.store(cell);
    // One value per cell, 1 to 204,800, reported as one run: nothing can look between the cells.
    progress.set_values(1, 1, TerrainMap::cell_count);
}

CellWord EditorState::new_map_sea() const
{
    // The sea the game expects.
    const CatalogueEntry& sea_entry = catalogue.entry(1, 68);
    return CellWord(sea_entry.colour_ref, kSeaCode, sea_entry.picture);
}

void EditorState::apply_element_to_rectangle(int x1, int y1, int x2, int y2, Direction direction, ElementId element)
{
    const CatalogueEntry& e = catalogue.entry(direction, element);
    // One row of the entry's words, copied into each row of the rectangle in one block.
    std::array<CellWord::Word, TerrainMap::width> words;
    words.fill(CellWord(e).value());
    const auto bytes = static_cast<std::size_t>(x2 - x1 + 1) * sizeof(TerrainCell);
    for (int y = y1; y <= y2; ++y)
        std::memcpy(static_cast<void*>(&terrain.cell(x1, y)), words.data(), bytes);
}

bool EditorState::set_first_height_bytes(int x1, int y1, int x2, int y2, std::uint8_t h)
{
    // Without a branch per byte, so that a whole map's row is one run of stores.
    unsigned differences = 0;
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* first = &elevation.first(x1, y);
        for (int i = 0; i <= 2 * (x2 - x1); i += 2) {
            differences |= static_cast<unsigned>(first[i] ^ h);
            first[i] = h;
        }
    }
    return differences != 0;
}

bool EditorState::map_is_empty() const { return terrain.cell(1, 1).picture == PictureRef::empty_mark(); }

bool EditorState::map_is_filled() const
{
    for (int y = 1; y <= TerrainMap::height; ++y)
        if (terrain.cell(1, y).picture == PictureRef::empty_mark())
            return false;
    return true;
}

}  // namespace quarnel
