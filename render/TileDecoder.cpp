/*
 * Turns GIF bytes or files into tile pictures: load_tile_picture reads a file under a size limit
 * and hands its bytes to decode_tile_picture, which checks the signature before decode_gif runs.
 */
#include "render/TileDecoder.h"

#include "files/FileSystem.h"
#include "render/GifDecoder.h"

namespace quarnel {

QImage decode_tile_picture(const QByteArray& bytes)
{
    if (!(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return {};
    return decode_gif(QByteArrayView(bytes), {.side = kMaxPictureSide, .pixels = 0, .transparent_black = true}).image;
}

QImage load_tile_picture(const std::filesystem::path& file)
{
    const FileRead read = read_regular_file(qt_path(file), {.refuse_above = kMaxPictureFileBytes});
    return read.ok ? decode_tile_picture(read.bytes) : QImage();
}

}  // namespace quarnel
