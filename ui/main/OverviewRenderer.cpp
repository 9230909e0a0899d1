#include "ui/main/OverviewRenderer.h"

#include "ui/main/OverviewCanvas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quarnel {

namespace {

// A cell holds its colour as an index into the catalogue's few colours: this table turns the
// index straight into the image's pixel, with no look into the catalogue per cell.
std::array<QRgb, 256> pixel_of_colour_index()
{
    std::array<QRgb, 256> rgb_of_index{};
    const auto& colours = ElementCatalogue::colour_values();
    for (std::size_t i = 0; i < colours.size(); ++i)
        rgb_of_index[i] = OverviewCanvas::rgb_of(colours[i]);
    return rgb_of_index;
}

}  // namespace

void OverviewRenderer::paint(int q, ProgressSink& progress) const
{
    if (q < 1 || q > 3)
        return;
    progress.set_maximum(static_cast<float>(206500 / q));

    const std::array<QRgb, 256> rgb_of_index = pixel_of_colour_index();

    // Painting the sampled cells one after another leaves each pixel in the colour of the last
    // one that paints it: the last sampled row of its pixel row, and in that row the last
    // sampled column of its pixel column. So each pixel is written once, from these tables.
    const std::vector<OverviewAxis::Run>& column_runs = OverviewCanvas::columns().painter_runs(q);
    const std::vector<std::int16_t>& row_of_pixel = OverviewCanvas::rows().last_painters(q);
    const OverviewCanvas::Lines lines = canvas_.lines();
    const TerrainCell* cells = map_.cells().data();
    const int columns = (TerrainMap::width - 1) / q + 1;
    std::int32_t b = 1;
    int py = 0;
    for (int y = 1; y <= TerrainMap::height; y += q) {
        // One report per row of samples: the values b, b + q, ... that the cells take in turn.
        progress.set_values(b, q, columns);
        b += q * columns;
        // The pixel rows whose last painter is this row come next, in order.
        for (; py < OverviewCanvas::area_height && row_of_pixel[static_cast<std::size_t>(py)] < y; ++py) {
            if (row_of_pixel[static_cast<std::size_t>(py)] != y - 1)
                continue;
            const TerrainCell* row = cells + static_cast<std::ptrdiff_t>(y - 1) * TerrainMap::width;
            QRgb* line = lines.line(py);
            for (const OverviewAxis::Run& run : column_runs) {
                const TerrainCell* from = row + run.first_cell;
                QRgb* to = line + run.first_pixel;
                int i = 0;
                for (; i + 4 <= run.count; i += 4) {
                    const QRgb c0 = rgb_of_index[from[i].colour_ref.index()];
                    const QRgb c1 = rgb_of_index[from[i + 1].colour_ref.index()];
                    const QRgb c2 = rgb_of_index[from[i + 2].colour_ref.index()];
                    const QRgb c3 = rgb_of_index[from[i + 3].colour_ref.index()];
                    to[i] = c0;
                    to[i + 1] = c1;
                    to[i + 2] = c2;
                    to[i + 3] = c3;
                }
                for (; i < run.count; ++i)
                    to[i] = rgb_of_index[from[i].colour_ref.index()];
            }
        }
    }
    canvas_.painted(QRect(0, 0, OverviewCanvas::area_width, OverviewCanvas::area_height));
}

void OverviewRenderer::paint_cells(int x1, int y1, int x2, int y2) const
{
    // Every pixel the cells cover shows what a refresh with 1 leaves there: the colour of the last
    // cell that paints it, which is outside the rectangle where a row below shares its pixel row.
    const OverviewAxis::Span xs = OverviewCanvas::columns().span(x1, x2);
    const OverviewAxis::Span ys = OverviewCanvas::rows().span(y1, y2);
    // The columns as runs of pixels that show cells side by side, cut to the span: a loop over
    // cells, not a look-up of each pixel's cell.
    std::vector<OverviewAxis::Run> runs;
    for (OverviewAxis::Run run : OverviewCanvas::columns().painter_runs(1)) {
        const int first = std::max<int>(run.first_pixel, xs.first);
        const int end = std::min<int>(run.first_pixel + run.count, xs.end);
        if (first >= end)
            continue;
        run.first_cell = static_cast<std::int16_t>(run.first_cell + first - run.first_pixel);
        run.first_pixel = static_cast<std::int16_t>(first);
        run.count = static_cast<std::int16_t>(end - first);
        runs.push_back(run);
    }
    const std::vector<std::int16_t>& row_of_pixel = OverviewCanvas::rows().last_painters(1);
    const std::array<QRgb, 256> rgb_of_index = pixel_of_colour_index();
    const OverviewCanvas::Lines lines = canvas_.lines();
    const TerrainCell* cells = map_.cells().data();
    for (int py = ys.first; py < ys.end; ++py) {
        const TerrainCell* row
            = cells + static_cast<std::ptrdiff_t>(row_of_pixel[static_cast<std::size_t>(py)]) * TerrainMap::width;
        QRgb* line = lines.line(py);
        for (const OverviewAxis::Run& run : runs) {
            QRgb* out = line + run.first_pixel;
            const TerrainCell* cell = row + run.first_cell;
            for (int k = 0; k < run.count; ++k)
                out[k] = rgb_of_index[cell[k].colour_ref.index()];
        }
    }
    canvas_.painted(QRect(xs.first, ys.first, xs.end - xs.first, ys.end - ys.first));
}

}  // namespace quarnel
