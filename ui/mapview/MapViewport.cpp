#include "ui/mapview/MapViewport.h"

#include "model/TerrainMap.h"

#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {

// Rounded down, for negative numbers too.
int floor_div(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

}  // namespace

QSize MapViewport::map_pixels() const
{
    const Scale s = scale();
    return QSize((TerrainMap::width * s.pixels + s.cells - 1) / s.cells,
                 (TerrainMap::height * s.pixels + s.cells - 1) / s.cells);
}

QRect MapViewport::map_rect() const { return QRect(-offset_, map_pixels()); }

QRect MapViewport::offset_range() const
{
    const QSize map = map_pixels();
    return QRect(QPoint(-view_.width() / 2, -view_.height() / 2),
                 QPoint(map.width() - view_.width() / 2, map.height() - view_.height() / 2));
}

QPointF MapViewport::map_point(QPointF view_position) const
{
    const Scale s = scale();
    const double cells_per_pixel = static_cast<double>(s.cells) / s.pixels;
    return QPointF(1.0 + (view_position.x() + offset_.x()) * cells_per_pixel,
                   1.0 + (view_position.y() + offset_.y()) * cells_per_pixel);
}

QPoint MapViewport::cell_at(QPointF view_position) const
{
    // The pixel's own corner: below a pixel a cell, the cell a pixel shows is the one at its corner.
    const QPointF p = map_point(QPointF(std::floor(view_position.x()), std::floor(view_position.y())));
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

QPointF MapViewport::view_position(QPointF map_point) const
{
    const Scale s = scale();
    const double pixels_per_cell = static_cast<double>(s.pixels) / s.cells;
    return QPointF((map_point.x() - 1.0) * pixels_per_cell - offset_.x(),
                   (map_point.y() - 1.0) * pixels_per_cell - offset_.y());
}

QRect MapViewport::cell_pixels(const QRect& cells) const
{
    // The first pixel of a cell's column at a sampled zoom is the one that shows it, or the next.
    const Scale s = scale();
    const auto edge = [&](int cell, int offset) {
        return floor_div(static_cast<long long>(cell - 1) * s.pixels + s.cells - 1, s.cells) - offset;
    };
    return QRect(QPoint(edge(cells.left(), offset_.x()), edge(cells.top(), offset_.y())),
                 QPoint(edge(cells.right() + 1, offset_.x()) - 1, edge(cells.bottom() + 1, offset_.y()) - 1));
}

QRect MapViewport::visible_cells() const
{
    const QPoint first = cell_at(QPointF(0, 0));
    const QPoint last = cell_at(QPointF(view_.width() - 1, view_.height() - 1));
    return QRect(first, last) & QRect(1, 1, TerrainMap::width, TerrainMap::height);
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
    const QPointF point = map_point(anchor);
    level_ = std::clamp(level, 0, static_cast<int>(levels.size()) - 1);
    const Scale s = scale();
    const double pixels_per_cell = static_cast<double>(s.pixels) / s.cells;
    set_offset(QPoint(static_cast<int>(std::lround((point.x() - 1.0) * pixels_per_cell - anchor.x())),
                      static_cast<int>(std::lround((point.y() - 1.0) * pixels_per_cell - anchor.y()))));
}

void MapViewport::centre_on(QPointF map_point)
{
    const Scale s = scale();
    const double pixels_per_cell = static_cast<double>(s.pixels) / s.cells;
    set_offset(QPoint(static_cast<int>(std::lround((map_point.x() - 1.0) * pixels_per_cell - view_.width() / 2.0)),
                      static_cast<int>(std::lround((map_point.y() - 1.0) * pixels_per_cell - view_.height() / 2.0))));
}

void MapViewport::fit()
{
    // From the closest down, to the farthest when none shows it all.
    for (level_ = static_cast<int>(levels.size()) - 1; level_ > 0; --level_) {
        const QSize map = map_pixels();
        if (map.width() <= view_.width() && map.height() <= view_.height())
            break;
    }
    centre_on(QPointF(1.0 + TerrainMap::width / 2.0, 1.0 + TerrainMap::height / 2.0));
}

}  // namespace quarnel
