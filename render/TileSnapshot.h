#pragma once

#include "model/ElementCatalogue.h"
#include "model/TerrainMap.h"
#include "render/TileSource.h"

#include <QImage>

#include <array>

namespace quarnel {

// The tiles a map's cells name, taken from another source at once, so that a renderer can draw
// the map later on another thread: the source (the windows' picture cache) is asked only here, and
// the images kept are only read from then on.
class TileSnapshot final : public TileSource {
public:
    // No tiles: every picture null, as for a renderer that draws only colours.
    TileSnapshot() = default;
    // Asks `from` once for the picture of every name that a cell of the map holds.
    TileSnapshot(TileSource& from, const TerrainMap& map);

    // The picture taken for that name; null for a name no cell held, or one `from` had no picture of.
    QImage tile(std::string_view picture) override;

private:
    std::array<QImage, ElementCatalogue::picture_name_count + 2> tiles_;
};

}  // namespace quarnel
