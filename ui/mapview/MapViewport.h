#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>

namespace quarnel {

// Where the map lies in the map view: its zoom, and the map pixel at the view's top-left corner.
// The zoom is one of a fixed ladder from a pixel for every four cells each way to two tiles' size
// a cell, or the one that fits the whole map into the view, which may be any fraction of a pixel
// a cell. Map pixels run from 0 at the map's left and top edges; cell x starts at map pixel
// (x - 1) times the pixels a cell, rounded up. The map may be moved until any of its points, its
// corners included, stands in the middle of the view, so that zooming about any point keeps that
// point where it is.
class MapViewport {
public:
    // A zoom: `pixels` pixels for every `cells` cells.
    struct Scale {
        int pixels;
        int cells;
        double pixels_per_cell() const { return static_cast<double>(pixels) / cells; }
        // At or above this many pixels a cell.
        bool at_least(int pixels_a_cell) const { return pixels >= pixels_a_cell * cells; }
        friend bool operator==(const Scale&, const Scale&) = default;
    };
    // clang-format off
    static constexpr std::array<Scale, 16> levels{{
        {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1},
        {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1}, {48, 1}, {64, 1}, {128, 1},
    }};
    // clang-format on

    // The ladder's step of the zoom, or, for a zoom between two steps, the step below it.
    int level() const { return level_; }
    // The ladder's step `steps` steps from the zoom, held within the ladder: from a zoom between
    // two steps, the first step up is the one above it and the first down the one below.
    int level_after(int steps) const;
    Scale scale() const { return scale_; }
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
    // position) left where it is as far as the offsets allow.
    void zoom_to(int level, QPointF anchor);
    // The map point (x, y) in cells at the view's middle.
    void centre_on(QPointF map_point);
    // The largest zoom that shows the whole map (at least the ladder's farthest), centred.
    void fit();

private:
    void set_scale(Scale scale);

    QSize view_{1, 1};
    QPoint offset_;
    Scale scale_ = levels[3];
    int level_ = 3;
};

}  // namespace quarnel
