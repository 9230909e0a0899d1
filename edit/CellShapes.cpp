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

CellSet same_code_region(const TerrainMap& terrain, int x, int y, const CellSelection* within)
{
    if (within != nullptr && !within->contains(x, y))
        return {};
    // Which cells hold the code, and which of them the region has taken so far, as bits a row.
    const std::uint8_t code = terrain.cell(x, y).code;
    std::vector<RowBits> same(TerrainMap::height, RowBits{});
    std::vector<RowBits> region(TerrainMap::height, RowBits{});
    static_assert(TerrainMap::width % 64 == 0, "a row is whole words of bits");
    // A byte for each of 64 cells, from their words read whole so that the loop widens, then eight
    // of those bytes (each 0 or 1) into eight bits by one multiplication.
    const TerrainCell* cell = terrain.cells().data();
    for (std::size_t r = 0; r < same.size(); ++r)
        for (std::size_t w = 0; w < same[r].size(); ++w) {
            std::array<std::uint8_t, 64> equal;
            for (std::size_t b = 0; b < equal.size(); ++b) {
                CellWord::Word word;
                std::memcpy(&word, static_cast<const void*>(cell + b), sizeof word);
                equal[b] = static_cast<std::uint8_t>((word >> CellWord::code_shift & 0xFFu) == code);
            }
            std::uint64_t bits = 0;
            for (std::size_t g = 0; g < 8; ++g) {
                std::uint64_t eight;
                std::memcpy(&eight, equal.data() + 8 * g, sizeof eight);
                bits |= (eight * 0x0102040810204080u) >> 56 << (8 * g);
            }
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
    // The region's stretches in map order.
    std::vector<CellSet::Run> runs;
    for (int r = top; r <= bottom; ++r) {
        const RowBits& row = region[static_cast<std::size_t>(r)];
        const auto first = static_cast<std::uint32_t>(r * TerrainMap::width);
        for_each_stretch(row, [&](int begin, int end) {
            runs.push_back({first + static_cast<std::uint32_t>(begin), first + static_cast<std::uint32_t>(end)});
        });
    }
    return CellSet::from_runs(runs);
}

}  // namespace quarnel
