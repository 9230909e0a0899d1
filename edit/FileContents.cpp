/*
 * Copies the map's codes and the height bytes when told that they equal the files, and later
 * compares the live data with those copies. Both comparisons answer false while their copy is
 * empty, then look at the caller's rectangle, and go on to the whole map only when nothing there
 * differs. Heights are compared as raw bytes, codes cell by cell.
 */
#include "edit/FileContents.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

void FileContents::take_map(const TerrainMap& terrain)
{
    // The transform writes through begin(), so the vector must already have its full size.
    codes_.resize(TerrainMap::cell_count);
    std::transform(terrain.cells().begin(), terrain.cells().end(), codes_.begin(),
                   [](const TerrainCell& cell) { return cell.code; });
}

void FileContents::take_elevation(const ElevationMap& elevation)
{
    heights_.assign(elevation.bytes().begin(), elevation.bytes().end());
}

namespace {

// The cells of `first` that lie on the map, as 0-based columns and rows.
QRect on_map(const QRect& first)
{
    // Clipping comes before the shift, as map cells count from 1: corners (0,0) and (2,2) become
    // columns and rows 0 to 1. An empty rectangle stays empty.
    return (first & QRect(1, 1, TerrainMap::width, TerrainMap::height)).translated(-1, -1);
}

}  // namespace

bool FileContents::map_matches(const TerrainMap& terrain, const QRect& first) const
{
    if (codes_.empty())
        return false;
    if (const QRect r = on_map(first); !r.isEmpty())
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Map cell (3,2) is column 2, row 1 here, so index 640 + 2 = 642.
                const std::size_t i = static_cast<std::size_t>(y) * TerrainMap::width + static_cast<std::size_t>(x);
                if (terrain.cells()[i].code != codes_[i])
                    return false;
            }
    // The loop above has then compared every cell.
    if (on_map(first).size() == QSize(TerrainMap::width, TerrainMap::height))
        return true;
    const TerrainCell* cells = terrain.cells().data();
    const std::uint8_t* codes = codes_.data();
    // A row at a time, so that the inner loop has no exit and the compiler can widen it, while a
    // map that differs early stops early.
    for (int y = 0; y < TerrainMap::height; ++y) {
        unsigned differ = 0;
        // Equal codes XOR to 0, and OR keeps any set bit: 5 against 7 leaves 2 for the rest of the
        // row.
        for (int x = 0; x < TerrainMap::width; ++x)
            differ |= static_cast<unsigned>(cells[x].code ^ codes[x]);
        if (differ != 0)
            return false;
        cells += TerrainMap::width;
        codes += TerrainMap::width;
    }
    return true;
}

bool FileContents::elevation_matches(const ElevationMap& elevation, const QRect& first) const
{
    if (heights_.empty())
        return false;
    if (const QRect r = on_map(first); !r.isEmpty()) {
        constexpr auto row_bytes = static_cast<std::size_t>(ElevationMap::row_bytes);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Two bytes a cell: column 3 of row 2 starts at 2 * row_bytes + 6.
            const std::size_t start = static_cast<std::size_t>(y) * row_bytes + 2 * static_cast<std::size_t>(r.left());
            if (std::memcmp(heights_.data() + start, elevation.bytes().data() + start,
                            2 * static_cast<std::size_t>(r.width()))
                != 0)
                return false;
        }
        if (r.size() == QSize(TerrainMap::width, TerrainMap::height))
            return true;
    }
    return std::memcmp(heights_.data(), elevation.bytes().data(), heights_.size()) == 0;
}

}  // namespace quarnel
