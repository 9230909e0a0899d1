/*
 * Decodes the first picture of a GIF, from a device or from bytes in memory, into an RGB32 image
 * the size of the GIF's screen. Both decode_gif overloads wrap their input in a Source, which
 * giflib hands back to read_from at each read. decode walks the records to the first picture,
 * checks its sizes against the limits before the image is allocated, then maps each row through a
 * colour table. A read that falls short leaves its cause in the Source, where reason_of looks
 * before it turns to giflib's error code.
 */
#include "render/GifDecoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace quarnel {

namespace {

// Has to outlive the giflib handle, whose UserData points at it.
struct Source {
    QIODevice* device = nullptr;  // null: the bytes
    QByteArrayView bytes = {};
    qsizetype at = 0;      // in the bytes
    bool ended = false;    // the file ended before giflib had what it asked for
    QString failure = {};  // the device's reason for a failed read
};

// giflib takes fewer bytes than count as a failed read, so the cause is noted here before
// returning, and a device's -1 becomes 0.
int read_from(GifFileType* gif, GifByteType* into, int count)
{
    auto& source = *static_cast<Source*>(gif->UserData);
    // giflib asks for a few bytes at a time (three a colour of the table): from memory they are
    // copied, as a device's read would cost far more than the copy.
    if (source.device == nullptr) {
        // With 10 bytes, at = 8 and count = 3, got is 2: at moves to 10 and ended is set. Any
        // later read gets 0.
        const qsizetype got = std::clamp<qsizetype>(source.bytes.size() - source.at, 0, std::max(count, 0));
        std::copy_n(source.bytes.data() + source.at, got, reinterpret_cast<char*>(into));
        source.at += got;
        source.ended = source.ended || got < count;
        return static_cast<int>(got);
    }
    const qint64 got = source.device->read(reinterpret_cast<char*>(into), count);
    if (got < 0)
        source.failure = source.device->errorString();
    else if (got < count)
        source.ended = true;
    return static_cast<int>(std::max<qint64>(got, 0));
}

// Closes the handle on every way out of decode; an error in closing is dropped, as the result is
// settled by then.
struct Closer {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// giflib's own words name its internals ("Failed to read from given file" for a code size out of
// range); these say what is wrong with the file.
QString reason_of(int error, const Source& source)
{
    // The Source's causes come first because giflib reports a short read only by a general code of
    // its own.
    if (!source.failure.isEmpty())
        return source.failure;
    if (source.ended)
        return QStringLiteral("it ends before its picture does");
    switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
        return QStringLiteral("it is not a GIF picture");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return QStringLiteral("out of memory");
    case D_GIF_ERR_EOF_TOO_SOON:
        return QStringLiteral("its picture data ends before the picture is whole");
    default:
        return QStringLiteral("its picture data is damaged");
    }
}

QRgb entry(const ColorMapObject* map, int index)
{
    // A table may hold fewer than 256 colours: with 16 of them, indices 16 to 255 read as black.
    if (map == nullptr || index < 0 || index >= map->ColorCount)
        return qRgb(0, 0, 0);
    const GifColorType& c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

GifPicture decode(Source& source, const GifLimits& limits)
{
    GifPicture result;
    int error = 0;
    // DGifOpen reads the header through read_from at once. When it fails there is no handle to
    // ask, so the code comes back in error.
    const std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&source, read_from, &error));
    if (!gif) {
        result.reason = reason_of(error, source);
        return result;
    }
    // Drops the image too, so that a failure part-way through the rows does not hand on half a
    // picture.
    const auto refuse = [&](QString reason) {
        result.reason = std::move(reason);
        result.image = QImage();
        return result;
    };
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return refuse(reason_of(gif->Error, source));
        if (record == TERMINATE_RECORD_TYPE)
            return refuse(QStringLiteral("it holds no picture"));
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return refuse(reason_of(gif->Error, source));
            // The last graphic control block before the picture says which index is transparent.
            GraphicsControlBlock control{};
            // block[0] is the block's length and the data follows it. A control block without a
            // transparent index sets NO_TRANSPARENT_COLOR again, undoing an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr
                && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            // The extension's remaining blocks must be read up to the null one, or the next record
            // type would be read from the middle of its data.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return refuse(reason_of(gif->Error, source));
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return refuse(reason_of(gif->Error, source));

