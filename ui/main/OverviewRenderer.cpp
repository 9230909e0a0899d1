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

}  // namespace quarnel
