#pragma once

#include "model/ElementCatalogue.h"
#include "model/TilePictureSet.h"
#include "render/TileSource.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace quarnel {

class PictureCache;

// The renderer's tiles from the windows' shared picture cache: a picture name's gif64 file, decoded
// once for every window that shows it and picked up again when its file changes.
class CachedTileSource final : public TileSource {
public:
    CachedTileSource(const TilePictureSet& pictures, PictureCache& cache) : pictures_(pictures), cache_(cache) {}

    QImage tile(std::string_view picture) override;

    // The pictures asked for whose files are among these (the cache's `changed`).
    std::vector<PictureRef> pictures_of(const QStringList& files) const;

private:
    const TilePictureSet& pictures_;
    PictureCache& cache_;
    // The file each picture was last asked from, by the picture's index; empty for none.
    std::array<QString, ElementCatalogue::picture_name_count + 2> files_;
};

}  // namespace quarnel
