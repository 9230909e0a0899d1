#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace quarnel {

// A picture shown under the map's cells to trace over (a map of the region, a drawing): no part of
// the map, never written into its files. It lies over a rectangle of cells, the whole map or the
// cells between two corners, stretched to them, and shows through the cells at its opacity: at 0 %
// the cells alone, at 100 % the picture alone, between them each channel of a pixel the mix of
// the two, rounded (the opacity taken in 256ths: 50 % is half and half, halves rounded up).
//
// It is kept once, at most largest_kept pixels (a larger picture is reduced as it is read, its
// shape kept); each view draws it through a ReferenceLayer of its own, which keeps it at the size
// it covers at the zoom drawn last where that is smaller, as tiles are kept per zoom.
class ReferencePicture {
public:
    // 4,194,304 pixels: 16 MiB.
    static constexpr qint64 largest_kept = qint64{4} << 20;

    bool empty() const { return picture_.isNull(); }
    // Format_RGB32.
    const QImage& picture() const { return picture_; }
    // A picture of at most largest_kept pixels (a larger one is refused: nothing changes), in any
    // format: transparent parts show black.
    bool set_picture(const QImage& picture);
    void clear()
    {
        picture_ = QImage();
        ++revision_;
    }

    // The cells it lies over, within the map: the whole map at first.
    const QRect& cells() const { return cells_; }
    void set_cells(const QRect& cells);
    // 0 to 100.
    int opacity() const { return opacity_; }
    void set_opacity(int percent);
    // Shown or put away, as its key toggles it.
    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }
    // Whether a view draws anything of it.
    bool draws() const { return !empty() && shown_ && opacity_ > 0; }
    // Changes with the picture and its cells, so that a view knows its copies are out of date.
    std::uint64_t revision() const { return revision_; }

private:
    QImage picture_;
    QRect cells_{1, 1, 640, 320};
    int opacity_ = 50;
    bool shown_ = true;
    std::uint64_t revision_ = 1;
};

// One view's drawing of the reference picture. It keeps the picture at the size it covers at the
// zoom drawn last where that is the smaller, and the picture's pixels as they fall on the view at
// its zoom and place (at most the view's size), so that a repaint of a view that has not moved
// only mixes them in.
class ReferenceLayer {
public:
    // Where the map lies in the view: the view's size, the map's top-left corner (a view position)
    // and the zoom, `pixels` pixels for every `cells` cells, cell x from pixel (x - 1) * pixels /
    // cells rounded up, as the map view lays them.
    struct Place {
        QSize view;
        QPoint map_at;
        int pixels = 1;
        int cells = 1;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // Mixes the picture into `target` (32 bits a pixel, taken as opaque), in which view position p
    // is pixel p + origin, where its cells lie within `clip` (view positions).
    void draw(const ReferencePicture& reference, const Place& place, QImage& target, QPoint origin, const QRect& clip);
    // The bytes it keeps beside the picture.
    qint64 bytes() const;

private:
    bool show(const ReferencePicture& reference, const Place& place);

    // The picture at the size it covers, where that is no larger than the kept one either way.
    QImage scaled_;
    std::uint64_t scaled_of_ = 0;
    // The view's pixels of it, over shown_rect_ (view positions).
    QImage shown_;
    QRect shown_rect_;
    Place shown_place_;
    std::uint64_t shown_of_ = 0;
};

}  // namespace quarnel
