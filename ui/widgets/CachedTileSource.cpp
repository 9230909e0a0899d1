#include "ui/widgets/CachedTileSource.h"

#include "ui/widgets/PictureCache.h"

namespace quarnel {

QImage CachedTileSource::tile(std::string_view picture)
{
    // Empty text (no element applied yet) and the start-up mark "0" name no file.
    if (picture.empty() || picture == "0")
        return {};
    return cache_.image(pictures_.tile_file(picture));
}

}  // namespace quarnel
