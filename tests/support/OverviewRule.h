#pragma once

// The overview's painting rule, stated plainly for tests that check the canvas's pixels. The
// drawing area is 665 x 263 pixels for 640 x 320 map units; map cell (x, y) is the unit square
// from (x, y) to (x + 1, y + 1). A box over cells x1..x2, y1..y2 paints every pixel whose centre
// lies in that area (an edge counts to the cell after it); along an axis where no centre lies in
// it, the pixel under the box's first edge. Computed pixel by pixel in exact integers.

#include "model/TerrainMap.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <vector>

namespace quarnel::test {

inline constexpr int kOverviewWidth = 665;
inline constexpr int kOverviewHeight = 263;

// Where the map point (x, y) lies in the canvas widget (the border is 2 pixels).
inline QPointF widget_point(float x, float y)
{
    return QPointF(2.0 + (x - 1.0) * kOverviewWidth / 640.0, 2.0 + (y - 1.0) * kOverviewHeight / 320.0);
}

// 0x00BBGGRR as the canvas's image holds it.
inline QRgb overview_rgb(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

// The pixels first .. end - 1 of one axis (`cells` units over `pixels` pixels) that cells c1..c2 paint.
struct AxisPixels {
    int first = 0;
    int end = 0;
};
inline AxisPixels axis_pixels(int c1, int c2, int cells, int pixels)
{
    AxisPixels out{-1, -1};
    for (int p = 0; p < pixels; ++p) {
        // Pixel p's centre lies (p + 1/2) * cells / pixels units past the first edge, which is the
        // map coordinate 1; cells c1..c2 span the coordinates c1 to c2 + 1.
        const long long centre = (2LL * p + 1) * cells;
        if (centre >= 2LL * (c1 - 1) * pixels && centre < 2LL * c2 * pixels) {
            if (out.first < 0)
                out.first = p;
            out.end = p + 1;
        }
    }
    if (out.first < 0) {
        out.first = static_cast<int>(static_cast<long long>(c1 - 1) * pixels / cells);
        out.end = out.first + 1;
    }
    return out;
}

// The pixels the box over cells x1..x2, y1..y2 (in order) paints.
inline QRect box_pixels(int x1, int y1, int x2, int y2)
{
    const AxisPixels across = axis_pixels(x1, x2, TerrainMap::width, kOverviewWidth);
    const AxisPixels down = axis_pixels(y1, y2, TerrainMap::height, kOverviewHeight);
    return QRect(QPoint(across.first, down.first), QPoint(across.end - 1, down.end - 1));
}

// What painting every q-th cell of every q-th row, row by row from (1, 1), each as a box of its
// own in its colour, makes of `image`.
inline QImage paint_cells_in_turn(QImage image, const TerrainMap& map, int q)
{
    std::vector<AxisPixels> columns, rows;
    for (int x = 1; x <= TerrainMap::width; ++x)
        columns.push_back(axis_pixels(x, x, TerrainMap::width, kOverviewWidth));
    for (int y = 1; y <= TerrainMap::height; ++y)
        rows.push_back(axis_pixels(y, y, TerrainMap::height, kOverviewHeight));
    for (int y = 1; y <= TerrainMap::height; y += q)
        for (int x = 1; x <= TerrainMap::width; x += q) {
            const AxisPixels& across = columns[static_cast<std::size_t>(x - 1)];
            const AxisPixels& down = rows[static_cast<std::size_t>(y - 1)];
            const QRgb rgb = overview_rgb(map.cell(x, y).colour());
            for (int py = down.first; py < down.end; ++py)
                for (int px = across.first; px < across.end; ++px)
                    image.setPixel(px, py, rgb);
        }
    return image;
}

// The pixels of `image` that are not `colour`.
inline int pixels_other_than(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            n += image.pixel(px, py) != colour;
    return n;
}

}  // namespace quarnel::test