    const GifImageDesc& picture = gif->Image;
    const qint64 reach_x = qint64{picture.Left} + picture.Width;
    const qint64 reach_y = qint64{picture.Top} + picture.Height;
    // A screen side of 0 falls back to the picture's far edge: Left 10 and Width 50 give 60.
    const int width = gif->SWidth > 0 ? gif->SWidth : static_cast<int>(reach_x);
    const int height = gif->SHeight > 0 ? gif->SHeight : static_cast<int>(reach_y);
    if (picture.Width < 1 || picture.Height < 1 || width < 1 || height < 1)
        return refuse(QStringLiteral("its picture has no pixels"));
    if (std::max<qint64>(width, reach_x) > limits.side || std::max<qint64>(height, reach_y) > limits.side)
        return refuse(QStringLiteral("it reaches %1 x %2 pixels, more than the %3 a side it may")
                          .arg(std::max<qint64>(width, reach_x))
                          .arg(std::max<qint64>(height, reach_y))
                          .arg(limits.side));
    // The screen is what is drawn, the picture what is decoded: both are held to the limit.
    const bool screen_larger = qint64{width} * height >= qint64{picture.Width} * picture.Height;
    const int larger_width = screen_larger ? width : picture.Width;
    const int larger_height = screen_larger ? height : picture.Height;
    // A pixel limit of 0 or less means no limit on the area; the side limit holds regardless.
    if (limits.pixels > 0 && qint64{larger_width} * larger_height > limits.pixels)
        return refuse(QStringLiteral("it is %1 x %2 pixels, more than the %3 pixels a picture may have")
                          .arg(larger_width)
                          .arg(larger_height)
                          .arg(limits.pixels));

    const ColorMapObject* colours = picture.ColorMap != nullptr ? picture.ColorMap : gif->SColorMap;
    if (colours == nullptr)
        return refuse(QStringLiteral("it has no colour table"));
    // Filled for every value a pixel byte can take, so the row loop needs no range check.
    std::array<QRgb, 256> rgb{};
    for (int i = 0; i < 256; ++i)
        rgb[static_cast<std::size_t>(i)] = entry(colours, i);
    // Changes the pixels' table only; the background below is looked up in the screen's own table.
    if (transparent >= 0 && transparent < 256 && limits.transparent_black)
        rgb[static_cast<std::size_t>(transparent)] = qRgb(0, 0, 0);

    result.image = QImage(width, height, QImage::Format_RGB32);
    if (result.image.isNull())
        return refuse(QStringLiteral("out of memory"));
    result.image.fill(gif->SColorMap != nullptr ? entry(gif->SColorMap, gif->SBackGroundColor) : qRgb(0, 0, 0));

    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.Width));
    // An interlaced picture comes in four passes: every eighth row from 0, from 4, every fourth
    // from 2, every second from 1.
    constexpr std::array<int, 4> kFirst{0, 4, 2, 1};
    // For 10 rows the passes give 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    constexpr std::array<int, 4> kStep{8, 8, 4, 2};
    const int passes = picture.Interlace ? 4 : 1;
    // The part of a row that lies on the screen: width 64, Left 60 and Width 32 leave 4 pixels,
    // and a Left of 70 leaves none.
    const int visible = std::clamp(width - picture.Left, 0, picture.Width);
    for (int pass = 0; pass < passes; ++pass) {
        const int first = picture.Interlace ? kFirst[static_cast<std::size_t>(pass)] : 0;
        const int step = picture.Interlace ? kStep[static_cast<std::size_t>(pass)] : 1;
        for (int row = first; row < picture.Height; row += step) {
            // Rows off the screen are decoded as well, since the data is one continuous stream
            // and, when interlaced, visible rows can follow them.
            if (DGifGetLine(gif.get(), line.data(), picture.Width) == GIF_ERROR)
                return refuse(reason_of(gif->Error, source));
            const int y = picture.Top + row;
            if (y >= height || visible == 0)
                continue;
            auto* out = reinterpret_cast<QRgb*>(result.image.scanLine(y)) + picture.Left;
            for (int x = 0; x < visible; ++x)
                out[x] = rgb[line[static_cast<std::size_t>(x)]];
        }
    }
    return result;
}

}  // namespace

GifPicture decode_gif(QIODevice& device, const GifLimits& limits)
{
    Source source{.device = &device};
    return decode(source, limits);
}

GifPicture decode_gif(QByteArrayView bytes, const GifLimits& limits)
{
    Source source{.bytes = bytes};
    return decode(source, limits);
}

}  // namespace quarnel
