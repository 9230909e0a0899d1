/*
 * Keeps a 665 by 263 pixel picture of the 640 by 320 cell map and converts between map units,
 * cells and pixels. Document changes come in through follow(), pixels are written through lines(),
 * painted() marks the area, and paintEvent() copies the image to the screen later. Mouse events go
 * the other way, through map_point_of() into signals. A null image_ stands for the plain grey
 * until lines() first makes the image.
 */
#include "ui/main/OverviewCanvas.h"

#include "edit/MapDocument.h"
#include "ui/main/OverviewRenderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quarnel {

namespace {

// The plain background before anything is painted: the grey of the window around it.
const QColor kBlank(0xC0, 0xC0, 0xC0);

QImage blank_image()
{
    QImage image(OverviewCanvas::area_width, OverviewCanvas::area_height, QImage::Format_RGB32);
    image.fill(kBlank);
    return image;
}

}  // namespace

OverviewCanvas::OverviewCanvas(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    // A WinPanel frame is 2 pixels wide, which border repeats for the conversions and for
    // painted().
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent() drops
    // exactly those.
    setMouseTracking(true);
    // Qt no longer erases the background first, so paintEvent() has to cover the frame and the
    // whole drawing area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage OverviewCanvas::image() const { return image_.isNull() ? blank_image() : image_; }

void OverviewCanvas::follow(const MapDocument& document)
{
    // With this as context, the connection ends when either object is destroyed, so the captured
    // reference is not used after the document is gone.
    connect(&document, &MapDocument::cells_changed, this, [this, &document](const QRect& cells, ChangedParts parts) {
        if (!parts.terrain)
            return;
        if (parts.element_laid) {
            // One element over all of them: the colour of any of its cells.
            fill_box(static_cast<float>(cells.left()), static_cast<float>(cells.top()),
                     static_cast<float>(cells.right()), static_cast<float>(cells.bottom()),
                     document.state().terrain.cell(cells.left(), cells.top()).colour());
            return;
        }
        OverviewRenderer(document.state().terrain, *this)
            .paint_cells(cells.left(), cells.top(), cells.right(), cells.bottom());
    });
}

const OverviewAxis& OverviewCanvas::columns()
{
    static const OverviewAxis axis(map_width, area_width);
    return axis;
}

const OverviewAxis& OverviewCanvas::rows()
{
    static const OverviewAxis axis(map_height, area_height);
    return axis;
}

// Swaps the order of red and blue: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QRgb OverviewCanvas::rgb_of(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

QPointF OverviewCanvas::map_point_of(QPointF widget_position)
{
    // The arithmetic is in floating point, so nothing is cut off: widget x 2 gives 1.0, and x 667,
    // the far edge, gives 641.0.
    return QPointF(1.0 + (widget_position.x() - border) * map_width / area_width,
                   1.0 + (widget_position.y() - border) * map_height / area_height);
}

OverviewCanvas::Lines OverviewCanvas::lines()
{
    if (image_.isNull())
        image_ = blank_image();
    // One call for the whole operation: bits() detaches the image when a copy shares it.
    return Lines(image_.bits(), image_.bytesPerLine());
}

void OverviewCanvas::fill_box(float x1, float y1, float x2, float y2, Colour colour)
{
    const auto cx1 = cell_at(x1, map_width), cx2 = cell_at(x2, map_width);
    const auto cy1 = cell_at(y1, map_height), cy2 = cell_at(y2, map_height);
    // A coordinate that is no number has no cell, and then nothing is painted.
    if (!cx1 || !cx2 || !cy1 || !cy2)
        return;
    // span() needs its cells in ascending order, while the two points may come in either.
    const OverviewAxis::Span across = columns().span(std::min(*cx1, *cx2), std::max(*cx1, *cx2));
    const OverviewAxis::Span down = rows().span(std::min(*cy1, *cy2), std::max(*cy1, *cy2));
    const QRgb rgb = rgb_of(colour);
    const Lines out = lines();
    for (int py = down.first; py < down.end; ++py) {
        QRgb* line = out.line(py);
        std::fill(line + across.first, line + across.end, rgb);
    }
    // QRect takes its bottom-right corner as inclusive, hence the end values less one.
    painted(QRect(QPoint(across.first, down.first), QPoint(across.end - 1, down.end - 1)));
}

void OverviewCanvas::painted(const QRect& area)
{
    // Shown at the next repaint, which Qt makes once for all the areas marked before it.
    update(area.translated(border, border));
}

void OverviewCanvas::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QPoint at = contentsRect().topLeft();
    if (image_.isNull())
        painter.fillRect(QRect(at, QSize(area_width, area_height)), kBlank);
    else
        painter.drawImage(at, image_);
}

void OverviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        return;
    const QPointF p = map_point_of(event->position());
    // The far edge itself maps to 641, which the clamp brings back to column 640.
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
