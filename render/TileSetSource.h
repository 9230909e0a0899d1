#pragma once

#include "model/TilePictureSet.h"
#include "render/TileSource.h"

namespace quarnel {

// Tiles read from the gif64 folder of a tile set through the one tile decoder, as the windows show
// them, each time one is asked for. A renderer asks once per picture name and zoom, so this needs
// no cache of its own.
class TileSetSource final : public TileSource {
public:
    explicit TileSetSource(TilePictureSet pictures) : pictures_(std::move(pictures)) {}

    QImage tile(std::string_view picture) override;

    const TilePictureSet& pictures() const { return pictures_; }

private:
    TilePictureSet pictures_;
};

}  // namespace quarnel
