/*
 * Rounds each cell edge to a whole pixel once, then replays the paint order for each factor so
 * that a repaint can look up its pixels. The constructor must fill the edges first, because span
 * reads them while the tables are built.
 */
#include "ui/main/OverviewAxis.h"

#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {
constexpr int kLargestFactor = 3;
}

OverviewAxis::OverviewAxis(int cells, int pixels) : cells_(cells), pixels_(pixels), centre_edges_(cells + 1)
{
    // Pixel i's centre lies (i + 1/2) * cells / pixels units from the start; it is at or past edge
    // k when (2i + 1) * cells >= 2k * pixels.
    const long long twice_cells = 2LL * cells;
    for (int k = 0; k <= cells; ++k) {
        // Rounding up gives the first centre at or past the edge: with 320 cells on 263 pixels, k
        // = 3 gives (1578 - 320) / 640, so pixel 2.
        const long long numerator = 2LL * k * pixels - cells;
        centre_edges_[static_cast<std::size_t>(k)]
            = numerator <= 0 ? 0 : static_cast<int>((numerator + twice_cells - 1) / twice_cells);
    }
    for (int q = 1; q <= kLargestFactor; ++q) {
        std::vector<std::int16_t> painter(static_cast<std::size_t>(pixels), -1);
        for (int c = 1; c <= cells; c += q) {
            const Span s = span(c, c);
            // Later cells overwrite earlier ones: in that example rows 2 and 3 both claim pixel 1,
            // and row 3 keeps it at q = 1.
            std::fill(painter.begin() + s.first, painter.begin() + s.end, static_cast<std::int16_t>(c - 1));
        }
        std::vector<Run> runs;
        for (int p = 0; p < pixels; ++p) {
            const std::int16_t c = painter[static_cast<std::size_t>(p)];
            if (c < 0)
                continue;
            // A cell's second pixel repeats its index, so it starts a new run, as does a pixel
            // after a gap.
            if (!runs.empty() && runs.back().first_pixel + runs.back().count == p
                && runs.back().first_cell + runs.back().count == c)
                ++runs.back().count;
            else
                runs.push_back(Run{static_cast<std::int16_t>(p), c, 1});
        }
        painters_.push_back(std::move(painter));
        runs_.push_back(std::move(runs));
    }
}

OverviewAxis::Span OverviewAxis::span(int c1, int c2) const
{
    const Span centres{centre_edges_[static_cast<std::size_t>(c1 - 1)], centre_edges_[static_cast<std::size_t>(c2)]};
    if (centres.first < centres.end)
        return centres;
    // The pixel under edge c1 - 1, whose span holds the point (c1 - 1) * pixels / cells.
    const int under = std::min(static_cast<int>(static_cast<long long>(c1 - 1) * pixels_ / cells_), pixels_ - 1);
    return {under, under + 1};
}

const std::vector<std::int16_t>& OverviewAxis::last_painters(int q) const
{
    // A factor outside 1 to 3 gets the nearest table.
    return painters_[static_cast<std::size_t>(std::clamp(q, 1, kLargestFactor) - 1)];
}

const std::vector<OverviewAxis::Run>& OverviewAxis::painter_runs(int q) const
{
    return runs_[static_cast<std::size_t>(std::clamp(q, 1, kLargestFactor) - 1)];
}

std::optional<int> cell_at(float units, int cells)
{
    if (std::isnan(units))
        return std::nullopt;
    const float whole = std::floor(units);
    // Limits are tested as floats, since converting an infinite or huge value to int is undefined.
    if (!(whole >= 1.0f))
        return 1;
    if (whole >= static_cast<float>(cells))
        return cells;
    return static_cast<int>(whole);
}

}  // namespace quarnel
