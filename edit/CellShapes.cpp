#include "edit/CellShapes.h"

#include "edit/CellSelection.h"
#include "edit/RowBits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarnel {

namespace {

QPointF held_near_map(QPointF p)
{
    constexpr double kMargin = 2 * TerrainMap::width;
    return QPointF(std::clamp(p.x(), -kMargin, TerrainMap::width + kMargin),
                   std::clamp(p.y(), -kMargin, TerrainMap::height + kMargin));
}

}  // namespace

QRect cells_between(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRect brush_square(QPoint cell, int size)
{
    return QRect(cell - QPoint((size - 1) / 2, (size - 1) / 2), QSize(size, size));
}

std::vector<QPoint> cells_on_line(QPointF from, QPointF to)
{
    from = held_near_map(from);
    to = held_near_map(to);
    int x = static_cast<int>(std::floor(from.x()));
    int y = static_cast<int>(std::floor(from.y()));
    const int end_x = static_cast<int>(std::floor(to.x()));
    const int end_y = static_cast<int>(std::floor(to.y()));
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const int step_x = dx > 0 ? 1 : -1;
    const int step_y = dy > 0 ? 1 : -1;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // How far along the segment (0 to 1) the next column and the next row begin.
    double next_x = dx == 0 ? kNever : (step_x > 0 ? x + 1 - from.x() : from.x() - x) / std::abs(dx);
    double next_y = dy == 0 ? kNever : (step_y > 0 ? y + 1 - from.y() : from.y() - y) / std::abs(dy);
    const double delta_x = dx == 0 ? kNever : 1.0 / std::abs(dx);
    const double delta_y = dy == 0 ? kNever : 1.0 / std::abs(dy);

    std::vector<QPoint> cells;
    cells.reserve(static_cast<std::size_t>(std::abs(end_x - x) + std::abs(end_y - y) + 1));
    cells.emplace_back(x, y);
    // One step a column or row crossed: exactly as many as lie between the two cells.
    while (x != end_x || y != end_y) {
        if (y == end_y || (x != end_x && next_x < next_y)) {
            x += step_x;
            next_x += delta_x;
        } else {
            y += step_y;
            next_y += delta_y;
        }
        cells.emplace_back(x, y);
    }
    return cells;
}

namespace {

// Which of 64 cells hold `code`, a bit each (cell k in bit k); `other_word` is set when any of
// them holds the code in a word other than `word`. Four words a compare where the processor has
// SSE2: a byte a cell, packed into bits, took the pass over the whole map nearly twice as long.
std::uint64_t code_bits(const TerrainCell* cells, std::uint8_t code, CellWord::Word word, bool& other_word)
{
    const CellWord::Word code_mask = CellWord::Word{0xFF} << CellWord::code_shift;
    const CellWord::Word code_word = CellWord::Word{code} << CellWord::code_shift;
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(code_mask));
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(code_word));
    const __m128i whole = _mm_set1_epi32(static_cast<int>(word));
    __m128i others = _mm_setzero_si128();
    for (int g = 0; g < 4; ++g) {
        __m128i equal[4];
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16 * g + 4 * q));
            equal[q] = _mm_cmpeq_epi32(_mm_and_si128(v, mask), wanted);
            others = _mm_or_si128(others, _mm_andnot_si128(_mm_cmpeq_epi32(v, whole), equal[q]));
        }
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(equal[0], equal[1]), _mm_packs_epi32(equal[2], equal[3]));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << (16 * g);
    }
    other_word = other_word || _mm_movemask_epi8(others) != 0;
#else
    for (int k = 0; k < 64; ++k) {
        const CellWord::Word w = CellWord::of(cells[k]);
        const bool same = (w & code_mask) == code_word;
        bits |= std::uint64_t{same ? 1u : 0u} << k;
        other_word = other_word || (same && w != word);
    }
#endif
    return bits;
}

// The 4-connected region of cells that hold the code of cell (x, y), within the selection when
// given, as bits a row, rows top to bottom; and whether any cell of the map holds that code in a
// word other than the clicked cell's, learnt in the same pass over the cells.
struct RegionBits {
    std::vector<RowBits> region;
    int top = 0;
    int bottom = -1;
    bool other_words = false;
};

