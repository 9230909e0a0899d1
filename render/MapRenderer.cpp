#include "render/MapRenderer.h"

#include "render/HeightRamp.h"
#include "render/VectorRegisters.h"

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

// The loops that add a mixed picture's pixels run in AVX2 where the machine has it: in the plain
// x86-64 vectors this code is built for, they take twice the time of the plain copies they stand in
// for, which the C library makes with the widest vectors the machine has.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__AVX2__)
#define QUARNEL_AVX2_LOOPS 1
bool has_avx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// Half of a pixel's colour, and half of another's with the opaque alpha: their sum is half the
// one and half the other, opaque, since no channel of either half carries into the next.
inline QRgb half_of(QRgb p) { return (p >> 1) & 0x007F7F7Fu; }
inline QRgb half_of_shade(QRgb shade) { return half_of(shade) | 0xFF000000u; }

// A row of a tile shaded half and half with one colour: the tile's pixels halved beforehand
// (weighted_copy by 128), the colour given as half_of_shade, so that a pixel is an add, eight at a time in
// blocks that the compiler turns into vector instructions.
void shade_row(QRgb* __restrict out, const QRgb* __restrict halved, int count, QRgb half_shade)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; ++k)
            out[i + k] = halved[i + k] + half_shade;
    for (; i < count; ++i)
        out[i] = halved[i] + half_shade;
}

// Each channel of a pixel times `by` / 256 (0 to 256), rounded down, alpha 0: at 128 half_of.
inline QRgb weighted(QRgb p, unsigned by)
{
    return (((p & 0x00FF00FFu) * by >> 8) & 0x00FF00FFu) | (((p & 0x0000FF00u) * by >> 8) & 0x0000FF00u);
}

// A tile with each pixel weighted, for shade_row and a mixed picture.
QImage weighted_copy(const QImage& tile, unsigned by)
{
    QImage out(tile.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    for (int y = 0; y < tile.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            line[x] = weighted(in[x], by);
    }
    return out;
}

// A mixed picture's pixels for one row of the target, within the columns drawn.
struct PictureRow {
    const QRgb* pixels = nullptr;  // that of column first
    int first = 0;
    int last = -1;
    bool covers(int left, int right) const { return pixels != nullptr && first <= left && last >= right; }
    friend bool operator==(const PictureRow&, const PictureRow&) = default;
};

PictureRow picture_row(MapRenderer::MixedPicture* picture, int y, int left, int right)
{
    PictureRow r;
    const QRgb* pixels = nullptr;
    int first = 0;
    int last = -1;
    if (picture == nullptr || !picture->row(y, pixels, first, last))
        return r;
    const int from = std::max(first, left);
    const int to = std::min(last, right);
    if (from > to)
        return r;
    r.pixels = pixels + (from - first);
    r.first = from;
    r.last = to;
    return r;
}

// out[i] = a[i] + b[i], weighted cells and a picture's weighted pixels, eight at a time; with a
// null, out[i] += b[i].
[[gnu::always_inline]] inline void add_row_loop(QRgb* __restrict out, const QRgb* __restrict a,
                                                const QRgb* __restrict b, int count)
{
    int i = 0;
    if (a == nullptr) {
        for (; i + 8 <= count; i += 8)
            for (int k = 0; k < 8; ++k)
                out[i + k] += b[i + k];
        for (; i < count; ++i)
            out[i] += b[i];
        return;
    }
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; ++k)
            out[i + k] = a[i + k] + b[i + k];
    for (; i < count; ++i)
        out[i] = a[i] + b[i];
}
#ifdef QUARNEL_AVX2_LOOPS
[[gnu::target("avx2")]] void add_row_avx2(QRgb* __restrict out, const QRgb* __restrict a, const QRgb* __restrict b,
                                          int count)
{
    add_row_loop(out, a, b, count);
}
#endif
void add_row(QRgb* __restrict out, const QRgb* __restrict a, const QRgb* __restrict b, int count)
{
#ifdef QUARNEL_AVX2_LOOPS
    if (has_avx2()) {
        add_row_avx2(out, a, b, count);
        return;
    }
#endif
    add_row_loop(out, a, b, count);
}

// out[i] = in[i] weighted by `by` (256ths), eight at a time where that is a half.
[[gnu::always_inline]] inline void weigh_row_loop(QRgb* __restrict out, const QRgb* __restrict in, int count,
                                                  unsigned by)
{
    int i = 0;
    if (by == 128)
        for (; i + 8 <= count; i += 8)
            for (int k = 0; k < 8; ++k)
                out[i + k] = half_of(in[i + k]);
    for (; i < count; ++i)
        out[i] = weighted(in[i], by);
}
#ifdef QUARNEL_AVX2_LOOPS
[[gnu::target("avx2")]] void weigh_row_avx2(QRgb* __restrict out, const QRgb* __restrict in, int count, unsigned by)
{
    weigh_row_loop(out, in, count, by);
}
#endif
void weigh_row(QRgb* __restrict out, const QRgb* __restrict in, int count, unsigned by)
{
#ifdef QUARNEL_AVX2_LOOPS
    if (has_avx2()) {
        weigh_row_avx2(out, in, count, by);
        return;
    }
#endif
    weigh_row_loop(out, in, count, by);
}

// The row's pixels the picture covers, mixed with it in place: `rest` is what the cells keep of
// themselves, 256 less the picture's weight; eight at a time in blocks that the compiler widens.
void mix_in(QRgb* line, const PictureRow& row, unsigned rest)
{
    if (row.pixels == nullptr)
        return;
    QRgb* __restrict out = line + row.first;
    const QRgb* __restrict in = row.pixels;
    const int count = row.last - row.first + 1;
    int i = 0;
    if (rest == 128) {
        for (; i + 8 <= count; i += 8)
            for (int k = 0; k < 8; ++k)
                out[i + k] = half_of(out[i + k]) + in[i + k];
    }
    for (; i < count; ++i)
        out[i] = weighted(out[i], rest) + in[i];
}

