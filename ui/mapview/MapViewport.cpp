/*
 * Converts between view pixels, map pixels and cells from the view's size, the map's offset and
 * the zoom. Points go through floating point, while the cell under a pixel and the pixels of a
 * cell are worked out in whole numbers, so that the two agree at every zoom. A change of zoom goes
 * through set_scale(), and set_offset() then holds the offset to a range that depends on zoom and
 * view size, so both must be set before it.
 */
#include "ui/mapview/MapViewport.h"

#include "model/TerrainMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quarnel {

namespace {

// Rounded down, for negative numbers too.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Rounding up is the negated floor of the negated number, with b above zero: for 5 and 4,
// floor_div(-5, 4) is -2, which gives 2.
int ceil_div(long long a, long long b) { return static_cast<int>(-floor_div(-a, b)); }

// a below b.
bool below(MapViewport::Scale a, MapViewport::Scale b)
{
    return static_cast<long long>(a.pixels) * b.cells < static_cast<long long>(b.pixels) * a.cells;
}

}  // namespace

QSize MapViewport::map_pixels() const
{
    return QSize(ceil_div(static_cast<long long>(TerrainMap::width) * scale_.pixels, scale_.cells),
                 ceil_div(static_cast<long long>(TerrainMap::height) * scale_.pixels, scale_.cells));
}

QRect MapViewport::map_rect() const { return QRect(-offset_, map_pixels()); }

QRect MapViewport::offset_range() const
{
    const QSize map = map_pixels();
    // Built from two corners because QRect's right() and bottom() then return them unchanged as
    // the largest offsets: a map 1000 pixels wide in a view of 800 may go from -400 to 600.
    return QRect(QPoint(-view_.width() / 2, -view_.height() / 2),
                 QPoint(map.width() - view_.width() / 2, map.height() - view_.height() / 2));
}

QPointF MapViewport::map_point(QPointF view_position) const
{
    const double cells_per_pixel = 1.0 / scale_.pixels_per_cell();
    return QPointF(1.0 + (view_position.x() + offset_.x()) * cells_per_pixel,
                   1.0 + (view_position.y() + offset_.y()) * cells_per_pixel);
}

QPoint MapViewport::cell_at(QPointF view_position) const
{
    // The cell whose pixels, as cell_pixels gives them, hold the pixel there: below a pixel a
    // cell, the one at the pixel's own corner.
    const auto cell = [&](double position, int offset) {
        // Floored before the cast, which would cut -0.5 to 0 and take a pixel left of the view for
        // its first.
        const long long pixel = static_cast<long long>(std::floor(position)) + offset;
        return static_cast<int>(floor_div(pixel * scale_.cells, scale_.pixels)) + 1;
    };
    return QPoint(cell(view_position.x(), offset_.x()), cell(view_position.y(), offset_.y()));
}

QPointF MapViewport::view_position(QPointF map_point) const
{
    const double pixels_per_cell = scale_.pixels_per_cell();
    return QPointF((map_point.x() - 1.0) * pixels_per_cell - offset_.x(),
                   (map_point.y() - 1.0) * pixels_per_cell - offset_.y());
}

QRect MapViewport::cell_pixels(const QRect& cells) const
{
    // A cell's first pixel is the first whose corner lies in it: below a pixel a cell, the one that
    // shows it, or the next.
    const auto edge = [&](int cell, int offset) {
        return ceil_div(static_cast<long long>(cell - 1) * scale_.pixels, scale_.cells) - offset;
    };
    // The end is one pixel before the next cell's first, so neighbours neither overlap nor leave a
    // gap. At one pixel for four cells, cell 13 covers map pixel 3 alone, and cell 14, whose edges
    // both fall on 4, gets an empty rectangle.
    return QRect(QPoint(edge(cells.left(), offset_.x()), edge(cells.top(), offset_.y())),
                 QPoint(edge(cells.right() + 1, offset_.x()) - 1, edge(cells.bottom() + 1, offset_.y()) - 1));
}

QRect MapViewport::visible_cells() const
{
    const QPoint first = cell_at(QPointF(0, 0));
    const QPoint last = cell_at(QPointF(view_.width() - 1, view_.height() - 1));
    return QRect(first, last) & QRect(1, 1, TerrainMap::width, TerrainMap::height);
}

int MapViewport::level_after(int steps) const
{
    const bool on_ladder = scale_ == levels[static_cast<std::size_t>(level_)];
    // Between two steps, level_ is the one below: the way down starts there.
    const int from = !on_ladder && steps < 0 ? level_ + 1 : level_;
    return std::clamp(from + steps, 0, static_cast<int>(levels.size()) - 1);
}

void MapViewport::set_scale(Scale scale)
{
    // In lowest terms a fitted zoom equals its ladder step member by member, as level_after()
    // compares them: 256 pixels for 128 cells becomes 2 for 1.
    const int g = std::gcd(scale.pixels, scale.cells);
    scale_ = {scale.pixels / g, scale.cells / g};
    level_ = 0;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i)
        if (!below(scale_, levels[static_cast<std::size_t>(i)]))
            level_ = i;
}

void MapViewport::set_view_size(QSize size)
{
    // The map point at the view's middle stays there.
    const QPointF middle = map_point(QPointF(view_.width() / 2.0, view_.height() / 2.0));
    view_ = size.expandedTo(QSize(1, 1));
    centre_on(middle);
}

void MapViewport::set_offset(QPoint offset)
{
    const QRect range = offset_range();
    offset_ = QPoint(std::clamp(offset.x(), range.left(), range.right()),
                     std::clamp(offset.y(), range.top(), range.bottom()));
}

void MapViewport::zoom_to(int level, QPointF anchor)
{
    // Taken before the zoom changes, as the anchor's map point depends on it. With point 101,
    // anchor 300 and 4 pixels a cell, the new offset is 100 * 4 - 300 = 100.
    const QPointF point = map_point(anchor);
    set_scale(levels[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(levels.size()) - 1))]);
    const double pixels_per_cell = scale_.pixels_per_cell();
    set_offset(QPoint(static_cast<int>(std::lround((point.x() - 1.0) * pixels_per_cell - anchor.x())),
                      static_cast<int>(std::lround((point.y() - 1.0) * pixels_per_cell - anchor.y()))));
}

void MapViewport::centre_on(QPointF map_point)
{
    const double pixels_per_cell = scale_.pixels_per_cell();
    set_offset(QPoint(static_cast<int>(std::lround((map_point.x() - 1.0) * pixels_per_cell - view_.width() / 2.0)),
                      static_cast<int>(std::lround((map_point.y() - 1.0) * pixels_per_cell - view_.height() / 2.0))));
}

void MapViewport::fit()
{
    // The map's width fills the view, or its height, whichever leaves the other inside it.
    const bool by_width = static_cast<long long>(view_.width()) * TerrainMap::height
                          <= static_cast<long long>(view_.height()) * TerrainMap::width;
    Scale s = by_width ? Scale{view_.width(), TerrainMap::width} : Scale{view_.height(), TerrainMap::height};
    if (below(s, levels.front()))
        s = levels.front();
    if (below(levels.back(), s))
        s = levels.back();
    set_scale(s);
    // Cells count from 1, so the map spans 1 to width + 1 and its middle lies at 1 + width / 2.
    centre_on(QPointF(1.0 + TerrainMap::width / 2.0, 1.0 + TerrainMap::height / 2.0));
}

}  // namespace quarnel
