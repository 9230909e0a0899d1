/*
 * Turns a picture into a palette of at most 256 colours plus one index byte per pixel, then
 * streams both through giflib into a QSaveFile. Counting colours comes first, so a picture with
 * too many is refused before a file is opened. Every failure path sets the error text and returns
 * false, and only the final commit puts the new file in place.
 */
#include "tools/GifWriter.h"

#include <QHash>
#include <QSaveFile>

#include <vector>

#include <gif_lib.h>

namespace quarnel::tools {

namespace {

constexpr int kPaletteSize = 256;

// giflib calls this for its output and takes the returned count as the number of bytes written. A
// failed write returns -1, which differs from length, so giflib reports an error.
int write_to_save_file(GifFileType* gif, const GifByteType* data, int length)
{
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    return static_cast<int>(file->write(reinterpret_cast<const char*>(data), length));
}

QString gif_reason(int code)
{
    const char* text = GifErrorString(code);
    return text != nullptr ? QString::fromUtf8(text) : QStringLiteral("giflib error %1").arg(code);
}

}  // namespace

bool GifWriter::write(const QImage& source, const QString& path, QString& error)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();

    // Palette in order of first appearance, so the same picture always gives the same file.
    QHash<QRgb, GifByteType> index_of;
    std::vector<GifColorType> colours;
    std::vector<GifByteType> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // The top byte is forced to opaque so that equal colours give equal hash keys.
            const QRgb rgb = line[x] | 0xFF000000u;
            auto it = index_of.constFind(rgb);
            if (it == index_of.constEnd()) {
                // Tested before inserting, so indices stay within 0 to 255 and the cast to a byte
                // cannot wrap. The 257th distinct colour is refused.
                if (static_cast<int>(colours.size()) == kPaletteSize) {
                    error = QStringLiteral("%1: more than %2 colours").arg(path).arg(kPaletteSize);
                    return false;
                }
                it = index_of.insert(rgb, static_cast<GifByteType>(colours.size()));
                colours.push_back(GifColorType{static_cast<GifByteType>(qRed(rgb)),
                                               static_cast<GifByteType>(qGreen(rgb)),
                                               static_cast<GifByteType>(qBlue(rgb))});
            }
            // A row of red, blue, blue, red is stored as 0, 1, 1, 0 when those are the first
            // colours met.
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = *it;
        }
    }
    // Pads the table to the 256 entries handed to giflib below. No pixel refers to the padding.
    colours.resize(kPaletteSize, GifColorType{0, 0, 0});

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    int code = 0;
    GifFileType* gif = EGifOpen(&file, write_to_save_file, &code);
    if (gif == nullptr) {
        error = QStringLiteral("%1: %2").arg(path, gif_reason(code));
        file.cancelWriting();
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, colours.data());
    // The map goes in as the global palette; the null in the image descriptor means the image has
    // no palette of its own.
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width)
             == GIF_OK;
    // Read now because closing frees gif.
    const int put_error = gif->Error;
    GifFreeMapObject(map);
    // Closing writes the trailer and frees gif whatever happened before.
    const bool closed = EGifCloseFile(gif, &code) == GIF_OK;
    if (!ok || !closed) {
        // A file error is the root cause when there is one. Otherwise the reason is the closing
        // code if all lines went in, or the earlier saved one.
        error = QStringLiteral("%1: %2").arg(
            path, file.error() != QFileDevice::NoError ? file.errorString() : gif_reason(ok ? code : put_error));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace quarnel::tools
