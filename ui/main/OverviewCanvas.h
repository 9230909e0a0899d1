#pragma once

#include "model/ElementCatalogue.h"
#include "ui/main/OverviewAxis.h"

#include <QFrame>
#include <QImage>
#include <QPoint>

namespace quarnel {

class MapDocument;

// Picture2: the coarse overview of the whole map. Its drawing area carries map units, 640 across
// and 320 down, with the point (1, 1) at the top-left corner; map cell (x, y) is the unit square
// from (x, y) to (x + 1, y + 1). The canvas keeps pixels only, in an image of its own, so a window
// passing over it takes nothing away.
class OverviewCanvas : public QFrame {
    Q_OBJECT
public:
    static constexpr int map_width = 640;
    static constexpr int map_height = 320;
    // The drawing area inside the 2-pixel sunken border: 9975 x 3945 twips.
    static constexpr int area_width = 665;
    static constexpr int area_height = 263;
    static constexpr int border = 2;

    explicit OverviewCanvas(QWidget* parent = nullptr);

    // From now on the canvas shows the document's changes of the terrain: an element laid by
    // "Apply element" as fill_box over its rectangle in the element's colour, any other change
    // as "Refresh area" with 1 leaves those cells' pixels. Changes of the heights show nothing.
    void follow(const MapDocument& document);

    // Fills the box that covers the cells between two map points, in either order: from the
    // top-left corner of the first cell to the bottom-right corner of the last, every pixel whose
    // centre lies inside (see OverviewAxis). A point stands for the cell it lies in; points
    // beyond the map stand for its edge cells.
    void fill_box(float x1, float y1, float x2, float y2, Colour colour);

    // Which pixels each column and each row of cells covers.
    static const OverviewAxis& columns();
    static const OverviewAxis& rows();
    // 0x00BBGGRR as the image holds it.
    static QRgb rgb_of(Colour colour);

    // For a painter that writes a whole operation's pixels itself: the image's lines, written
    // directly, then painted() once with the area written, which shows it at the next repaint.
    class Lines {
    public:
        QRgb* line(int py) const { return reinterpret_cast<QRgb*>(first_ + py * stride_); }

    private:
        friend class OverviewCanvas;
        Lines(uchar* first, qsizetype stride) : first_(first), stride_(stride) {}
        uchar* first_;
        qsizetype stride_;
    };
    Lines lines();
    void painted(const QRect& area);

    // The pixels shown, the plain grey until something is painted.
    QImage image() const;
    // The map point under a widget position (border included), not clamped.
    static QPointF map_point_of(QPointF widget_position);

signals:
    // The whole map column and row under the pointer, limited to the map; sent only while no
    // mouse button is held.
    void pointer_moved(int x, int y);
    // The pointer has left the canvas.
    void pointer_left();
    // A button let go, with the pointer in map units (beyond the edges when the pointer left it).
    void button_released(Qt::MouseButton button, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Made at the first paint of pixels: until then the canvas is one plain grey, drawn as that.
    QImage image_;
};

}  // namespace quarnel
