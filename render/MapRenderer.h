#pragma once

#include "model/ElementCatalogue.h"
#include "model/ElevationMap.h"
#include "model/TerrainMap.h"
#include "render/TileSource.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <span>

class QPainter;

namespace quarnel {

// Draws any rectangle of the map's cells at a whole number of pixels a cell: in overview colours
// below a threshold, as real tiles from it on; and the whole map below one pixel a cell, sampled.
// Both the picture export and the map view draw through this one class, so that a picture shows
// what the window shows.
//
// Colour cells are written straight into scan lines; tiles are copied a row at a time from copies
// scaled to the cell, so that drawing costs little more than writing the pixels, whatever the size
// of the pictures. Above 64 pixels a cell a tile is not kept larger: its pixels are repeated as
// they are copied.
//
// What it keeps of the tiles, bounded whatever the size of the pictures: each picture is asked of
// the source once and kept at most 64 x 64 (a larger one reduced to that, 16 KB; a smaller one as
// the source gave it); from it, a copy at the cell size drawn last, made once for that size (at 64
// the kept picture itself), and while heights are shaded or a picture is mixed in one more with
// its pixels weighted (halved for the heights). At most 34 KB a picture beside what its source
// keeps, 8 MB for the 241 picture names; with 64-pixel tiles 4.2 MB at most (both copies at 48
// pixels a cell), and nothing at 64 without heights or a picture.
class MapRenderer {
public:
    // Two tiles' size a cell: the closest a cell is looked at.
    static constexpr int max_pixels_per_cell = 128;
    // Tiles need room to be told apart; at 1 pixel a cell the overview colour says more.
    static constexpr int default_tiles_from = 2;
    // What a cell shows when its tile cannot be had: light grey, framed and crossed in dark grey,
    // which no terrain tile looks like.
    static constexpr QRgb placeholder_fill = 0xFFD8D8D8;
    static constexpr QRgb placeholder_line = 0xFF404040;
    // Where a cell's code names no element, when they are marked: magenta, which is no overview
    // colour.
    static constexpr QRgb unknown_mark = 0xFFFF00FF;

    // A picture mixed into the cells as they are drawn, under the unknown codes' marks and the
    // grid: each channel of a pixel the cell's times (256 - weight) / 256 plus the picture's times
    // weight / 256, each rounded down (at a weight of 128 half and half, as the heights shade).
    class MixedPicture {
    public:
        virtual ~MixedPicture() = default;
        // 1 to 256.
        virtual unsigned weight() const = 0;
        // The picture's pixels of the target's row y, each channel already times weight / 256
        // rounded down, alpha 255: `pixels` is that of column `first`, and the row has them from
        // there to column `last`; false where the row has none. The same pixels give the same
        // pointer and columns.
        virtual bool row(int y, const QRgb*& pixels, int& first, int& last) = 0;
    };

    // What may be drawn with the cells.
    struct Overlays {
        // Each cell shaded half and half with the ramp colour of its first height byte.
        const ElevationMap* heights = nullptr;
        // Each cell shaded half and half with the relief of these heights (HeightRamp::relief):
        // grey, or with `heights` too, the ramp's colour lit.
        const ElevationMap* relief = nullptr;
        bool shaded() const { return heights != nullptr || relief != nullptr; }
        // A cell whose code names no element: wholly in the mark's colour where cells show as
        // colours, framed in it where they show as tiles.
        bool unknown_codes = false;
        // Where cells show as tiles, a grid over them: each cell's first pixel row and column at
        // three quarters of their brightness, over the other overlays.
        bool grid = false;
        MixedPicture* picture = nullptr;
    };

    explicit MapRenderer(TileSource& tiles, int tiles_from = default_tiles_from);

    bool draws_tiles(int pixels_per_cell) const { return pixels_per_cell >= tiles_from_; }

