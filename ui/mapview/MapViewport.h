#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>

namespace quarnel {

// Where the map lies in the map view: its zoom, one of a fixed ladder from a pixel for every four
// cells each way to two tiles' size a cell, and the map pixel at the view's top-left corner. Map
// pixels run from 0 at the map's left and top edges; cell x starts at map pixel (x - 1) times the
// pixels a cell. The map may be moved until any of its points, its corners included, stands in the
// middle of the view, so that zooming about any point keeps that point where it is.
class MapViewport {
public:
    // A zoom: `pixels` pixels for every `cells` cells, one of the two being 1.
    struct Scale {
        int pixels;
        int cells;
        friend bool operator==(const Scale&, const Scale&) = default;
    };
    // clang-format off
    static constexpr std::array<Scale, 16> levels{{
        {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1},
        {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1}, {48, 1}, {64, 1}, {128, 1},
    }};
    // clang-format on

    int level() const { return level_; }
    Scale scale() const { return levels[static_cast<std::size_t>(level_)]; }
    QSize view_size() const { return view_; }
    QPoint offset() const { return offset_; }

    // The map's size in pixels at this zoom.
    QSize map_pixels() const;
    // The map's rectangle in view pixels.
    QRect map_rect() const;
    // The offsets the map may take: any map point as far as the view's middle.
    QRect offset_range() const;

    // The point of the map, in cells (cell x spans x to x + 1), under a view position; and the
    // cell that the pixel there shows, which may lie beyond the map.
    QPointF map_point(QPointF view_position) const;
    QPoint cell_at(QPointF view_position) const;
    // The view position of a map point in cells (the top-left corner of cell (x, y) is (x, y)).
    QPointF view_position(QPointF map_point) const;
    // The view pixels that cells (a rectangle of map cells) cover.
    QRect cell_pixels(const QRect& cells) const;
    // The cells that lie in the view, wholly or in part, within the map; empty when none does.
    QRect visible_cells() const;

    void set_view_size(QSize size);
    // Moves the map; the offset is held within offset_range().
    void set_offset(QPoint offset);
    // The zoom of that level (kept within the ladder), with the map point under `anchor` (a view
    // position) left where it is.
    void zoom_to(int level, QPointF anchor);
    // The map point (x, y) in cells at the view's middle.
    void centre_on(QPointF map_point);
    // The largest zoom that shows the whole map, centred.
    void fit();

private:
    QSize view_{1, 1};
    QPoint offset_;
    int level_ = 3;
};

}  // namespace quarnel
