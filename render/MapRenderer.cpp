#include "render/MapRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);
// The painter path draws through a band image of about this many bytes at a time.
constexpr qsizetype kBandBytes = 4 * 1024 * 1024;

// The part of the cell rectangle that lands on the image, in cells and in pixels.
struct Visible {
    QRect pixels;
    int first_x = 0, last_x = 0, first_y = 0, last_y = 0;
};

bool visible_part(const QImage& target, QPoint at, const QRect& cells, int size, Visible& v)
{
    const QRect wanted = cells & kWholeMap;
    if (wanted.isEmpty() || size < 1 || size > MapRenderer::max_pixels_per_cell || target.depth() != 32)
        return false;
    // The corner moves with the cells the map's edge cut off.
    const QPoint corner = at + QPoint((wanted.left() - cells.left()) * size, (wanted.top() - cells.top()) * size);
    v.pixels = QRect(corner, QSize(wanted.width() * size, wanted.height() * size)) & target.rect();
    if (v.pixels.isEmpty())
        return false;
    v.first_x = wanted.left() + (v.pixels.left() - corner.x()) / size;
    v.last_x = wanted.left() + (v.pixels.right() - corner.x()) / size;
    v.first_y = wanted.top() + (v.pixels.top() - corner.y()) / size;
    v.last_y = wanted.top() + (v.pixels.bottom() - corner.y()) / size;
    return true;
}

}  // namespace

MapRenderer::MapRenderer(TileSource& tiles, int tiles_from) : tiles_(tiles), tiles_from_(tiles_from) {}

QRgb MapRenderer::rgb_of(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

QImage MapRenderer::placeholder(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(placeholder_fill);
    const int last = size - 1;
    for (int i = 0; i < size; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        // The frame's sides and both diagonals.
        line[0] = line[last] = line[i] = line[last - i] = placeholder_line;
    }
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(0)), size, placeholder_line);
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(last)), size, placeholder_line);
    return image;
}

void MapRenderer::forget_tiles()
{
    scaled_ready_.fill(false);
    scaled_.fill(QImage());
}

const QImage& MapRenderer::scaled_tile(PictureRef picture, int size)
{
    if (size != scaled_size_) {
        forget_tiles();
        scaled_size_ = size;
    }
    const std::size_t i = picture.index();
    if (!scaled_ready_[i]) {
        const QImage source = tiles_.tile(picture.text());
        if (source.isNull() || source.width() < 1 || source.height() < 1) {
            scaled_[i] = placeholder(size);
        } else {
            // Premultiplied, so that transparent parts show black once the alpha is dropped and
            // scaling does not bleed the colour of invisible pixels.
            QImage tile = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (tile.width() != size || tile.height() != size)
                tile = tile.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);  // a no-op unless scaling changed it
            for (int y = 0; y < size; ++y) {
                auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < size; ++x)
                    line[x] |= 0xFF000000u;
            }
            tile.reinterpretAsFormat(QImage::Format_RGB32);
            scaled_[i] = std::move(tile);
        }
        scaled_ready_[i] = true;
    }
    return scaled_[i];
}

void MapRenderer::render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell)
{
    if (draws_tiles(pixels_per_cell))
        render_tiles(target, at, map, cells, pixels_per_cell);
    else
        render_colours(target, at, map, cells, pixels_per_cell);
}

void MapRenderer::render_colours(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size)
{
    Visible v;
    if (!visible_part(target, at, cells, size, v))
        return;
    std::array<QRgb, ElementCatalogue::colour_count> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = rgb_of(ElementCatalogue::colour_values()[i]);

    const int left = v.pixels.left();
    const int right = v.pixels.right();
    const int cell_left = at.x() + (v.first_x - cells.left()) * size;  // may lie left of the image
    const auto span_bytes = static_cast<std::size_t>(right - left + 1) * sizeof(QRgb);
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const int top = std::max(at.y() + (y - cells.top()) * size, v.pixels.top());
        const int bottom = std::min(at.y() + (y - cells.top() + 1) * size - 1, v.pixels.bottom());
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(top));
        const TerrainCell* cell = &map.cell(v.first_x, y);
        if (size == 1) {
            QRgb* out = line + left;
            for (int x = v.first_x; x <= v.last_x; ++x)
                *out++ = rgb[(cell++)->colour_ref.index()];
        } else {
            int px = cell_left;
            for (int x = v.first_x; x <= v.last_x; ++x, px += size) {
                const int from = std::max(px, left);
                const int to = std::min(px + size - 1, right);
                std::fill(line + from, line + to + 1, rgb[(cell++)->colour_ref.index()]);
            }
        }
        // The other pixel rows of these cells are the same.
        for (int py = top + 1; py <= bottom; ++py)
            std::memcpy(target.scanLine(py) + left * sizeof(QRgb), line + left, span_bytes);
    }
}

void MapRenderer::render_tiles(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size)
{
    Visible v;
    if (!visible_part(target, at, cells, size, v))
        return;
    const int left = v.pixels.left();
    const int right = v.pixels.right();
    const int cell_left = at.x() + (v.first_x - cells.left()) * size;
    std::vector<const uchar*> row_tiles(static_cast<std::size_t>(v.last_x - v.first_x + 1));
    std::vector<qsizetype> row_strides(row_tiles.size());
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const TerrainCell* cell = &map.cell(v.first_x, y);
        for (std::size_t i = 0; i < row_tiles.size(); ++i) {
            const QImage& tile = scaled_tile(cell[i].picture, size);
            row_tiles[i] = tile.constBits();
            row_strides[i] = tile.bytesPerLine();
        }
        const int cell_top = at.y() + (y - cells.top()) * size;
        const int top = std::max(cell_top, v.pixels.top());
        const int bottom = std::min(cell_top + size - 1, v.pixels.bottom());
        for (int py = top; py <= bottom; ++py) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
            const int tile_row = py - cell_top;
            int px = cell_left;
            for (std::size_t i = 0; i < row_tiles.size(); ++i, px += size) {
                const int from = std::max(px, left);
                const int to = std::min(px + size - 1, right);
                const auto* source = reinterpret_cast<const QRgb*>(row_tiles[i] + tile_row * row_strides[i]);
                std::memcpy(line + from, source + (from - px), static_cast<std::size_t>(to - from + 1) * sizeof(QRgb));
            }
        }
    }
}

void MapRenderer::render(QPainter& painter, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell)
{
    const QRect wanted = cells & kWholeMap;
    if (wanted.isEmpty() || pixels_per_cell < 1 || pixels_per_cell > max_pixels_per_cell)
        return;
    const QPoint corner
        = at + QPoint((wanted.left() - cells.left()) * pixels_per_cell, (wanted.top() - cells.top()) * pixels_per_cell);
    const int width = wanted.width() * pixels_per_cell;
    const qsizetype row_bytes = static_cast<qsizetype>(width) * pixels_per_cell * 4;
    const int band_rows = static_cast<int>(std::clamp<qsizetype>(kBandBytes / row_bytes, 1, wanted.height()));
    QImage band(width, band_rows * pixels_per_cell, QImage::Format_RGB32);
    for (int y = wanted.top(); y <= wanted.bottom(); y += band_rows) {
        const int rows = std::min(band_rows, wanted.bottom() - y + 1);
        const QRect part(wanted.left(), y, wanted.width(), rows);
        render(band, QPoint(0, 0), map, part, pixels_per_cell);
        painter.drawImage(corner + QPoint(0, (y - wanted.top()) * pixels_per_cell), band,
                          QRect(0, 0, width, rows * pixels_per_cell));
    }
}

}  // namespace quarnel
