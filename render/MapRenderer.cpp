#include "render/MapRenderer.h"

#include "render/HeightRamp.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);
// The painter path draws through a band image of about this many bytes at a time.
constexpr qsizetype kBandBytes = 4 * 1024 * 1024;
// The largest size a tile is kept at: the tiles' own. Larger cells repeat its pixels.
constexpr int kLargestKept = 64;

// Half a pixel's colour and half another's, opaque.
inline QRgb half_and_half(QRgb a, QRgb b)
{
    return (((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu)) | 0xFF000000u;
}

// A row of a tile shaded half and half with one colour: half the colour is worked out once, so
// that the loop is a shift, a mask and an add a pixel.
void shade_row(QRgb* out, const QRgb* in, int count, QRgb shade)
{
    const QRgb half_shade = (shade >> 1) & 0x7F7F7F7Fu;
    for (int i = 0; i < count; ++i)
        out[i] = (((in[i] >> 1) & 0x7F7F7F7Fu) + half_shade) | 0xFF000000u;
}

// A whole row of a cell's tile, of a size known when compiled: a few moves rather than a call of
// memcpy, which at 8 pixels a cell costs more than the copy.
using RowCopy = void (*)(QRgb* out, const QRgb* in);
template <int N> void copy_row(QRgb* out, const QRgb* in) { std::memcpy(out, in, N * sizeof(QRgb)); }

RowCopy row_copy_for(int size)
{
    switch (size) {
    case 8:
        return copy_row<8>;
    case 12:
        return copy_row<12>;
    case 16:
        return copy_row<16>;
    case 24:
        return copy_row<24>;
    case 32:
        return copy_row<32>;
    case 48:
        return copy_row<48>;
    case 64:
        return copy_row<64>;
    default:
        return nullptr;
    }
}

const std::array<bool, 256>& unknown_codes()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        const ElementCatalogue catalogue;
        for (std::size_t c = 0; c < t.size(); ++c)
            t[c] = !catalogue.lookup_code(static_cast<std::uint8_t>(c)).has_value();
        return t;
    }();
    return table;
}

}  // namespace

// The part of the cell rectangle that lands on the image, in cells and in pixels.
struct MapRenderer::Visible {
    QRect pixels;
    int first_x = 0, last_x = 0, first_y = 0, last_y = 0;

    bool find(const QImage& target, QPoint at, const QRect& cells, int size, const QRect& clip)
    {
        const QRect wanted = cells & kWholeMap;
        if (wanted.isEmpty() || size < 1 || size > max_pixels_per_cell || target.depth() != 32)
            return false;
        // The corner moves with the cells the map's edge cut off.
        const QPoint corner = at + QPoint((wanted.left() - cells.left()) * size, (wanted.top() - cells.top()) * size);
        pixels = QRect(corner, QSize(wanted.width() * size, wanted.height() * size)) & target.rect() & clip;
        if (pixels.isEmpty())
            return false;
        first_x = wanted.left() + (pixels.left() - corner.x()) / size;
        last_x = wanted.left() + (pixels.right() - corner.x()) / size;
        first_y = wanted.top() + (pixels.top() - corner.y()) / size;
        last_y = wanted.top() + (pixels.bottom() - corner.y()) / size;
        return true;
    }
};

// A cell's colour where cells show as colours, with the overlays asked for.
class MapRenderer::CellColours {
public:
    explicit CellColours(const Overlays& overlays)
        : heights_(overlays.heights), unknown_(overlays.unknown_codes ? &unknown_codes() : nullptr)
    {
        for (std::size_t i = 0; i < rgb_.size(); ++i)
            rgb_[i] = rgb_of(ElementCatalogue::colour_values()[i]);
    }

    bool plain() const { return heights_ == nullptr && unknown_ == nullptr; }
    QRgb plain_colour(const TerrainCell& cell) const { return rgb_[cell.colour_ref.index()]; }
    QRgb colour(const TerrainCell& cell, int x, int y) const
    {
        if (unknown_ != nullptr && (*unknown_)[cell.code])
            return unknown_mark;
        const QRgb rgb = rgb_[cell.colour_ref.index()];
        return heights_ == nullptr ? rgb : half_and_half(rgb, HeightRamp::colour(heights_->first(x, y)));
    }

private:
    std::array<QRgb, ElementCatalogue::colour_count> rgb_{};
    const ElevationMap* heights_;
    const std::array<bool, 256>* unknown_;
};

