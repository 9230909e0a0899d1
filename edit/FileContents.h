#pragma once

#include "model/ElevationMap.h"
#include "model/TerrainMap.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel {

// What the map file and the height file hold, as far as this run knows: the map's codes and all
// height bytes as they were when last saved or read. Until then neither is known, and nothing
// matches it. Only the codes count for the map, since they are all its file keeps.
class FileContents {
public:
    void take_map(const TerrainMap& terrain);
    void take_elevation(const ElevationMap& elevation);

    // `first`: the cells to compare before the rest, those just written, where a difference is
    // likeliest; so that an edit that leaves the map unlike its file costs what it wrote.
    bool map_matches(const TerrainMap& terrain, const QRect& first = {}) const;
    bool elevation_matches(const ElevationMap& elevation, const QRect& first = {}) const;

    std::size_t memory() const { return codes_.capacity() + heights_.capacity(); }

private:
    std::vector<std::uint8_t> codes_;    // empty while unknown
    std::vector<std::uint8_t> heights_;  // empty while unknown
};

}  // namespace quarnel