constexpr auto darker = MapRenderer::darker;

// A row of pixels darkened as the grid's lines are, eight at a time as shade_row goes.
void darken_row(QRgb* line, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; ++k)
            line[i + k] = darker(line[i + k]);
    for (; i < count; ++i)
        line[i] = darker(line[i]);
}

// One pixel row of whole cells side by side, of a size known when compiled, so that a cell is a
// few vector moves and no call: row source_row of each cell's tile, copied, or of its halved
// tile shaded with the cell's height; and with the grid, the cell's first pixel darkened.
// The tiles' rows lie one kept tile's width apart (kept tiles are made so).
using WholeCells = void (*)(QRgb* out, const uchar* const* tiles, int source_row, const QRgb* half_shades,
                            std::size_t count, bool grid);
template <int N, bool Shaded>
void whole_cells(QRgb* __restrict out, const uchar* const* tiles, int source_row, const QRgb* half_shades,
                 std::size_t count, bool grid)
{
    const std::size_t offset = static_cast<std::size_t>(source_row) * N * sizeof(QRgb);
    for (std::size_t i = 0; i < count; ++i, out += N) {
        const auto* __restrict in = reinterpret_cast<const QRgb*>(tiles[i] + offset);
        // The grid's pixel worked out from the tile's, not read back from what was just written,
        // which would wait for the write.
        if constexpr (Shaded) {
            const QRgb half_shade = half_shades[i];
#pragma GCC unroll 64
            for (int k = 0; k < N; ++k)
                out[k] = in[k] + half_shade;
            if (grid)
                out[0] = darker(in[0] + half_shade);
        } else {
            std::memcpy(out, in, N * sizeof(QRgb));
            if (grid)
                out[0] = darker(in[0]);
        }
    }
}

// The same at twice the largest kept size, each kept pixel drawn twice across (the rows below
// repeat it down).
template <bool Shaded>
void doubled_cells(QRgb* __restrict out, const uchar* const* tiles, int source_row, const QRgb* half_shades,
                   std::size_t count, bool grid)
{
    constexpr int N = 2 * kLargestKept;
    const std::size_t offset = static_cast<std::size_t>(source_row) * kLargestKept * sizeof(QRgb);
    for (std::size_t i = 0; i < count; ++i, out += N) {
        const auto* __restrict in = reinterpret_cast<const QRgb*>(tiles[i] + offset);
        const QRgb half_shade = Shaded ? half_shades[i] : 0;
        for (int k = 0; k < kLargestKept; ++k) {
            const QRgb p = Shaded ? in[k] + half_shade : in[k];
            out[2 * k] = p;
            out[2 * k + 1] = p;
        }
        if (grid)
            out[0] = darker(Shaded ? in[0] + half_shade : in[0]);
    }
}

// The same with a picture mixed in: each cell's tile weighted beforehand (weighted_copy), the
// picture's weighted pixels of the row, one a pixel from the first cell's first, added.
template <int N>
[[gnu::always_inline]] inline void mixed_cells_loop(QRgb* __restrict out, const uchar* const* tiles, int source_row,
                                                    const QRgb* picture, std::size_t count, bool grid)
{
    const std::size_t offset = static_cast<std::size_t>(source_row) * N * sizeof(QRgb);
    for (std::size_t i = 0; i < count; ++i, out += N, picture += N) {
        const auto* __restrict in = reinterpret_cast<const QRgb*>(tiles[i] + offset);
#pragma GCC unroll 64
        for (int k = 0; k < N; ++k)
            out[k] = in[k] + picture[k];
        if (grid)
            out[0] = darker(in[0] + picture[0]);
    }
}

template <int N>
void mixed_cells(QRgb* out, const uchar* const* tiles, int source_row, const QRgb* picture, std::size_t count,
                 bool grid)
{
    mixed_cells_loop<N>(out, tiles, source_row, picture, count, grid);
}
#ifdef QUARNEL_AVX2_LOOPS
template <int N>
[[gnu::target("avx2")]] void mixed_cells_avx2(QRgb* out, const uchar* const* tiles, int source_row, const QRgb* picture,
                                              std::size_t count, bool grid)
{
    mixed_cells_loop<N>(out, tiles, source_row, picture, count, grid);
}
#endif

[[gnu::always_inline]] inline void doubled_mixed_loop(QRgb* __restrict out, const uchar* const* tiles, int source_row,
                                                      const QRgb* picture, std::size_t count, bool grid)
{
    constexpr int N = 2 * kLargestKept;
    const std::size_t offset = static_cast<std::size_t>(source_row) * kLargestKept * sizeof(QRgb);
    for (std::size_t i = 0; i < count; ++i, out += N, picture += N) {
        const auto* __restrict in = reinterpret_cast<const QRgb*>(tiles[i] + offset);
        for (int k = 0; k < kLargestKept; ++k) {
            out[2 * k] = in[k] + picture[2 * k];
            out[2 * k + 1] = in[k] + picture[2 * k + 1];
        }
        if (grid)
            out[0] = darker(in[0] + picture[0]);
    }
}

void doubled_mixed_cells(QRgb* out, const uchar* const* tiles, int source_row, const QRgb* picture, std::size_t count,
                         bool grid)
{
    doubled_mixed_loop(out, tiles, source_row, picture, count, grid);
}
#ifdef QUARNEL_AVX2_LOOPS
[[gnu::target("avx2")]] void doubled_mixed_cells_avx2(QRgb* out, const uchar* const* tiles, int source_row,
                                                      const QRgb* picture, std::size_t count, bool grid)
{
    doubled_mixed_loop(out, tiles, source_row, picture, count, grid);
}
#endif