RegionBits region_bits(const TerrainMap& terrain, int x, int y, const CellSelection* within)
{
    RegionBits found;
    if (within != nullptr && !within->contains(x, y))
        return found;
    // Which cells hold the code, and which of them the region has taken so far, as bits a row.
    const TerrainCell& clicked = terrain.cell(x, y);
    const std::uint8_t code = clicked.code;
    const CellWord::Word word = CellWord::of(clicked);
    std::vector<RowBits> same(TerrainMap::height, RowBits{});
    found.region.assign(TerrainMap::height, RowBits{});
    std::vector<RowBits>& region = found.region;
    static_assert(TerrainMap::width % 64 == 0, "a row is whole words of bits");
    const TerrainCell* cell = terrain.cells().data();
    for (std::size_t r = 0; r < same.size(); ++r)
        for (std::size_t w = 0; w < same[r].size(); ++w) {
            const std::uint64_t bits = code_bits(cell, code, word, found.other_words);
            same[r][w] = within != nullptr ? bits & within->row(static_cast<int>(r) + 1)[w] : bits;
            cell += 64;
        }
    const auto open = [&](std::size_t r) {
        RowBits o;
        for (std::size_t w = 0; w < o.size(); ++w)
            o[w] = same[r][w] & ~region[r][w];
        return o;
    };
    // A row's stretch at a time, from seeds (0-based column, row) that the region does not hold.
    std::vector<std::pair<int, int>> seeds{{x - 1, y - 1}};
    int top = y - 1, bottom = y - 1;
    while (!seeds.empty()) {
        const auto [sc, sr] = seeds.back();
        seeds.pop_back();
        const RowBits row = open(static_cast<std::size_t>(sr));
        if ((row[static_cast<std::size_t>(sc / 64)] >> (sc % 64) & 1) == 0)
            continue;
        const int left = last_clear(row, sc) + 1;
        const int right = first_clear(row, sc) - 1;
        set_columns(region[static_cast<std::size_t>(sr)], left, right);
        top = std::min(top, sr);
        bottom = std::max(bottom, sr);
        for (const int nr : {sr - 1, sr + 1}) {
            if (nr < 0 || nr >= TerrainMap::height)
                continue;
            // One seed for each stretch of the region's cells beside this one.
            const RowBits beside = open(static_cast<std::size_t>(nr));
            for (int c = first_set(beside, left); c <= right; c = first_set(beside, first_clear(beside, c)))
                seeds.emplace_back(c, nr);
        }
    }
    found.top = top;
    found.bottom = bottom;
    return found;
}

// The stretches of the rows' set bits in map order, rows top to bottom.
CellSet cells_of_rows(const std::vector<RowBits>& rows, int top, int bottom)
{
    std::vector<CellSet::Run> runs;
    for (int r = top; r <= bottom; ++r) {
        const RowBits& row = rows[static_cast<std::size_t>(r)];
        const auto first = static_cast<std::uint32_t>(r * TerrainMap::width);
        for_each_stretch(row, [&](int begin, int end) {
            runs.push_back({first + static_cast<std::uint32_t>(begin), first + static_cast<std::uint32_t>(end)});
        });
    }
    return CellSet::adopt_runs(std::move(runs));
}

}  // namespace

CellSet same_code_region(const TerrainMap& terrain, int x, int y, const CellSelection* within)
{
    const RegionBits found = region_bits(terrain, x, y, within);
    return cells_of_rows(found.region, found.top, found.bottom);
}

FillCells cells_to_fill(const TerrainMap& terrain, int x, int y, CellWord::Word word, const CellSelection* within)
{
    const TerrainCell& clicked = terrain.cell(x, y);
    FillCells fill;
    // Laid over cells of its own code, the word changes only those that hold another: they are
    // told apart by reading them again, as are cells of the code that held other words.
    if (static_cast<std::uint8_t>(word >> CellWord::code_shift) == clicked.code) {
        fill.cells = same_code_region(terrain, x, y, within);
        return fill;
    }
    const CellWord::Word old = CellWord::of(clicked);
    const RegionBits found = region_bits(terrain, x, y, within);
    fill.cells = cells_of_rows(found.region, found.top, found.bottom);
    if (!found.other_words && fill.cells.size() != 0)
        fill.old_word = old;
    return fill;
}

}  // namespace quarnel
