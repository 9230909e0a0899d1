#pragma once

#include "model/ElementCatalogue.h"
#include "model/TerrainMap.h"
#include "render/TileSource.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>

class QPainter;

namespace quarnel {

// Draws any rectangle of the map's cells at a whole number of pixels a cell: in overview colours
// below a threshold, as real tiles from it on. Both the picture export and the map view draw
// through this one class, so that a picture shows what the window shows.
//
// Colour cells are written straight into scan lines; tiles are scaled once per zoom and then copied
// a row at a time, so that drawing costs little more than writing the pixels.
class MapRenderer {
public:
    static constexpr int max_pixels_per_cell = 64;
    // Tiles need room to be told apart; at 1 pixel a cell the overview colour says more.
    static constexpr int default_tiles_from = 2;
    // What a cell shows when its tile cannot be had: light grey, framed and crossed in dark grey,
    // which no terrain tile looks like.
    static constexpr QRgb placeholder_fill = 0xFFD8D8D8;
    static constexpr QRgb placeholder_line = 0xFF404040;

    explicit MapRenderer(TileSource& tiles, int tiles_from = default_tiles_from);

    bool draws_tiles(int pixels_per_cell) const { return pixels_per_cell >= tiles_from_; }

    // Draws the cells of `cells` (map columns x and rows y, 1-based, inside the map) at
    // pixels_per_cell (1 to 64), the top-left corner of the first cell at `at`; what falls
    // outside the image is left out. The image is Format_RGB32.
    void render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell);
    // The same into any painter, a band of rows at a time through an image of its own.
    void render(QPainter& painter, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell);

    // Drops the scaled tiles, for a tile source whose pictures have changed.
    void forget_tiles();

    // The placeholder at a size, in Format_RGB32.
    static QImage placeholder(int size);
    // A cell's overview colour as the image holds it (0x00BBGGRR to 0xFFRRGGBB).
    static QRgb rgb_of(Colour colour);

private:
    const QImage& scaled_tile(PictureRef picture, int pixels_per_cell);
    void render_colours(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size);
    void render_tiles(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size);

    TileSource& tiles_;
    int tiles_from_;
    int scaled_size_ = 0;
    std::array<QImage, ElementCatalogue::picture_name_count + 2> scaled_;
    std::array<bool, ElementCatalogue::picture_name_count + 2> scaled_ready_{};
};

}  // namespace quarnel