MapRenderer::MapRenderer(TileSource& tiles, int tiles_from) : tiles_(tiles), tiles_from_(tiles_from) {}

QRgb MapRenderer::rgb_of(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

bool MapRenderer::is_unknown_code(std::uint8_t code) { return unknown_codes()[code]; }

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
    placeholder_ = QImage();
    tile_bytes_ = 0;
}

const QImage& MapRenderer::scaled_tile(PictureRef picture, int size)
{
    if (size != scaled_size_) {
        forget_tiles();
        scaled_size_ = size;
    }
    const std::size_t i = picture.index();
    if (scaled_ready_[i])
        return scaled_[i];
    scaled_ready_[i] = true;
    const auto missing = [&]() -> const QImage& {
        if (placeholder_.isNull()) {
            placeholder_ = placeholder(size);
            tile_bytes_ += placeholder_.sizeInBytes();
        }
        scaled_[i] = placeholder_;
        return scaled_[i];
    };
    const QImage source = tiles_.tile(picture.text());
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        return missing();
    // An opaque tile at its own size is drawn from the source's own pixels.
    if (source.format() == QImage::Format_RGB32 && source.width() == size && source.height() == size) {
        scaled_[i] = source;
        return scaled_[i];
    }
    // Premultiplied, so that transparent parts show black once the alpha is dropped and scaling
    // does not bleed the colour of invisible pixels.
    QImage tile = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tile.width() != size || tile.height() != size)
        tile = tile.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);  // a no-op unless scaling changed it
    if (tile.isNull())                                                     // out of memory: shown as missing
        return missing();
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] |= 0xFF000000u;
    }
    tile.reinterpretAsFormat(QImage::Format_RGB32);
    tile_bytes_ += tile.sizeInBytes();
    scaled_[i] = std::move(tile);
    return scaled_[i];
}

void MapRenderer::render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell)
{
    render(target, at, map, cells, pixels_per_cell, target.rect(), Overlays{});
}

void MapRenderer::render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell,
                         const QRect& clip, const Overlays& overlays)
{
    if (draws_tiles(pixels_per_cell))
        render_tiles(target, at, map, cells, pixels_per_cell, clip, overlays);
    else
        render_colours(target, at, map, cells, pixels_per_cell, clip, overlays);
}

void MapRenderer::render_colours(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size,
                                 const QRect& clip, const Overlays& overlays)
{
    Visible v;
    if (!v.find(target, at, cells, size, clip))
        return;
    const CellColours colours(overlays);
    const int left = v.pixels.left();
    const int right = v.pixels.right();
    const int cell_left = at.x() + (v.first_x - cells.left()) * size;  // may lie left of the image
    const auto span_bytes = static_cast<std::size_t>(right - left + 1) * sizeof(QRgb);
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const int top = std::max(at.y() + (y - cells.top()) * size, v.pixels.top());
        const int bottom = std::min(at.y() + (y - cells.top() + 1) * size - 1, v.pixels.bottom());
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(top));
        const TerrainCell* cell = &map.cell(v.first_x, y);
        if (size == 1 && colours.plain()) {
            QRgb* out = line + left;
            for (int x = v.first_x; x <= v.last_x; ++x)
                *out++ = colours.plain_colour(*cell++);
        } else {
            int px = cell_left;
            for (int x = v.first_x; x <= v.last_x; ++x, px += size) {
                const int from = std::max(px, left);
                const int to = std::min(px + size - 1, right);
                std::fill(line + from, line + to + 1, colours.colour(*cell++, x, y));
            }
        }
        // The other pixel rows of these cells are the same.
        for (int py = top + 1; py <= bottom; ++py)
            std::memcpy(target.scanLine(py) + left * sizeof(QRgb), line + left, span_bytes);
    }
}

void MapRenderer::render_sampled(QImage& target, QPoint at, const TerrainMap& map, int cells_per_pixel,
                                 const QRect& clip, const Overlays& overlays)
{
    const int k = cells_per_pixel;
    if (k < 2 || target.depth() != 32)
        return;
    const QSize sampled((TerrainMap::width + k - 1) / k, (TerrainMap::height + k - 1) / k);
    const QRect pixels = QRect(at, sampled) & target.rect() & clip;
    if (pixels.isEmpty())
        return;
    const CellColours colours(overlays);
    for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
        const int y = 1 + (py - at.y()) * k;
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
        for (int px = pixels.left(); px <= pixels.right(); ++px) {
            const int x = 1 + (px - at.x()) * k;
            line[px] = colours.colour(map.cell(x, y), x, y);
        }
    }
}

