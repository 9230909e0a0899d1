#include "render/TileSetSource.h"

#include "render/PictureReader.h"

namespace quarnel {

namespace {
// Tiles are 64 x 64; a file far larger than any tile is not one.
constexpr PictureLimits kTileLimits{4 * 1024 * 1024, 1024 * 1024, 8};
}  // namespace

QImage TileSetSource::tile(std::string_view picture)
{
    // Empty text and the start-up mark "0" name no file.
    if (picture.empty() || picture == "0")
        return {};
    const std::filesystem::path file = pictures_.tile_file(picture);
    return read_picture(QString::fromStdString(file.string()), kTileLimits).image;
}

}  // namespace quarnel
