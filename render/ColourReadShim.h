/*
 * Decodes a picture file whole through QImageReader and hands its pixels to a sink as rows of
 * 64-bit colours. The file's size and the dimensions its header gives are checked before the
 * decode, so a refused picture never reaches the sink. After that the sink gets one begin, then
 * full-width rows one at a time from the top, with progress counted in rows.
 */
#pragma once

// Until the banded colour reader lands: the same interface over a whole decode. Goes at the merge.

#include "render/PictureReader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRgba64>

#include <vector>

namespace quarnel {

struct PictureShape {
    int width = 0;
    int height = 0;
    bool grey16 = false;
};

class ColourSink {
public:
    virtual ~ColourSink() = default;
    virtual void begin(const PictureShape& shape) = 0;
    virtual void take(int top, int rows, int left, int count, const QRgba64* colours) = 0;
};

inline constexpr PictureLimits map_picture_limits{256 * 1024 * 1024, 32 * 1024 * 1024};

inline PictureRead read_picture_colours(const QString& path, const PictureLimits& limits, ColourSink& sink,
                                        ProgressSink& progress)
{
    if (QFileInfo(path).size() > limits.file_bytes)
        return {ReadEnd::refused, QStringLiteral("too large")};
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || qint64{size.width()} * size.height() > limits.pixels)
        return {ReadEnd::refused, QStringLiteral("too many pixels")};
    // A scan line of this format is an array of QRgba64, which the cast below relies on. A failed
    // read gives a null image, and converting that leaves it null.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGBA64);
    if (image.isNull())
        return {ReadEnd::refused, reader.errorString()};
    sink.begin({image.width(), image.height(), false});
    progress.set_maximum(static_cast<float>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        sink.take(y, 1, 0, image.width(), reinterpret_cast<const QRgba64*>(image.constScanLine(y)));
        progress.set_value(static_cast<float>(y + 1));
    }
    return {ReadEnd::done, {}};
}

}  // namespace quarnel