template <bool Wide> WholeCells mixed_cells_of(int size)
{
#ifdef QUARNEL_AVX2_LOOPS
    if constexpr (Wide) {
        switch (size) {
        case 8:
            return mixed_cells_avx2<8>;
        case 12:
            return mixed_cells_avx2<12>;
        case 16:
            return mixed_cells_avx2<16>;
        case 24:
            return mixed_cells_avx2<24>;
        case 32:
            return mixed_cells_avx2<32>;
        case 48:
            return mixed_cells_avx2<48>;
        case 64:
            return mixed_cells_avx2<64>;
        case 2 * kLargestKept:
            return doubled_mixed_cells_avx2;
        default:
            return nullptr;
        }
    }
#endif
    switch (size) {
    case 8:
        return mixed_cells<8>;
    case 12:
        return mixed_cells<12>;
    case 16:
        return mixed_cells<16>;
    case 24:
        return mixed_cells<24>;
    case 32:
        return mixed_cells<32>;
    case 48:
        return mixed_cells<48>;
    case 64:
        return mixed_cells<64>;
    case 2 * kLargestKept:
        return doubled_mixed_cells;
    default:
        return nullptr;
    }
}

WholeCells mixed_cells_for(int size)
{
#ifdef QUARNEL_AVX2_LOOPS
    if (has_avx2())
        return mixed_cells_of<true>(size);
#endif
    return mixed_cells_of<false>(size);
}

template <bool Shaded> WholeCells whole_cells_for(int size)
{
    switch (size) {
    case 8:
        return whole_cells<8, Shaded>;
    case 12:
        return whole_cells<12, Shaded>;
    case 16:
        return whole_cells<16, Shaded>;
    case 24:
        return whole_cells<24, Shaded>;
    case 32:
        return whole_cells<32, Shaded>;
    case 48:
        return whole_cells<48, Shaded>;
    case 64:
        return whole_cells<64, Shaded>;
    case 2 * kLargestKept:
        return doubled_cells<Shaded>;
    default:
        return nullptr;
    }
}

// The picture scaled to size x size, opaque in Format_RGB32: an opaque picture of that size as it
// is; null when memory ran out. Premultiplied first, so that transparent parts show black once the
// alpha is dropped and scaling does not bleed the colour of invisible pixels.
QImage opaque_at(const QImage& source, int size)
{
    if (source.format() == QImage::Format_RGB32 && source.width() == size && source.height() == size)
        return source;
    QImage tile = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tile.width() != size || tile.height() != size)
        tile = tile.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);  // a no-op unless scaling changed it
    if (tile.isNull())                                                     // out of memory: shown as missing
        return {};
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] |= 0xFF000000u;
    }
    tile.reinterpretAsFormat(QImage::Format_RGB32);
    return tile;
}

// The height ramp's colours as half_of_shade.
const std::array<QRgb, 256>& half_ramp()
{
    static const std::array<QRgb, 256> table = [] {
        std::array<QRgb, 256> t{};
        for (std::size_t h = 0; h < t.size(); ++h)
            t[h] = half_of_shade(HeightRamp::colours()[h]);
        return t;
    }();
    return table;
}

// What a cell is shaded with, as half_of_shade: the ramp's colour for its first height byte, or
// the relief.
QRgb half_shade_of(const MapRenderer::Overlays& overlays, int x, int y)
{
    if (overlays.relief != nullptr)
        return half_of_shade(HeightRamp::relief(*overlays.relief, x, y, overlays.heights != nullptr));
    return half_ramp()[overlays.heights->first(x, y)];
}

const std::array<bool, 256>& unknown_codes()
{
    // Worked out on the first call, so that drawing costs an array read a cell instead of a
    // catalogue lookup.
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

    // False means there is nothing to draw, and the fields must not be used then. Depths other
    // than 32 are refused because the drawing code writes whole QRgb words.
    bool find(const QImage& target, QPoint at, const QRect& cells, int size, const QRect& clip)
    {
        // Cells outside the map are cut off here, so that later map.cell calls stay in range. With
        // cells starting at column -1 and size 8, two columns go and the corner below moves 16
        // pixels right.
        const QRect wanted = cells & kWholeMap;
        if (wanted.isEmpty() || size < 1 || size > max_pixels_per_cell || target.depth() != 32)
            return false;
        // The corner moves with the cells the map's edge cut off.
        const QPoint corner = at + QPoint((wanted.left() - cells.left()) * size, (wanted.top() - cells.top()) * size);
        pixels = QRect(corner, QSize(wanted.width() * size, wanted.height() * size)) & target.rect() & clip;
        if (pixels.isEmpty())
            return false;
        // pixels lies inside the rectangle that starts at corner, so the differences are not
        // negative and the divisions round down. With the corner at -20, size 8 and pixels
        // starting at 0, 20 / 8 = 2 whole cells are skipped and the third is the first one shown.
        // QRect's right and bottom are inclusive, so they give the last cells directly.
        first_x = wanted.left() + (pixels.left() - corner.x()) / size;
        last_x = wanted.left() + (pixels.right() - corner.x()) / size;
        first_y = wanted.top() + (pixels.top() - corner.y()) / size;
        last_y = wanted.top() + (pixels.bottom() - corner.y()) / size;
        return true;
    }
};

