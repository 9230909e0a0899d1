/*
 * Keeps the selection as a bit a cell, with its count and bounds in step. Both forms of combine
 * empty it first for Replace, then set or clear stretches of columns row by row and recount at the
 * end; clear and select_all store the known results directly. Map coordinates count from 1, stored
 * rows and bit columns from 0.
 */
#include "edit/CellSelection.h"

#include <algorithm>
#include <bit>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);

}  // namespace

CellSelection::CellSelection() : rows_(TerrainMap::height, RowBits{}) {}

// The range test comes first, since row() indexes the rows with y as given.
bool CellSelection::contains(int x, int y) const { return kWholeMap.contains(x, y) && bit_at(row(y), x - 1); }

void CellSelection::clear()
{
    std::fill(rows_.begin(), rows_.end(), RowBits{});
    count_ = 0;
    bounds_ = QRect();
}

void CellSelection::select_all()
{
    RowBits full;
    full.fill(~std::uint64_t{0});
    std::fill(rows_.begin(), rows_.end(), full);
    count_ = TerrainMap::cell_count;
    bounds_ = kWholeMap;
}

void CellSelection::start(Combine how)
{
    if (how == Combine::Replace)
        clear();
}

void CellSelection::combine(const QRect& cells, Combine how)
{
    start(how);
    const QRect r = cells & kWholeMap;
    // Replace with a rectangle wholly off the map leaves nothing selected; Add and Remove then
    // change nothing.
    if (!r.isEmpty())
        for (int y = r.top(); y <= r.bottom(); ++y)
            set_columns(rows_[static_cast<std::size_t>(y - 1)], r.left() - 1, r.right() - 1, how != Combine::Remove);
    count_again();
}

void CellSelection::combine(const CellSet& cells, Combine how)
{
    start(how);
    for (const CellSet::Run& run : cells.runs())
        // A run may pass a row's end: a stretch of each row it crosses.
        for (std::uint32_t i = run.begin; i < run.end;) {
            // A run of 630 to 650 covers columns 630 to 639 of row 0, then columns 0 to 9 of row
            // 1.
            const std::uint32_t row_start = i - i % TerrainMap::width;
            const std::uint32_t end = std::min<std::uint32_t>(run.end, row_start + TerrainMap::width);
            set_columns(rows_[row_start / TerrainMap::width], static_cast<int>(i - row_start),
                        static_cast<int>(end - 1 - row_start), how != Combine::Remove);
            i = end;
        }
    count_again();
}

void CellSelection::count_again()
{
    // Counted afresh from the bits, as added cells may already be selected and removed ones may
    // not be.
    count_ = 0;
    int left = TerrainMap::width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < TerrainMap::height; ++y) {
        const RowBits& r = rows_[static_cast<std::size_t>(y)];
        std::size_t in_row = 0;
        for (const std::uint64_t w : r)
            in_row += static_cast<std::size_t>(std::popcount(w));
        if (in_row == 0)
            continue;
        count_ += in_row;
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first_set(r, 0));
        for (int w = row_words - 1; w >= 0; --w)
            if (r[static_cast<std::size_t>(w)] != 0) {
                // With bit 5 the highest set in word 1, 58 zeros lie above it: 64 + 63 - 58 is
                // column 69.
                right = std::max(right, w * 64 + 63 - std::countl_zero(r[static_cast<std::size_t>(w)]));
                break;
            }
    }
    bounds_ = count_ == 0 ? QRect() : QRect(QPoint(left + 1, top + 1), QPoint(right + 1, bottom + 1));
}

CellSet CellSelection::cells() const
{
    std::vector<CellSet::Run> runs;
    for (int y = 0; y < TerrainMap::height; ++y) {
        const auto first = static_cast<std::uint32_t>(y * TerrainMap::width);
        for_each_stretch(rows_[static_cast<std::size_t>(y)], [&](int begin, int end) {
            runs.push_back({first + static_cast<std::uint32_t>(begin), first + static_cast<std::uint32_t>(end)});
        });
    }
    // Stretches that meet across a row's end are joined here, so a full selection becomes one run.
    return CellSet::from_runs(runs);
}

}  // namespace quarnel
