#pragma once

#include "files/MessageReporter.h"
#include "model/ElementCatalogue.h"
#include "model/ProgressSink.h"
#include "model/TerrainMap.h"
#include "render/PictureReader.h"
#include "render/TerrainLegend.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace quarnel {

// Terrain painted as a picture in an image editor, of any size, in two halves: the picture as it
// falls on the cells, then each cell's colour matched to a legend.
//
// The picture is stretched over the 640 x 320 cells as the heights' pictures are (render/
// HeightsFromPicture.h: each cell the mean of the part of the picture it covers, pixels shared
// between cells counted by the share each cell has of them), read the same way within the same
// limits. A cell's colour is the mean of each of red, green and blue, rounded half up to 0..255;
// transparency is ignored.

// The cells' colours, as a picture of 640 x 320 (Format_RGB32), into `cells`, which is left alone on
// a failure; that is reported as "Cannot read the picture "path": reason". Progress and
// cancelling as heights_from_picture's.
bool cell_colours_from_picture(const QString& path, QImage& cells, ProgressSink& progress, MessageReporter& messages);
// The same for the bytes of a picture file already read (from standard input), `name` naming
// them in the message.
bool cell_colours_from_picture_data(const QByteArray& bytes, const QString& name, QImage& cells, ProgressSink& progress,
                                    MessageReporter& messages);

// For every cell, row by row from (1, 1), the index of the legend row nearest to its colour: the
// least sum of the squares of the differences of red, green and blue, the earlier row where two
// are as near. The legend holds at least one row.
std::vector<std::uint16_t> nearest_rows(const QImage& cells, const TerrainLegend& legend);

// The map those rows make: each cell the element of its row facing the row's direction.
TerrainMap terrain_of_rows(const std::vector<std::uint16_t>& rows, const TerrainLegend& legend,
                           const ElementCatalogue& catalogue);

}  // namespace quarnel
