/*
 * Marks the catalogue index of each cell's picture, fetches every marked picture once, and later
 * finds a name's index in the same catalogue list, so that an image and its name share one index.
 */
#include "render/TileSnapshot.h"

namespace quarnel {

TileSnapshot::TileSnapshot(TileSource& from, const TerrainMap& map)
{
    std::array<bool, ElementCatalogue::picture_name_count + 2> named{};
    for (const TerrainCell& cell : map.cells())
        named[cell.picture.index()] = true;
    const auto& texts = ElementCatalogue::picture_texts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (named[i])
            tiles_[i] = from.tile(texts[i]);
}

QImage TileSnapshot::tile(std::string_view picture)
{
    const auto& texts = ElementCatalogue::picture_texts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == picture)
            return tiles_[i];
    return {};
}

}  // namespace quarnel
