/*
 * Draws the whole map in colours, fitted to the widget, with a frame round the cells last given to
 * set_view(). One geometry, refitted on every resize, serves painting, repaint areas and the
 * mouse. A press or drag with the left button just emits centre_requested(); the frame takes other
 * cells through set_view().
 */
#include "ui/mapview/MiniMap.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quarnel {

namespace {

// The renderer draws the mini-map in colours alone: it never asks for a tile.
class NoTiles final : public TileSource {
public:
    QImage tile(std::string_view) override { return {}; }
};

constexpr QRgb kAround = 0xFF505050;

}  // namespace

MiniMap::MiniMap(const MapDocument& document, QWidget* parent) : QWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("miniMap"));
    // Qt then clears nothing before a paint, so paintEvent() has to cover its whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(TerrainMap::width / 4, TerrainMap::height / 4);
    // As high as the map is at half its size, as wide as its dock.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Below a pixel a cell, a changed cell may cover no pixel; the margin keeps the area from
    // being empty.
    connect(&document, &MapDocument::cells_changed, this,
            [this](const QRect& cells) { update(geometry_.cell_pixels(cells).adjusted(-1, -1, 1, 1)); });
}

void MiniMap::set_view(const QRect& cells)
{
    if (cells == view_cells_)
        return;
    // The old frame's area is marked before the cells change, else its outline would stay on
    // screen.
    update(frame_rect());
    view_cells_ = cells;
    update(frame_rect());
}

QRect MiniMap::frame_rect() const
{
    if (view_cells_.isEmpty())
        return {};
    const QRect r = geometry_.cell_pixels(view_cells_);
    return QRect(r.topLeft(), r.size().expandedTo(QSize(3, 3)));
}

void MiniMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    geometry_.set_view_size(size());
    geometry_.fit();
}

void MiniMap::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    QImage pixels(area.size(), QImage::Format_RGB32);
    pixels.fill(kAround);
    NoTiles none;
    // Colours at any size: tiles from no size at all.
    MapRenderer renderer(none, MapRenderer::max_pixels_per_cell + 1);
    const MapViewport::Scale scale = geometry_.scale();
    MapRenderer::Overlays overlays;
    if (reference_ != nullptr)
        overlays.picture = reference_layer_.rows(*reference_, {size(), map_rect().topLeft(), scale.pixels, scale.cells},
                                                 -area.topLeft());
    renderer.render_scaled(pixels, map_rect().topLeft() - area.topLeft(), document_.state().terrain, scale.pixels,
                           scale.cells, pixels.rect(), overlays);
    QPainter painter(this);
    painter.drawImage(area.topLeft(), pixels);
    if (const QRect frame = frame_rect(); !frame.isEmpty()) {
        painter.setPen(QColor::fromRgb(frame_light));
        // drawRect() with this pen covers one pixel more than the rectangle's size, hence the -1:
        // on a frame 10 wide the light outline runs from 0 to 9, the dark one from 1 to 8.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(QColor::fromRgb(frame_dark));
        painter.drawRect(frame.adjusted(1, 1, -2, -2));
    }
}

void MiniMap::ask_for(QPointF position)
{
    const QPointF point = geometry_.map_point(position);
    // A drag may go on outside the widget, so the point is held to the map.
    emit centre_requested(QPointF(std::clamp(point.x(), 1.0, TerrainMap::width + 1.0),
                                  std::clamp(point.y(), 1.0, TerrainMap::height + 1.0)));
}

void MiniMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ask_for(event->position());
}

void MiniMap::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is always NoButton; the held buttons are in buttons().
    if ((event->buttons() & Qt::LeftButton) != 0)
        ask_for(event->position());
}

}  // namespace quarnel