// Each of count colours over `size` pixels of the row, the first cell's from pixel `start` (which
// may lie left of the row), the row `width` pixels long: the cells wholly in the row by a loop of
// a length known when compiled for the small sizes, where a fill's call would cost more than its
// few pixels.
template <int N> void spread_whole(QRgb* out, const QRgb* colours, int count)
{
    for (int i = 0; i < count; ++i, out += N)
        for (int k = 0; k < N; ++k)
            out[k] = colours[i];
}
void spread_cells(QRgb* row, const QRgb* colours, int count, int size, int start, int width)
{
    int i = 0;
    // The cells cut by the row's left end, then those whole, then those cut by its right end.
    for (; i < count && start + i * size < 0; ++i)
        if (const int end = std::min(start + (i + 1) * size, width); end > 0)
            std::fill(row, row + end, colours[i]);
    int whole = 0;
    while (i + whole < count && start + (i + whole + 1) * size <= width)
        ++whole;
    QRgb* out = row + start + i * size;
    switch (size) {
    case 2:
        spread_whole<2>(out, colours + i, whole);
        break;
    case 3:
        spread_whole<3>(out, colours + i, whole);
        break;
    case 4:
        spread_whole<4>(out, colours + i, whole);
        break;
    case 6:
        spread_whole<6>(out, colours + i, whole);
        break;
    default:
        for (int c = 0; c < whole; ++c, out += size)
            std::fill(out, out + size, colours[i + c]);
    }
    for (i += whole; i < count; ++i) {
        const int from = std::max(start + i * size, 0);
        if (const int end = std::min(start + (i + 1) * size, width); end > from)
            std::fill(row + from, row + end, colours[i]);
    }
}

// A cell's colour where cells show as colours, with the overlays asked for. The halves of the
// colours and of the ramp are worked out once, so that a shaded cell is an add.
class MapRenderer::CellColours {
public:
    explicit CellColours(const Overlays& overlays)
        : overlays_(overlays), heights_(overlays.heights), unknown_(overlays.unknown_codes ? &unknown_codes() : nullptr)
    {
        for (std::size_t i = 0; i < rgb_.size(); ++i) {
            rgb_[i] = rgb_of(ElementCatalogue::colour_values()[i]);
            half_rgb_[i] = half_of(rgb_[i]);
        }
    }

    bool plain() const { return !overlays_.shaded() && unknown_ == nullptr; }
    QRgb plain_colour(const TerrainCell& cell) const { return rgb_[cell.colour_ref.index()]; }
    QRgb colour(const TerrainCell& cell, int x, int y) const
    {
        if (unknown_ != nullptr && (*unknown_)[cell.code])
            return unknown_mark;
        if (overlays_.relief != nullptr)
            return half_rgb_[cell.colour_ref.index()] + half_shade_of(overlays_, x, y);
        if (heights_ == nullptr)
            return rgb_[cell.colour_ref.index()];
        return half_rgb_[cell.colour_ref.index()] + half_ramp_[heights_->first(x, y)];
    }

    // The colours of n cells of row y from column x on, every step-th one (cell points at the
    // first): a loop made for the overlays that are on, so that no cell asks which are.
    void row(QRgb* out, const TerrainCell* cell, int x, int n, int step, int y) const
    {
        const auto ustep = static_cast<std::size_t>(step);
        if (overlays_.relief != nullptr) {
            for (int i = 0; i < n; ++i)
                out[i] = colour(cell[static_cast<std::size_t>(i) * ustep], x + i * step, y);
            return;
        }
        const std::uint8_t* first = nullptr;
        if (heights_ != nullptr)
            // A row's first height bytes are every other byte of the row's bytes.
            first = heights_->bytes().data() + static_cast<std::size_t>(y - 1) * ElevationMap::row_bytes
                    + 2 * static_cast<std::size_t>(x - 1);
        if (first == nullptr && unknown_ == nullptr)
            row_of<false, false>(out, cell, first, n, ustep);
        else if (first == nullptr)
            row_of<false, true>(out, cell, first, n, ustep);
        else if (unknown_ == nullptr)
            row_of<true, false>(out, cell, first, n, ustep);
        else
            row_of<true, true>(out, cell, first, n, ustep);
    }

private:
    template <bool heights, bool unknown>
    void row_of(QRgb* out, const TerrainCell* cell, const std::uint8_t* first, int n, std::size_t step) const
    {
        for (int i = 0; i < n; ++i) {
            const TerrainCell& c = cell[static_cast<std::size_t>(i) * step];
            QRgb colour
                = heights ? half_rgb_[c.colour_ref.index()] + half_ramp_[first[2 * static_cast<std::size_t>(i) * step]]
                          : rgb_[c.colour_ref.index()];
            if constexpr (unknown)
                colour = (*unknown_)[c.code] ? unknown_mark : colour;
            out[i] = colour;
        }
    }

    std::array<QRgb, ElementCatalogue::colour_count> rgb_{};
    std::array<QRgb, ElementCatalogue::colour_count> half_rgb_{};
    const std::array<QRgb, 256>& half_ramp_ = half_ramp();
    MapRenderer::Overlays overlays_;
    const ElevationMap* heights_;
    const std::array<bool, 256>* unknown_;
};

MapRenderer::MapRenderer(TileSource& tiles, int tiles_from) : tiles_(tiles), tiles_from_(tiles_from) {}

QRgb MapRenderer::rgb_of(Colour colour)
{
    // Red sits in the low byte: 0x204080 gives red 0x80, green 0x40 and blue 0x20.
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
    kept_.fill(QImage());
    kept_ready_.fill(false);
    sized_ = Sized();
}

void MapRenderer::forget_tiles(std::span<const PictureRef> pictures)
{
    for (const PictureRef picture : pictures) {
        const std::size_t i = picture.index();
        if (i >= picture_count)
            continue;
        kept_[i] = QImage();
        kept_ready_[i] = false;
        sized_.tiles[i] = QImage();
        sized_.ready[i] = false;
        sized_.weighted[i] = QImage();
        sized_.weighted_ready[i] = false;
    }
}

