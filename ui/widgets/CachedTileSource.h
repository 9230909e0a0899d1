#pragma once

#include "model/TilePictureSet.h"
#include "render/TileSource.h"

namespace quarnel {

class PictureCache;

// The renderer's tiles from the windows' shared picture cache: a picture name's gif64 file, decoded
// once for every window that shows it and picked up again when its file changes.
class CachedTileSource final : public TileSource {
public:
    CachedTileSource(const TilePictureSet& pictures, PictureCache& cache) : pictures_(pictures), cache_(cache) {}

    QImage tile(std::string_view picture) override;

private:
    const TilePictureSet& pictures_;
    PictureCache& cache_;
};

}  // namespace quarnel
