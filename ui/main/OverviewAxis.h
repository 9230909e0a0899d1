#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel {

// The cell a map coordinate lies in along an axis of `cells` cells, limited to 1 to cells; a value
// that is no number is none.
std::optional<int> cell_at(float units, int cells);

// One axis of the overview: which pixels of the drawing area each map cell covers. Cell c, 1 to
// cells, is the unit interval from c to c + 1, and a pixel belongs to the cell its centre lies in
// (a centre on the edge between two cells to the later one), so that the cells share the pixels
// out without gap or overlap. Rows are 0.82 pixels tall, so some hold no centre: such a cell
// paints the pixel under its first edge instead, and a single cell always shows.
//
// Everything is integer and computed once, so that the hot loops of a repaint only look up.
class OverviewAxis {
public:
    // A run of pixels, first to end - 1.
    struct Span {
        int first = 0;
        int end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    OverviewAxis(int cells, int pixels);

    int cells() const { return cells_; }
    int pixels() const { return pixels_; }

    // The pixels that cells c1 to c2 (1 <= c1 <= c2 <= cells) cover together: those whose centres
    // lie from the first edge of c1 to the far edge of c2, or, when there is none, the pixel under
    // the first edge of c1.
    Span span(int c1, int c2) const;

    // For a repaint that paints the cells 1, 1 + q, 1 + 2q, ... one by one in that order, q being 1
    // to 3: for every pixel, the index (cell - 1) of the last of them that paints it, or -1 where
    // none does.
    const std::vector<std::int16_t>& last_painters(int q) const;

    // The same as runs of pixels whose last painters are consecutive cells: pixels first_pixel
    // to first_pixel + count - 1 show cells (index) first_cell to first_cell + count - 1. At
    // q = 1 a run is some 25 pixels long, between the cells that cover two pixels.
    struct Run {
        std::int16_t first_pixel;
        std::int16_t first_cell;
        std::int16_t count;
    };
    const std::vector<Run>& painter_runs(int q) const;

private:
    int cells_;
    int pixels_;
    // centre_edges_[k], k = 0 to cells: the first pixel whose centre lies at or past the edge k
    // units from the start, the edge between cells k and k + 1.
    std::vector<int> centre_edges_;
    // last_painters(q) and painter_runs(q) for q = 1 to 3, the refresh's factors.
    std::vector<std::vector<std::int16_t>> painters_;
    std::vector<std::vector<Run>> runs_;
};

}  // namespace quarnel