qint64 MapRenderer::tile_bytes() const
{
    qint64 bytes = 0;
    for (std::size_t i = 0; i < picture_count; ++i)
        if (kept_ready_[i] && !kept_[i].isNull() && kept_[i].cacheKey() != kept_sources_[i])
            bytes += kept_[i].sizeInBytes();
    for (std::size_t i = 0; i < picture_count; ++i) {
        const QImage& t = sized_.tiles[i];
        if (sized_.ready[i] && t.cacheKey() != kept_[i].cacheKey() && t.cacheKey() != sized_.placeholder.cacheKey())
            bytes += t.sizeInBytes();
        const QImage& h = sized_.weighted[i];
        if (sized_.weighted_ready[i] && h.cacheKey() != sized_.weighted_placeholder.cacheKey())
            bytes += h.sizeInBytes();
    }
    bytes += sized_.placeholder.sizeInBytes() + sized_.weighted_placeholder.sizeInBytes();
    return bytes;
}

const QImage& MapRenderer::kept_picture(PictureRef picture)
{
    const std::size_t i = picture.index();
    if (kept_ready_[i])
        return kept_[i];
    kept_ready_[i] = true;
    const QImage source = tiles_.tile(picture.text());
    kept_sources_[i] = source.cacheKey();
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        kept_[i] = QImage();
    else if (source.width() <= kLargestKept && source.height() <= kLargestKept)
        kept_[i] = source;
    else
        kept_[i] = opaque_at(source, kLargestKept);
    return kept_[i];
}

MapRenderer::Sized& MapRenderer::sized(int size)
{
    if (sized_.size != size) {
        sized_ = Sized();
        sized_.size = size;
    }
    return sized_;
}

const QImage& MapRenderer::tile(Sized& at, PictureRef picture)
{
    const std::size_t i = picture.index();
    if (at.ready[i])
        return at.tiles[i];
    at.ready[i] = true;
    const QImage& kept = kept_picture(picture);
    if (!kept.isNull())
        at.tiles[i] = opaque_at(kept, at.size);
    if (at.tiles[i].isNull()) {
        if (at.placeholder.isNull())
            at.placeholder = placeholder(at.size);
        at.tiles[i] = at.placeholder;
    }
    return at.tiles[i];
}

const QImage& MapRenderer::weighted_tile(Sized& at, PictureRef picture, unsigned by)
{
    // One weight at a time: the heights' half, or a picture's.
    if (at.weighted_by != by) {
        at.weighted_by = by;
        at.weighted.fill(QImage());
        at.weighted_ready.fill(false);
        at.weighted_placeholder = QImage();
    }
    const std::size_t i = picture.index();
    if (!at.weighted_ready[i]) {
        at.weighted_ready[i] = true;
        const QImage& t = tile(at, picture);
        if (t.cacheKey() != at.placeholder.cacheKey())
            at.weighted[i] = weighted_copy(t, by);
        // The placeholder's, shared, also for a tile whose copy found no memory.
        if (at.weighted[i].isNull()) {
            if (at.weighted_placeholder.isNull())
                at.weighted_placeholder = weighted_copy(placeholder(at.size), by);
            at.weighted[i] = at.weighted_placeholder;
        }
    }
    return at.weighted[i];
}

void MapRenderer::render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell)
{
    render(target, at, map, cells, pixels_per_cell, target.rect(), Overlays{});
}

void MapRenderer::render(QImage& target, QPoint at, const TerrainMap& map, const QRect& cells, int pixels_per_cell,
                         const QRect& clip, const Overlays& overlays)
{
    clear_upper_vector_halves();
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
    MixedPicture* picture = overlays.picture;
    const unsigned rest = picture != nullptr ? 256 - picture->weight() : 256;
    std::vector<QRgb> cells_row(picture != nullptr ? static_cast<std::size_t>(right - left + 1) : 0);
    std::vector<QRgb> row_colours(size > 1 ? static_cast<std::size_t>(v.last_x - v.first_x + 1) : 0);
    std::vector<QRgb> weighted_row(cells_row.size());
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const int top = std::max(at.y() + (y - cells.top()) * size, v.pixels.top());
        const int bottom = std::min(at.y() + (y - cells.top() + 1) * size - 1, v.pixels.bottom());
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(top));
        // The cells' colours from column `left` on: into the row, or with a picture, beside it.
        QRgb* row = picture != nullptr ? cells_row.data() : line + left;
        const TerrainCell* cell = map.row_from(v.first_x, y);
        const int count = v.last_x - v.first_x + 1;
        if (size == 1) {
            colours.row(row, cell, v.first_x, count, 1, y);
        } else {
            colours.row(row_colours.data(), cell, v.first_x, count, 1, y);
            spread_cells(row, row_colours.data(), count, size, cell_left - left, right - left + 1);
        }
        if (picture == nullptr) {
            // The other pixel rows of these cells are the same.
            for (int py = top + 1; py <= bottom; ++py)
                std::memcpy(target.scanLine(py) + left * sizeof(QRgb), line + left, span_bytes);
            continue;
        }
        // With a picture, the same cells under each row of it, weighted once: a row of the same
        // picture row too is the one above again.
        weigh_row(weighted_row.data(), cells_row.data(), right - left + 1, rest);
        PictureRow previous;
        for (int py = top; py <= bottom; ++py) {
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(py));
            const PictureRow over = picture_row(picture, py, left, right);
            if (py > top && over == previous) {
                std::memcpy(out + left, target.constScanLine(py - 1) + left * sizeof(QRgb), span_bytes);
                continue;
            }
            previous = over;
            if (!over.covers(left, right))
                std::memcpy(out + left, cells_row.data(), span_bytes);
            if (over.pixels != nullptr)
                add_row(out + over.first, weighted_row.data() + (over.first - left), over.pixels,
                        over.last - over.first + 1);
        }
    }
}

