#include "edit/FileContents.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

void FileContents::take_map(const TerrainMap& terrain)
{
    codes_.resize(TerrainMap::cell_count);
    std::transform(terrain.cells().begin(), terrain.cells().end(), codes_.begin(),
                   [](const TerrainCell& cell) { return cell.code; });
}

void FileContents::take_elevation(const ElevationMap& elevation)
{
    heights_.assign(elevation.bytes().begin(), elevation.bytes().end());
}

bool FileContents::map_matches(const TerrainMap& terrain) const
{
    if (codes_.empty())
        return false;
    const TerrainCell* cells = terrain.cells().data();
    const std::uint8_t* codes = codes_.data();
    // A row at a time, so that the inner loop has no exit and the compiler can widen it, while a
    // map that differs early stops early.
    for (int y = 0; y < TerrainMap::height; ++y) {
        unsigned differ = 0;
        for (int x = 0; x < TerrainMap::width; ++x)
            differ |= static_cast<unsigned>(cells[x].code ^ codes[x]);
        if (differ != 0)
            return false;
        cells += TerrainMap::width;
        codes += TerrainMap::width;
    }
    return true;
}

bool FileContents::elevation_matches(const ElevationMap& elevation) const
{
    return !heights_.empty() && std::memcmp(heights_.data(), elevation.bytes().data(), heights_.size()) == 0;
}

}  // namespace quarnel
