#include "render/TileDecoder.h"

#include "files/FileSystem.h"
#include "render/AllocationLimit.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace quarnel {

namespace {

// The size a GIF claims, when its first picture's data is all there. Walks the
// blocks without decoding them: QImageReader takes a picture cut off in its data for a whole one
// and fills the rest, so a truncated file must be told apart before it is decoded.
struct GifOutline {
    int width = 0;
    int height = 0;
};

std::optional<GifOutline> outline_of_gif(const QByteArray& bytes)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (size < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return std::nullopt;
    GifOutline outline{at(6) | at(7) << 8, at(8) | at(9) << 8};
    qsizetype i = 13;
    if ((at(10) & 0x80) != 0)
        i += 3 * (qsizetype{2} << (at(10) & 0x07));
    // Data sub-blocks: a length byte and that many bytes, ended by a zero length.
    const auto skip_sub_blocks = [&]() -> bool {
        while (i < size) {
            const unsigned char length = at(i++);
            if (length == 0)
                return true;
            i += length;
        }
        return false;
    };
    while (i < size) {
        const unsigned char introducer = at(i++);
        if (introducer == 0x21) {  // an extension: its label, then its sub-blocks
            ++i;
            if (!skip_sub_blocks())
                return std::nullopt;
        } else if (introducer == 0x2C) {  // the first picture: descriptor, colours, LZW size, data
            if (i + 9 > size)
                return std::nullopt;
            // A picture reaching past the screen it names counts at its full reach.
            outline.width = std::max(outline.width, (at(i) | at(i + 1) << 8) + (at(i + 4) | at(i + 5) << 8));
            outline.height = std::max(outline.height, (at(i + 2) | at(i + 3) << 8) + (at(i + 6) | at(i + 7) << 8));
            const unsigned char flags = at(i + 8);
            i += 9;
            if ((flags & 0x80) != 0)
                i += 3 * (qsizetype{2} << (flags & 0x07));
            ++i;
            if (i > size || !skip_sub_blocks())
                return std::nullopt;
            return outline;
        } else {
            return std::nullopt;  // the trailer before any picture, or not a block at all
        }
    }
    return std::nullopt;
}

}  // namespace

QImage decode_tile_picture(const QByteArray& bytes)
{
    const std::optional<GifOutline> outline = outline_of_gif(bytes);
    if (!outline || outline->width <= 0 || outline->height <= 0 || outline->width > kMaxPictureSide
        || outline->height > kMaxPictureSide)
        return {};
    set_allocation_limit_once();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "gif");
    QImage image;
    if (!reader.read(&image))
        return {};
    // The forms a painter draws and a pixmap keeps without converting, so that the cache's picture
    // and image share their pixels.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage load_tile_picture(const std::filesystem::path& file)
{
    const FileRead read = read_regular_file(qt_path(file), {.refuse_above = kMaxPictureFileBytes});
    return read.ok ? decode_tile_picture(read.bytes) : QImage();
}

}  // namespace quarnel