void MapRenderer::render_sampled(QImage& target, QPoint at, const TerrainMap& map, int cells_per_pixel,
                                 const QRect& clip, const Overlays& overlays)
{
    const int k = cells_per_pixel;
    if (k < 2 || target.depth() != 32)
        return;
    clear_upper_vector_halves();
    const QSize sampled((TerrainMap::width + k - 1) / k, (TerrainMap::height + k - 1) / k);
    const QRect pixels = QRect(at, sampled) & target.rect() & clip;
    if (pixels.isEmpty())
        return;
    const CellColours colours(overlays);
    for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
        const int y = 1 + (py - at.y()) * k;
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
        const int x = 1 + (pixels.left() - at.x()) * k;
        colours.row(line + pixels.left(), map.row_from(x, y), x, pixels.width(), k, y);
        if (overlays.picture != nullptr)
            mix_in(line, picture_row(overlays.picture, py, pixels.left(), pixels.right()),
                   256 - overlays.picture->weight());
    }
}

int MapRenderer::kept_size(int pixels_per_cell) { return std::clamp(pixels_per_cell, 1, kLargestKept); }

void MapRenderer::render_scaled(QImage& target, QPoint at, const TerrainMap& map, int pixels, int cells,
                                const QRect& clip, const Overlays& overlays)
{
    if (pixels < 1 || cells < 1 || target.depth() != 32)
        return;
    if (cells == 1)
        render(target, at, map, kWholeMap, pixels, clip, overlays);
    else if (pixels == 1)
        render_sampled(target, at, map, cells, clip, overlays);
    else if (pixels % cells == 0)
        render(target, at, map, kWholeMap, pixels / cells, clip, overlays);
    else
        render_between(target, at, map, pixels, cells, clip, overlays);
}