    // Draws the cells of `cells` (map columns x and rows y, 1-based, inside the map) at
    // pixels_per_cell (1 to 128), the top-left corner of the first cell at `at`; what falls
    // outside the image, or outside `clip` when given, is left out. The image is 32 bits a pixel
    // (Format_RGB32, or an ARGB32 form, which takes the pixels as opaque).
    void render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell);
    void render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell,
                const QRect& clip, const Overlays& overlays);
    // The whole map at one pixel for every cells_per_pixel cells each way (2 or more): pixel
    // at + (i, j) shows cell (1 + k i, 1 + k j) in its overview colour, within `clip`.
    void render_sampled(QImage& target, QPoint at, const TerrainMap& map, int cells_per_pixel, const QRect& clip,
                        const Overlays& overlays);
    // The whole map at `pixels` pixels for every `cells` cells, any fraction of a pixel a cell: cell
    // x takes the pixels from (x - 1) * pixels / cells to x * pixels / cells, each rounded up, from
    // `at`; within `clip`. A whole number of pixels a cell is drawn as render does it, one pixel for
    // a whole number of cells as render_sampled does; between them cells of one size or the next
    // take colours, or tiles scaled to the larger size by averaging and a row or a column of it
    // left out where the cell is the smaller.
    void render_scaled(QImage& target, QPoint at, const TerrainMap& map, int pixels, int cells, const QRect& clip,
                       const Overlays& overlays);
    // The size a tile is kept at for a cell of `pixels_per_cell` pixels (rounded up), and the tile
    // of the picture at that size, for drawing cells that are not the map's in the same look.
    static int kept_size(int pixels_per_cell);
    // The pixel of a kept tile that pixel `offset` of a cell `length` pixels long shows: both
    // edges of the tile at the cell's edges, evenly between them.
    static int source_pixel(int offset, int length, int kept)
    {
        return length < 2 ? 0 : (offset * (kept - 1) + (length - 1) / 2) / (length - 1);
    }
    const QImage& kept_tile(PictureRef picture, int pixels_per_cell)
    {
        return tile(sized(kept_size(pixels_per_cell)), picture);
    }
    // The same as the first into any painter, a band of rows at a time through an image of its own.
    void render(QPainter& painter, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell);

    // Drops what is kept of every tile, or of the pictures named, for a tile source whose pictures
    // have changed: they are asked of the source again when next drawn.
    void forget_tiles();
    void forget_tiles(std::span<const PictureRef> pictures);
    // The bytes of the tiles this renderer keeps beyond the pictures its source gave it.
    qint64 tile_bytes() const;

    // The placeholder at a size, in Format_RGB32.
    static QImage placeholder(int size);
    // A cell's overview colour as the image holds it (0x00BBGGRR to 0xFFRRGGBB).
    static QRgb rgb_of(Colour colour);
    // Whether a code byte names no element of the catalogue.
    static bool is_unknown_code(std::uint8_t code);
    // A pixel at three quarters of its brightness, as the grid's lines darken it.
    static constexpr QRgb darker(QRgb p) { return ((p >> 1) & 0x7F7F7Fu) + ((p >> 2) & 0x3F3F3Fu) + 0xFF000000u; }

private:
    struct Visible;
    class CellColours;
    static constexpr std::size_t picture_count = ElementCatalogue::picture_name_count + 2;
    // The tiles at the cell size drawn last.
    struct Sized {
        int size = 0;
        std::array<QImage, picture_count> tiles;
        std::array<bool, picture_count> ready{};
        QImage placeholder;  // shared by every picture that has none
        // Each channel times weighted_by / 256: halved for the heights' shading, or as a mixed
        // picture's weight leaves the cells; made when first drawn so.
        unsigned weighted_by = 0;
        std::array<QImage, picture_count> weighted;
        std::array<bool, picture_count> weighted_ready{};
        QImage weighted_placeholder;
    };

    const QImage& kept_picture(PictureRef picture);
    Sized& sized(int size);
    const QImage& tile(Sized& at, PictureRef picture);
    const QImage& weighted_tile(Sized& at, PictureRef picture, unsigned by);
    void render_colours(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size,
                        const QRect& clip, const Overlays& overlays);
    void render_tiles(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size, const QRect& clip,
                      const Overlays& overlays);
    void render_between(QImage& target, QPoint at, const TerrainMap& map, int pixels, int cells, const QRect& clip,
                        const Overlays& overlays);

    TileSource& tiles_;
    int tiles_from_;
    // Each picture as kept, at most 64 x 64; null where the source had none.
    std::array<QImage, picture_count> kept_;
    std::array<bool, picture_count> kept_ready_{};
    std::array<qint64, picture_count> kept_sources_{};  // the cache keys of the pictures the source gave
    Sized sized_;
};

}  // namespace quarnel
