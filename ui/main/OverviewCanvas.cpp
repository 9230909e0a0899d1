#include "ui/main/OverviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {

// 0x00BBGGRR to the image's 0xAARRGGBB.
QRgb rgb_of(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

int pixel_index(float units_from_edge, int pixels, int units)
{
    // Computed in double so that each cell's corner lands on the same pixel every time; for
    // values at or above 0 the conversion's truncation is the floor, and the rest clamp to 0.
    const double p = static_cast<double>(units_from_edge) * pixels / units;
    if (!(p >= 0.0))
        return 0;
    if (p >= pixels - 1)
        return pixels - 1;
    return static_cast<int>(p);
}

}  // namespace

OverviewCanvas::OverviewCanvas(QWidget* parent) : QFrame(parent), image_(area_width, area_height, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Picture2"));
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The plain background before anything is painted: the grey of the window around it.
    image_.fill(QColor(0xC0, 0xC0, 0xC0));
}

QPoint OverviewCanvas::pixel_of(float x, float y) const
{
    return QPoint(pixel_index(x - 1.0f, area_width, map_width), pixel_index(y - 1.0f, area_height, map_height));
}

QPointF OverviewCanvas::map_point_of(QPointF widget_position)
{
    return QPointF(1.0 + (widget_position.x() - border) * map_width / area_width,
                   1.0 + (widget_position.y() - border) * map_height / area_height);
}

void OverviewCanvas::fill_box(float x1, float y1, float x2, float y2, Colour colour)
{
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return;
    const QPoint a = pixel_of(std::min(x1, x2), std::min(y1, y2));
    const QPoint b = pixel_of(std::max(x1, x2), std::max(y1, y2));
    const QRgb rgb = rgb_of(colour);
    for (int py = a.y(); py <= b.y(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(py));
        std::fill(line + a.x(), line + b.x() + 1, rgb);
    }
    // A repaint paints one dot per cell: gather the boxes and show them once, when the event
    // loop next runs, rather than queueing an update per box.
    dirty_ |= QRect(a, b);
    if (!flush_posted_) {
        flush_posted_ = true;
        QMetaObject::invokeMethod(this, &OverviewCanvas::show_painted, Qt::QueuedConnection);
    }
}

void OverviewCanvas::show_painted()
{
    flush_posted_ = false;
    update(dirty_.translated(border, border));
    dirty_ = QRect();
}

void OverviewCanvas::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
}

void OverviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        return;
    const QPointF p = map_point_of(event->position());
    const int x = std::clamp(static_cast<int>(std::floor(p.x())), 1, map_width);
    const int y = std::clamp(static_cast<int>(std::floor(p.y())), 1, map_height);
    emit pointer_moved(x, y);
}

void OverviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press receives the release, wherever the pointer is by then.
    const QPointF p = map_point_of(event->position());
    emit button_released(event->button(), static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void OverviewCanvas::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit pointer_left();
}

}  // namespace quarnel
