#pragma once

#include "files/MessageReporter.h"
#include "model/ElevationMap.h"
#include "model/ProgressSink.h"
#include "render/PictureReader.h"

#include <QImage>
#include <QString>

namespace quarnel {

// Heights drawn as a grey picture in an image editor, of any size. Each cell takes the mean
// brightness of the part of the picture it covers (the picture stretched over 640 x 320 cells,
// pixels shared between cells counted by the share each cell has of them), rounded to the nearest
// of 0 to 255; a colour picture counts by its luma, (299 R + 587 G + 114 B) / 1000, and
// transparency is ignored. Both height bytes of a cell take the value. A picture of 16-bit grey
// samples holds both bytes at once: the mean sample rounded to the nearest of 0 to 65,535, its
// high byte the first height byte and its low byte the second, as the 16-bit height picture the
// export writes.

inline constexpr PictureLimits height_picture_limits = map_picture_limits;

// Reads the picture a band of rows at a time (read_picture_luma) and gives the heights it stands
// for; heights is left alone on a failure, which is reported as "Cannot read the picture "path":
// reason". Progress: the maximum is the picture's height in pixels, the value the rows taken so
// far. Cancelled progress stops it between bands of rows: false without a message, heights left
// alone. What it holds beside the picture's band is a few rows of sums, whatever the picture's size.
bool heights_from_picture(const QString& path, ElevationMap& heights, ProgressSink& progress,
                          MessageReporter& messages);
// The same for the bytes of a picture file already read (from standard input), `name` naming
// them in the message.
bool heights_from_picture_data(const QByteArray& bytes, const QString& name, ElevationMap& heights,
                               ProgressSink& progress, MessageReporter& messages);

// The same from a picture already decoded; false only when cancelled.
bool heights_from_image(const QImage& picture, ElevationMap& heights, ProgressSink& progress);

}  // namespace quarnel
