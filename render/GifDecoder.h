#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QString>

namespace quarnel {

// GIF pictures through giflib, which checks every code of a picture's LZW data: a picture whose
// data is damaged (codes that name nothing, a code size no encoder writes, data that ends or runs
// out before the picture is whole) is refused rather than drawn from what could be made of it.
// Only a file's first picture counts. It is drawn on the file's screen (the picture's own size
// where the screen claims none), clipped to it, the rest of the screen in its background colour
// (black without a colour table of the screen's own).
struct GifLimits {
    // Refused before decoding: a screen or a picture reaching past this many pixels a side, or a
    // screen or a picture of more pixels than `pixels` (0: no such limit).
    int side = 0xFFFF;
    qint64 pixels = 0;
    // What a transparent pixel shows: black (a tile covers its cell whole), or the colour its
    // index has in the colour table, transparency ignored.
    bool transparent_black = true;
};

struct GifPicture {
    QImage image;    // Format_RGB32; null when refused
    QString reason;  // why it was refused, in words for the user
};

// Reads the GIF from the device's current position.
GifPicture decode_gif(QIODevice& device, const GifLimits& limits);
// The same from a whole file's bytes.
GifPicture decode_gif(QByteArrayView bytes, const GifLimits& limits);

}  // namespace quarnel
