#include "ui/main/OverviewRenderer.h"

#include "ui/main/OverviewCanvas.h"

#include <cstdint>

namespace quarnel {

void OverviewRenderer::paint(int q, ProgressSink& progress) const
{
    if (q < 1 || q > 3)
        return;
    progress.set_maximum(static_cast<float>(206500 / q));
    const int columns = (TerrainMap::width - 1) / q + 1;
    std::int32_t b = 1;
    for (int y = 1; y <= TerrainMap::height; y += q) {
        // One report per row of samples: the values b, b + q, ... that the cells take in turn.
        progress.set_values(b, q, columns);
        b += q * columns;
        for (int x = 1; x <= TerrainMap::width; x += q) {
            const auto fx = static_cast<float>(x);
            const auto fy = static_cast<float>(y);
            canvas_.fill_box(fx, fy, fx, fy, map_.cell(x, y).colour());
        }
    }
}

void OverviewRenderer::paint_cells(int x1, int y1, int x2, int y2) const
{
    for (int y = y1; y <= y2; ++y) {
        int from = x1;
        while (from <= x2) {
            const ColourRef colour = map_.cell(from, y).colour_ref;
            int to = from;
            while (to < x2 && map_.cell(to + 1, y).colour_ref == colour)
                ++to;
            canvas_.fill_box(static_cast<float>(from), static_cast<float>(y), static_cast<float>(to),
                             static_cast<float>(y), colour.value());
            from = to + 1;
        }
    }
}

}  // namespace quarnel
