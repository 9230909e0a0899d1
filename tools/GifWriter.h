#pragma once

#include <QImage>
#include <QString>

namespace quarnel::tools {

// Writes a picture as a GIF file through giflib, since Qt reads GIF but cannot write it. The
// palette is built from the picture's own colours, so a picture of at most 256 colours is kept
// exactly; one with more is refused rather than dithered.
class GifWriter {
public:
    // False, with the reason in error, when the picture has too many colours or the file cannot
    // be written; the file is replaced only once the whole picture has been written.
    static bool write(const QImage& image, const QString& path, QString& error);
};

}  // namespace quarnel::tools
