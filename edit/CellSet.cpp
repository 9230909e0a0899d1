#include "edit/CellSet.h"

#include "model/TerrainMap.h"

#include <algorithm>

namespace quarnel {

namespace {

constexpr auto kWidth = static_cast<std::uint32_t>(TerrainMap::width);

}  // namespace

std::uint32_t CellSet::index_of(int x, int y)
{
    // Cell (3, 2) gives 1 * 640 + 2 = 642. Both coordinates must be at least 1, as a smaller one
    // would wrap round in unsigned arithmetic.
    return static_cast<std::uint32_t>(y - 1) * kWidth + static_cast<std::uint32_t>(x - 1);
}

CellSet CellSet::rectangle(const QRect& cells)
{
    CellSet set;
    // An invalid rectangle (corners the wrong way round) holds no cells, like an empty one.
    const QRect r = cells & QRect(1, 1, TerrainMap::width, TerrainMap::height);
    if (r.isEmpty())
        return set;
    // Rows 2 to 3 at full width become the single run 640 to 1920, which is 1,280 cells.
    if (r.left() == 1 && r.right() == TerrainMap::width) {
        // Whole rows follow each other in the map: one run for all of them.
        set.runs_.push_back({index_of(1, r.top()), index_of(1, r.bottom()) + kWidth});
    } else {
        set.runs_.reserve(static_cast<std::size_t>(r.height()));
        for (int y = r.top(); y <= r.bottom(); ++y)
            set.runs_.push_back({index_of(r.left(), y), index_of(r.right(), y) + 1});
    }
    set.size_ = static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
    set.bounds_ = r;
    return set;
}

CellSet CellSet::from_sorted_indices(std::span<const std::uint32_t> indices)
{
    CellSet set;
    if (indices.empty())
        return set;
    // A first pass counts the breaks so that the runs need one allocation. Indices {4, 5, 9} have
    // one break, hence two runs: 4 to 6 and 9 to 10.
    std::size_t run_count = 1;
    for (std::size_t i = 1; i < indices.size(); ++i)
        run_count += indices[i] != indices[i - 1] + 1 ? 1 : 0;
    set.runs_.reserve(run_count);
    Run run{indices[0], indices[0] + 1};
    for (std::size_t i = 1; i < indices.size(); ++i) {
        if (indices[i] == run.end) {
            ++run.end;
            continue;
        }
        set.runs_.push_back(run);
        run = {indices[i], indices[i] + 1};
    }
    set.runs_.push_back(run);
    set.size_ = indices.size();
    set.find_bounds();
    return set;
}

CellSet CellSet::from_runs(std::span<const Run> runs)
{
    CellSet set;
    for (const Run& run : runs) {
        if (run.end <= run.begin)
            continue;
        if (!set.runs_.empty() && set.runs_.back().end == run.begin)
            set.runs_.back().end = run.end;
        else
            set.runs_.push_back(run);
        set.size_ += run.end - run.begin;
    }
    set.find_bounds();
    return set;
}

CellSet CellSet::adopt_runs(std::vector<Run>&& runs)
{
    CellSet set;
    set.runs_ = std::move(runs);
    // Joined and emptied in place, each run kept where it ends up.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < set.runs_.size(); ++i) {
        const Run run = set.runs_[i];
        if (run.end <= run.begin)
            continue;
        if (kept > 0 && set.runs_[kept - 1].end == run.begin)
            set.runs_[kept - 1].end = run.end;
        else
            set.runs_[kept++] = run;
        set.size_ += run.end - run.begin;
    }
    set.runs_.resize(kept);
    set.find_bounds();
    return set;
}

void CellSet::find_bounds()
{
    if (runs_.empty())
        return;
    int left = TerrainMap::width, right = 1;
    for (const Run& r : runs_) {
        const auto first_column = static_cast<int>(r.begin % kWidth) + 1;
        const auto last_column = static_cast<int>((r.end - 1) % kWidth) + 1;
        // A run that wraps past a row's end covers both of the map's side columns.
        if (r.end - 1 - (r.begin - r.begin % kWidth) >= kWidth) {
            left = 1;
            right = TerrainMap::width;
        }
        left = std::min(left, first_column);
        right = std::max(right, last_column);
        // Nothing further widens them: a replace over the whole map has tens of thousands of runs.
        if (left == 1 && right == TerrainMap::width)
            break;
    }
    const auto top = static_cast<int>(runs_.front().begin / kWidth) + 1;
    const auto bottom = static_cast<int>((runs_.back().end - 1) / kWidth) + 1;
    bounds_ = QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace quarnel
