#include "render/TileSetSource.h"

#include "render/TileDecoder.h"

namespace quarnel {

QImage TileSetSource::tile(std::string_view picture)
{
    // Empty text and the start-up mark "0" name no file.
    if (picture.empty() || picture == "0")
        return {};
    return load_tile_picture(pictures_.tile_file(picture));
}

}  // namespace quarnel
