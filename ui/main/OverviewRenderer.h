#pragma once

#include "model/ProgressSink.h"
#include "model/TerrainMap.h"

namespace quarnel {

class OverviewCanvas;

// Paints the map on the overview canvas, each sampled cell as a box of its own in its element's
// colour. The canvas only holds and shows pixels; what they are drawn from lives here.
class OverviewRenderer {
public:
    OverviewRenderer(const TerrainMap& map, OverviewCanvas& canvas) : map_(map), canvas_(canvas) {}

    // Paints every q-th cell of every q-th row from (1, 1), q being 1 to 3, as fill_box with both
    // corners at the cell would, one cell after another: the pixels come out the same, written
    // straight into the canvas's lines and shown in one repaint. The progress runs to 206500 / q:
    // each sampled cell counts q, one report a row. Any other q paints and reports nothing.
    void paint(int q, ProgressSink& progress) const;
    // Paints the pixels that columns x1..x2 of rows y1..y2 cover as quality 1 would leave them,
    // without progress, in one repaint.
    void paint_cells(int x1, int y1, int x2, int y2) const;

private:
    const TerrainMap& map_;
    OverviewCanvas& canvas_;
};

}  // namespace quarnel
