#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace quarnel {

// How much a picture may cost before it is decoded, so that a huge or hostile file (a
// decompression bomb) is refused with a reason instead of filling the memory.
struct PictureLimits {
    qint64 file_bytes = 0;  // the file's size, checked before anything is read
    qint64 pixels = 0;      // width x height, checked from the header before decoding
};

// A decoded picture, or why there is none.
struct PictureRead {
    QImage image;
    QString reason;  // empty when image holds the picture
};

// Reads a picture from a regular file (a FIFO or a device is refused without blocking), within
// the limits. The format comes from the content, not from the name.
PictureRead read_picture(const QString& path, const PictureLimits& limits);
// The same for the bytes of a picture file already read (from standard input).
PictureRead read_picture_data(const QByteArray& bytes, const PictureLimits& limits);

}  // namespace quarnel
