#pragma once

#include "model/ProgressSink.h"

#include <QImage>
#include <QRgba64>
#include <QString>

#include <cstdint>

namespace quarnel {

// How much a picture may cost before it is decoded, so that a huge or hostile file (a
// decompression bomb) is refused with a reason instead of filling the memory.
struct PictureLimits {
    qint64 file_bytes = 0;  // the file's size, checked before anything is read
    qint64 pixels = 0;      // width x height, checked from the header before decoding
};

// What a sink is told of a picture before its first pixel.
struct PictureShape {
    int width = 0;  // at least 1 x 1
    int height = 0;
    // Its samples are grey of 16 bits (a PNG's or a 16-bit grey picture of another format), so
    // that its luma is 1,000 times a sample, which may be kept whole.
    bool grey16 = false;
};

// Where a picture's brightness goes as it is decoded. Luma is 299 R + 587 G + 114 B of the
// pixel's channels taken as 16 bits (an 8-bit value v as 257 v, as Qt widens it): 0 to
// 65,535,000, a grey pixel's 1,000 times its value. Transparency is ignored.
class LumaSink {
public:
    virtual ~LumaSink() = default;
    // Once, before any pixel.
    virtual void begin(const PictureShape& shape) = 0;
    // The luma of `count` pixels of each of `rows` rows from row `top` and column `left` on, row
    // after row. Rows come from the top down, each whole before the next: a row wider than a
    // block comes in several blocks of one row, left to right.
    virtual void take(int top, int rows, int left, int count, const std::uint32_t* luma) = 0;
};

// Where a picture's colours go as it is decoded: red, green and blue of 16 bits each (an 8-bit
// value v as 257 v), in the same blocks as luma. Transparency is ignored: alpha is left as it
// came and means nothing.
class ColourSink {
public:
    virtual ~ColourSink() = default;
    virtual void begin(const PictureShape& shape) = 0;
    virtual void take(int top, int rows, int left, int count, const QRgba64* colours) = 0;
};

// What a picture read into the map (heights, terrain) may be: the file at most 256 MiB, the
// picture at most 32 Mi pixels (8,192 x 4,096).
inline constexpr PictureLimits map_picture_limits{256 * 1024 * 1024, 32 * 1024 * 1024};

enum class ReadEnd { done, refused, cancelled };

struct PictureRead {
    ReadEnd end = ReadEnd::refused;
    QString reason;  // why it was refused, in words for the user
};

// Reads a picture from a regular file (a FIFO or a device is refused without blocking), within the
// limits, into the sink. The format comes from the content, not from the name. The memory it
// takes is that of a band of rows (16 MiB, or one row where a row is larger): PNG is read through
// libpng and an uncompressed BMP through Qt a band at a time; a picture that can only be decoded
// whole (JPEG, GIF, an interlaced PNG, the rest of what Qt reads) is decoded whole only when it
// takes at most 128 MiB so (every picture of 8 bits a channel within the limits does) and refused
// before decoding otherwise. A decoder's error or warning refuses the picture, and nothing of the
// decoder's own is printed. Progress: the maximum is the picture's height, the value the rows
// taken; cancelled progress stops it between bands.
PictureRead read_picture_luma(const QString& path, const PictureLimits& limits, LumaSink& sink, ProgressSink& progress);
// The same for the bytes of a picture file already read (from standard input).
PictureRead read_picture_luma_data(const QByteArray& bytes, const PictureLimits& limits, LumaSink& sink,
                                   ProgressSink& progress);

// The same, its colours into a colour sink.
PictureRead read_picture_colours(const QString& path, const PictureLimits& limits, ColourSink& sink,
                                 ProgressSink& progress);
PictureRead read_picture_colours_data(const QByteArray& bytes, const PictureLimits& limits, ColourSink& sink,
                                      ProgressSink& progress);

// A picture already decoded, of any format, into the sink, in the same bands; never refused.
PictureRead luma_of_image(const QImage& picture, LumaSink& sink, ProgressSink& progress);

}  // namespace quarnel
