#pragma once

#include "files/MessageReporter.h"
#include "model/ElevationMap.h"
#include "model/ProgressSink.h"
#include "model/TerrainMap.h"
#include "render/MapRenderer.h"

#include <QIODevice>
#include <QImage>
#include <QString>

namespace quarnel {

// Pictures of the map and of the heights as PNG files. The picture is drawn and written a band of
// rows at a time, so that memory stays the same at any scale. Progress: the maximum is the
// picture's height in pixels, the value the rows written so far. Failures are reported with the
// file's name and the reason, and a file saved to is either the whole new picture or left as it was.
// An export whose progress is cancelled stops before its next band and returns false without a
// message, the file left as it was.

// The largest scale a picture is exported at: the tiles' own size. Larger would only repeat their
// pixels in a picture of gigabytes.
inline constexpr int max_export_pixels_per_cell = 64;

// The map at pixels_per_cell (1 to 64): 640 x 320 cells, overview colours below the renderer's
// tile threshold, tiles from it on.
bool export_map_picture(const QString& path, const TerrainMap& map, MapRenderer& renderer, int pixels_per_cell,
                        ProgressSink& progress, MessageReporter& messages);
bool write_map_picture(QIODevice& device, const QString& name, const TerrainMap& map, MapRenderer& renderer,
                       int pixels_per_cell, ProgressSink& progress, MessageReporter& messages);

// Which height bytes a height picture of 640 x 320 holds: the first or the second of every cell as
// 8-bit grey, or both as 16-bit grey, the first byte high and the second low, as a 16-bit grey
// picture is read back into the heights.
enum class HeightPictureBytes { first, second, both };

bool export_heights_picture(const QString& path, const ElevationMap& heights, HeightPictureBytes bytes,
                            ProgressSink& progress, MessageReporter& messages);
bool write_heights_picture(QIODevice& device, const QString& name, const ElevationMap& heights,
                           HeightPictureBytes bytes, ProgressSink& progress, MessageReporter& messages);

// A picture already drawn whole (Format_RGB32, Format_Grayscale8 or Format_Grayscale16).
bool export_picture(const QString& path, const QImage& picture, MessageReporter& messages);
bool write_picture(QIODevice& device, const QString& name, const QImage& picture, MessageReporter& messages);

// The height picture itself (Format_Grayscale8, or Format_Grayscale16 for both bytes): row y of the
// picture is row y + 1 of the map. Null when out of memory.
QImage heights_picture(const ElevationMap& heights, HeightPictureBytes bytes = HeightPictureBytes::first);

}  // namespace quarnel