void MapRenderer::render_tiles(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int size,
                               const QRect& clip, const Overlays& overlays)
{
    Visible v;
    if (!v.find(target, at, cells, size, clip))
        return;
    const int left = v.pixels.left();
    const int right = v.pixels.right();
    const int cell_left = at.x() + (v.first_x - cells.left()) * size;
    const auto span_bytes = static_cast<std::size_t>(right - left + 1) * sizeof(QRgb);
    // Above the largest kept size each kept pixel stands for several: column c of a cell shows
    // the kept tile's column source_column[c].
    const int kept = std::min(size, kLargestKept);
    const bool repeat = kept < size;
    std::vector<int> source_column(repeat ? static_cast<std::size_t>(size) : 0);
    for (int c = 0; c < static_cast<int>(source_column.size()); ++c)
        source_column[static_cast<std::size_t>(c)] = c * kept / size;
    const std::array<bool, 256>* unknown = overlays.unknown_codes ? &unknown_codes() : nullptr;
    const int frame = std::max(1, size / 16);
    const RowCopy whole_row = row_copy_for(size);

    const std::size_t count = static_cast<std::size_t>(v.last_x - v.first_x + 1);
    std::vector<const uchar*> row_tiles(count);
    std::vector<qsizetype> row_strides(count);
    std::vector<QRgb> row_shades(overlays.heights != nullptr ? count : 0);
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const TerrainCell* cell = &map.cell(v.first_x, y);
        for (std::size_t i = 0; i < count; ++i) {
            const QImage& tile = scaled_tile(cell[i].picture, kept);
            row_tiles[i] = tile.constBits();
            row_strides[i] = tile.bytesPerLine();
            if (!row_shades.empty())
                row_shades[i] = HeightRamp::colour(overlays.heights->first(v.first_x + static_cast<int>(i), y));
        }
        const int cell_top = at.y() + (y - cells.top()) * size;
        const int top = std::max(cell_top, v.pixels.top());
        const int bottom = std::min(cell_top + size - 1, v.pixels.bottom());
        int previous_source_row = -1;
        for (int py = top; py <= bottom; ++py) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
            const int tile_row = py - cell_top;
            const int source_row = repeat ? tile_row * kept / size : tile_row;
            // A repeated row is the one above it again.
            if (source_row == previous_source_row) {
                std::memcpy(line + left, target.constScanLine(py - 1) + left * sizeof(QRgb), span_bytes);
                continue;
            }
            previous_source_row = source_row;
            int px = cell_left;
            for (std::size_t i = 0; i < count; ++i, px += size) {
                const int from = std::max(px, left);
                const int to = std::min(px + size - 1, right);
                const auto* source = reinterpret_cast<const QRgb*>(row_tiles[i] + source_row * row_strides[i]);
                QRgb* out = line + from;
                if (!repeat && row_shades.empty()) {
                    if (whole_row != nullptr && from == px && to == px + size - 1)
                        whole_row(out, source);
                    else
                        std::memcpy(out, source + (from - px), static_cast<std::size_t>(to - from + 1) * sizeof(QRgb));
                } else if (!repeat) {
                    shade_row(out, source + (from - px), to - from + 1, row_shades[i]);
                } else if (row_shades.empty()) {
                    for (int c = from - px; c <= to - px; ++c)
                        *out++ = source[source_column[static_cast<std::size_t>(c)]];
                } else {
                    const QRgb shade = row_shades[i];
                    for (int c = from - px; c <= to - px; ++c)
                        *out++ = half_and_half(source[source_column[static_cast<std::size_t>(c)]], shade);
                }
            }
        }
        if (unknown == nullptr)
            continue;
        // A frame inside each cell whose code names no element.
        int px = cell_left;
        for (std::size_t i = 0; i < count; ++i, px += size) {
            if (!(*unknown)[cell[i].code])
                continue;
            const int from = std::max(px, left);
            const int to = std::min(px + size - 1, right);
            for (int py = top; py <= bottom; ++py) {
                auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
                const int tile_row = py - cell_top;
                if (tile_row < frame || tile_row >= size - frame) {
                    std::fill(line + from, line + to + 1, unknown_mark);
                    continue;
                }
                std::fill(line + std::max(from, px), line + std::min(to, px + frame - 1) + 1, unknown_mark);
                std::fill(line + std::max(from, px + size - frame), line + std::min(to, px + size - 1) + 1,
                          unknown_mark);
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