void MapRenderer::render_between(QImage& target, QPoint at, const TerrainMap& map, int pixels, int cells,
                                 const QRect& clip, const Overlays& overlays)
{
    const auto up = [](long long a, long long b) { return static_cast<int>((a + b - 1) / b); };
    const QSize size(up(std::int64_t{TerrainMap::width} * pixels, cells),
                     up(std::int64_t{TerrainMap::height} * pixels, cells));
    const QRect area = QRect(at, size) & target.rect() & clip;
    if (area.isEmpty())
        return;
    // Each pixel's cell (0-based), its place in the cell and the cell's length, along one way.
    struct Place {
        int cell;
        int offset;
        int length;
    };
    const auto places = [&](int first, int last, int origin) {
        std::vector<Place> out;
        out.reserve(static_cast<std::size_t>(last - first + 1));
        for (int p = first; p <= last; ++p) {
            const long long m = p - origin;
            const int cell = static_cast<int>(m * cells / pixels);
            const int start = up(std::int64_t{cell} * pixels, cells);
            out.push_back({cell, static_cast<int>(m) - start, up(std::int64_t{cell + 1} * pixels, cells) - start});
        }
        return out;
    };
    const std::vector<Place> columns = places(area.left(), area.right(), at.x());
    const std::vector<Place> rows = places(area.top(), area.bottom(), at.y());
    const int first_cell = columns.front().cell;
    const std::size_t count = static_cast<std::size_t>(columns.back().cell - first_cell + 1);

    MixedPicture* picture = overlays.picture;
    const unsigned rest = picture != nullptr ? 256 - picture->weight() : 256;
    if (!draws_tiles(pixels / cells)) {
        const CellColours colours(overlays);
        std::vector<QRgb> row_colours(count);
        PictureRow previous;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int py = area.top() + static_cast<int>(r);
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
            const PictureRow over = picture_row(picture, py, area.left(), area.right());
            // A row of the same cells (and picture) as the one above is that row again.
            if (r > 0 && rows[r].cell == rows[r - 1].cell && over == previous) {
                std::memcpy(line + area.left(),
                            target.constScanLine(area.top() + static_cast<int>(r) - 1) + area.left() * sizeof(QRgb),
                            static_cast<std::size_t>(area.width()) * sizeof(QRgb));
                continue;
            }
            const int y = rows[r].cell + 1;
            for (std::size_t i = 0; i < count; ++i) {
                const int x = first_cell + static_cast<int>(i) + 1;
                row_colours[i] = colours.colour(map.cell(x, y), x, y);
            }
            for (std::size_t c = 0; c < columns.size(); ++c)
                line[area.left() + static_cast<int>(c)]
                    = row_colours[static_cast<std::size_t>(columns[c].cell - first_cell)];
            mix_in(line, over, rest);
            previous = over;
        }
        return;
    }

    // Tiles kept at the larger of the two sizes; a cell of the smaller takes all but one of its
    // rows and columns, both edges, where the marks are, among them.
    const int kept = kept_size(up(pixels, cells));
    Sized& at_kept = sized(kept);
    const auto source = [kept](const Place& place) { return source_pixel(place.offset, place.length, kept); };
    std::vector<int> source_columns(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        source_columns[c] = source(columns[c]);
    const std::array<bool, 256>* unknown = overlays.unknown_codes ? &unknown_codes() : nullptr;
    const int frame = std::max(1, kept / 16);
    std::vector<const uchar*> row_tiles(count);
    std::vector<qsizetype> row_strides(count);
    std::vector<QRgb> row_shades(count, 0);
    std::vector<bool> row_unknown(count, false);
    int tiles_row = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Place& row = rows[r];
        const int y = row.cell + 1;
        if (y != tiles_row) {
            tiles_row = y;
            for (std::size_t i = 0; i < count; ++i) {
                const int x = first_cell + static_cast<int>(i) + 1;
                const TerrainCell& cell = map.cell(x, y);
                const QImage& tile = this->tile(at_kept, cell.picture);
                row_tiles[i] = tile.constBits();
                row_strides[i] = tile.bytesPerLine();
                if (overlays.shaded())
                    row_shades[i] = half_shade_of(overlays, x, y);
                row_unknown[i] = unknown != nullptr && (*unknown)[cell.code];
            }
        }
        const int source_row = source(row);
        const bool frame_row = row.offset < frame || row.offset >= row.length - frame;
        const int py = area.top() + static_cast<int>(r);
        auto* whole_line = reinterpret_cast<QRgb*>(target.scanLine(py));
        auto* line = whole_line + area.left();
        const auto framed = [&](std::size_t c, std::size_t i) {
            const Place& column = columns[c];
            return row_unknown[i] && (frame_row || column.offset < frame || column.offset >= column.length - frame);
        };
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto i = static_cast<std::size_t>(columns[c].cell - first_cell);
            QRgb pixel = reinterpret_cast<const QRgb*>(row_tiles[i] + source_row * row_strides[i])[source_columns[c]];
            if (overlays.shaded())
                pixel = half_of(pixel) + row_shades[i];
            if (framed(c, i) && picture == nullptr)
                pixel = unknown_mark;
            line[c] = pixel;
        }
        // The frames over the picture.
        if (picture != nullptr) {
            mix_in(whole_line, picture_row(picture, py, area.left(), area.right()), rest);
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (framed(c, static_cast<std::size_t>(columns[c].cell - first_cell)))
                    line[c] = unknown_mark;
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
    const auto in_frame_band = [&](int tile_row) { return tile_row < frame || tile_row >= size - frame; };
    const bool shaded = overlays.shaded();
    const bool grid = overlays.grid;
    // A mixed picture is added as the cells are drawn, to tiles weighted beforehand, in the rows it
    // covers from side to side; elsewhere, and over shaded cells, it is mixed into what is drawn.
    MixedPicture* picture = overlays.picture;
    const unsigned rest = picture != nullptr ? 256 - picture->weight() : 256;
    const bool fusable = picture != nullptr && !shaded;

    const std::size_t count = static_cast<std::size_t>(v.last_x - v.first_x + 1);
    // The cells the clip cuts are drawn one at a time; those between them, whole, together.
    const std::size_t first_whole = cell_left < left ? 1 : 0;
    const std::size_t end_whole
        = std::max(first_whole, cell_left + static_cast<int>(count) * size - 1 > right ? count - 1 : count);
    const WholeCells whole = shaded ? whole_cells_for<true>(size) : whole_cells_for<false>(size);
    const WholeCells mixed = fusable ? mixed_cells_for(size) : nullptr;
    std::vector<const uchar*> row_tiles(count);
    std::vector<qsizetype> row_strides(count);
    std::vector<const uchar*> row_weighted(fusable ? count : 0);
    std::vector<qsizetype> row_weighted_strides(fusable ? count : 0);
    std::vector<QRgb> row_shades(shaded ? count : 0);
    std::vector<std::size_t> row_unknown;            // the cells of the row whose code names no element
    std::array<QRgb, kLargestKept> shaded_source{};  // a kept row shaded, before it is repeated
    Sized& tiles = sized(kept);
    for (int y = v.first_y; y <= v.last_y; ++y) {
        const TerrainCell* cell = map.row_from(v.first_x, y);
        row_unknown.clear();
        bool tight = true;  // every tile's rows size pixels apart, as whole_cells takes them
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t p = cell[i].picture.index();
            const QImage& t = shaded ? (tiles.weighted_ready[p] && tiles.weighted_by == 128
                                            ? tiles.weighted[p]
                                            : weighted_tile(tiles, cell[i].picture, 128))
                                     : (tiles.ready[p] ? tiles.tiles[p] : tile(tiles, cell[i].picture));
            row_tiles[i] = t.constBits();
            row_strides[i] = t.bytesPerLine();
            tight = tight && row_strides[i] == static_cast<qsizetype>(kept * sizeof(QRgb));
            if (fusable) {
                const QImage& w = tiles.weighted_ready[p] && tiles.weighted_by == rest
                                      ? tiles.weighted[p]
                                      : weighted_tile(tiles, cell[i].picture, rest);
                row_weighted[i] = w.constBits();
                row_weighted_strides[i] = w.bytesPerLine();
                tight = tight && row_weighted_strides[i] == static_cast<qsizetype>(kept * sizeof(QRgb));
            }
            if (shaded)
                row_shades[i] = half_shade_of(overlays, v.first_x + static_cast<int>(i), y);
            if (unknown != nullptr && (*unknown)[cell[i].code])
                row_unknown.push_back(i);
        }
        const int cell_top = at.y() + (y - cells.top()) * size;
        const int top = std::max(cell_top, v.pixels.top());
        const int bottom = std::min(cell_top + size - 1, v.pixels.bottom());
        // One cell's part of a pixel row, the grid's pixel at its left included when it shows: with
        // the picture's row added to its weighted tile when `added` is given.
        const auto draw_cell = [&](QRgb* line, std::size_t i, int source_row, bool with_grid, const PictureRow* added) {
            const int px = cell_left + static_cast<int>(i) * size;
            const int from = std::max(px, left);
            const int to = std::min(px + size - 1, right);
            const auto* source = reinterpret_cast<const QRgb*>(
                added != nullptr ? row_weighted[i] + source_row * row_weighted_strides[i]
                                 : row_tiles[i] + source_row * row_strides[i]);
            QRgb* out = line + from;
            if (!repeat && !shaded) {
                std::memcpy(out, source + (from - px), static_cast<std::size_t>(to - from + 1) * sizeof(QRgb));
            } else if (!repeat) {
                shade_row(out, source + (from - px), to - from + 1, row_shades[i]);
            } else {
                if (shaded) {
                    shade_row(shaded_source.data(), source, kept, row_shades[i]);
                    source = shaded_source.data();
                }
                for (int c = from - px; c <= to - px; ++c)
                    *out++ = source[source_column[static_cast<std::size_t>(c)]];
            }
            if (added != nullptr)
                add_row(line + from, nullptr, added->pixels + (from - added->first), to - from + 1);
            if (with_grid && px >= left)
                line[px] = darker(line[px]);
        };
        int previous_source_row = -1;
        PictureRow previous_picture;
        for (int py = top; py <= bottom; ++py) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
            const int tile_row = py - cell_top;
            const int source_row = repeat ? tile_row * kept / size : tile_row;
            const PictureRow over = picture_row(picture, py, left, right);
            // A repeated row is the one above it again, frames and grid included, unless a frame
            // of an unknown code begins or ends between the two, or the picture differs.
            if (source_row == previous_source_row && over == previous_picture
                && (row_unknown.empty() || in_frame_band(tile_row) == in_frame_band(tile_row - 1))) {
                std::memcpy(line + left, target.constScanLine(py - 1) + left * sizeof(QRgb), span_bytes);
                continue;
            }
            previous_source_row = source_row;
            previous_picture = over;
            const bool fused = fusable && over.covers(left, right);
            if (fused && mixed != nullptr && tight) {
                for (std::size_t i = 0; i < first_whole; ++i)
                    draw_cell(line, i, source_row, grid, &over);
                const int first_pixel = cell_left + static_cast<int>(first_whole) * size;
                mixed(line + first_pixel, row_weighted.data() + first_whole, source_row,
                      over.pixels + (first_pixel - over.first), end_whole - first_whole, grid);
                for (std::size_t i = end_whole; i < count; ++i)
                    draw_cell(line, i, source_row, grid, &over);
            } else if (fused) {
                for (std::size_t i = 0; i < count; ++i)
                    draw_cell(line, i, source_row, grid, &over);
            } else {
                // The grid after the picture, over it.
                const bool grid_now = grid && over.pixels == nullptr;
                if (whole != nullptr && tight) {
                    for (std::size_t i = 0; i < first_whole; ++i)
                        draw_cell(line, i, source_row, grid_now, nullptr);
                    whole(line + cell_left + static_cast<int>(first_whole) * size, row_tiles.data() + first_whole,
                          source_row, shaded ? row_shades.data() + first_whole : nullptr, end_whole - first_whole,
                          grid_now);
                    for (std::size_t i = end_whole; i < count; ++i)
                        draw_cell(line, i, source_row, grid_now, nullptr);
                } else {
                    for (std::size_t i = 0; i < count; ++i)
                        draw_cell(line, i, source_row, grid_now, nullptr);
                }
                if (over.pixels != nullptr) {
                    mix_in(line, over, rest);
                    if (grid)
                        for (std::size_t i = 0; i < count; ++i)
                            if (const int px = cell_left + static_cast<int>(i) * size; px >= left)
                                line[px] = darker(line[px]);
                }
            }
            // A frame inside each cell whose code names no element, and the grid over it.
            for (const std::size_t i : row_unknown) {
                const int px = cell_left + static_cast<int>(i) * size;
                const int from = std::max(px, left);
                const int to = std::min(px + size - 1, right);
                // Pixels a to b of the row, those of them the clip lets through.
                const auto mark = [&](int a, int b) {
                    if (std::max(a, from) <= std::min(b, to))
                        std::fill(line + std::max(a, from), line + std::min(b, to) + 1, unknown_mark);
                };
                if (in_frame_band(tile_row)) {
                    mark(px, px + size - 1);
                } else {
                    mark(px, px + frame - 1);
                    mark(px + size - frame, px + size - 1);
                }
                if (grid && px >= left)
                    line[px] = darker(line[px]);
            }
            // The grid along the cells' first row, at once unless rows below repeat it.
            if (grid && tile_row == 0 && !repeat)
                darken_row(line + left, right - left + 1);
        }
        if (grid && repeat && cell_top >= v.pixels.top())
            darken_row(reinterpret_cast<QRgb*>(target.scanLine(cell_top)) + left, right - left + 1);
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
    // A row of 640 cells at 8 pixels takes 5,120 * 8 * 4 = 163,840 bytes, so a band holds 25 rows.
    // At 64 pixels one row exceeds the band size and the division gives 0, which the clamp raises
    // to 1.
    const int band_rows = static_cast<int>(std::clamp<qsizetype>(kBandBytes / row_bytes, 1, wanted.height()));
    QImage band(width, band_rows * pixels_per_cell, QImage::Format_RGB32);
    for (int y = wanted.top(); y <= wanted.bottom(); y += band_rows) {
        // The last band may hold fewer rows; the source rectangle below leaves out what the band
        // before it left in the rest of the image.
        const int rows = std::min(band_rows, wanted.bottom() - y + 1);
        const QRect part(wanted.left(), y, wanted.width(), rows);
        render(band, QPoint(0, 0), map, part, pixels_per_cell);
        painter.drawImage(corner + QPoint(0, (y - wanted.top()) * pixels_per_cell), band,
                          QRect(0, 0, width, rows * pixels_per_cell));
    }
}

}  // namespace quarnel
