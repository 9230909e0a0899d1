#pragma once

#include "model/ElementCatalogue.h"

#include <QFrame>
#include <QImage>
#include <QPoint>

namespace quarnel {

// Picture2: the coarse overview of the whole map. Its drawing area carries map units, 640 across
// and 320 down, with the point (1, 1) at the top-left corner. The pixels live in an image of the
// canvas's own, so a window passing over it takes nothing away.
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

    // Fills the box between two map points, both corners and all edges included, in either order.
    void fill_box(float x1, float y1, float x2, float y2, Colour colour);

    const QImage& image() const { return image_; }
    // The image pixel that map point (x, y) paints; points outside the area are clamped to it.
    QPoint pixel_of(float x, float y) const;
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
    void show_painted();

    QImage image_;
    QRect dirty_;
    bool flush_posted_ = false;
};

}  // namespace quarnel
