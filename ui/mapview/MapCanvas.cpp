#include "ui/mapview/MapCanvas.h"

#include "edit/CellShapes.h"
#include "render/HeightRamp.h"
#include "render/VectorRegisters.h"
#include "ui/mapview/MapTools.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarnel {

namespace {

constexpr QRect kWholeMap = MapDocument::whole_map;
constexpr int kLegendMargin = 8;

// The image behind a painter, when the renderer can write into it directly: a 32-bit raster
// image, drawn on at one device pixel a pixel and moved by whole pixels only. Widgets on the
// raster backing store are painted this way, so the map is drawn once, into the window's pixels.
QImage* direct_image(QPainter& painter, QPoint& shift)
{
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    if (image->depth() != 32 || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate
        || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return nullptr;
    shift = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

}  // namespace

// An image's pixels as the view's: view position p is pixel p + origin, and nothing outside
// `area` (in view positions) is written.
struct MapCanvas::Pixels {
    QImage& image;
    QPoint origin;
    QRect area;

    // The rectangle (in view positions), within the area, in one opaque colour.
    void fill(const QRect& r, QRgb colour)
    {
        const QRect d = (r & area).translated(origin) & image.rect();
        for (int y = d.top(); y <= d.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line + d.left(), line + d.right() + 1, colour);
        }
    }
    // The rectangle at three quarters of its brightness, as the grid's lines are.
    void darken(const QRect& r)
    {
        const QRect d = (r & area).translated(origin) & image.rect();
        for (int y = d.top(); y <= d.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = d.left(); x <= d.right(); ++x)
                line[x] = MapRenderer::darker(line[x]);
        }
    }
    // A picture of the image's format with its top-left corner at `at` (a view position).
    void copy(QPoint at, const QImage& picture)
    {
        const QRect d = (QRect(at, picture.size()) & area).translated(origin) & image.rect();
        const QPoint from = d.topLeft() - (at + origin);
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memcpy(image.scanLine(y) + d.left() * sizeof(QRgb),
                        picture.constScanLine(from.y() + y - d.top()) + from.x() * sizeof(QRgb),
                        static_cast<std::size_t>(d.width()) * sizeof(QRgb));
    }
};

namespace {

QImage ramp_image()
{
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int h = 0; h < 256; ++h)
        ramp.setPixel(h, 0, HeightRamp::colour(static_cast<std::uint8_t>(h)));
    return ramp;
}

}  // namespace

MapCanvas::MapCanvas(MapDocument& document, TileSource& tiles, QWidget* parent)
    : QAbstractScrollArea(parent), state_(document.state()), renderer_(tiles, tiles_from), context_(document),
      legend_(ramp_image())
{
    setObjectName(QStringLiteral("mapCanvas"));
    context_.picked = [this](const Pick& pick, QPoint cell) { emit picked(pick, cell); };
    for (const MapToolRow& row : map_tool_rows())
        tools_.push_back(row.make != nullptr ? row.make(context_) : nullptr);
    // Every pixel is painted here: nothing to fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(resting_cursor());
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        view_.set_offset(QPoint(value, view_.offset().y()));
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        view_.set_offset(QPoint(view_.offset().x(), value));
        viewport()->update();
    });
    connect(&document, &MapDocument::cells_changed, this, &MapCanvas::show_cells);
    view_.set_view_size(viewport()->size());
}

void MapCanvas::set_tool(std::size_t row)
{
    if (row >= tools_.size() || !tools_[row])
        return;
    if (active_ != nullptr && active_->busy())
        work([](MapTool& tool) { tool.cancel(); });
    tool_ = row;
    if (!panning_ && !space_held_)
        viewport()->setCursor(resting_cursor());
    viewport()->update();
}

void MapCanvas::set_height_tools(HeightByteChoice bytes, int step)
{
    context_.height_bytes = bytes;
    context_.height_step = std::clamp(step, 1, ToolContext::largest_height_step);
}

Qt::CursorShape MapCanvas::resting_cursor() const { return tools_[tool_]->cursor(); }

MapTool::Point MapCanvas::point_at(QPointF position) const
{
    return {view_.map_point(position), view_.cell_at(position)};
}

template <typename Step> void MapCanvas::work(Step step)
{
    const QRect before = active_->outline();
    step(*active_);
    show_cells(before | active_->outline());
}

void MapCanvas::set_overlays(const Overlays& overlays)
{
    overlays_ = overlays;
    viewport()->update();
}

void MapCanvas::set_corners(const QRect& corners)
{
    corners_ = cells_between(corners.topLeft(), corners.bottomRight());
    viewport()->update();
}

void MapCanvas::set_zoom_view(const std::optional<QRect>& cells)
{
    zoom_view_ = cells;
    viewport()->update();
}

void MapCanvas::set_reference(const ReferencePicture* picture)
{
    reference_ = picture;
    viewport()->update();
}

void MapCanvas::zoom_by(int steps, QPointF anchor)
{
    const int level = std::clamp(view_.level() + steps, 0, static_cast<int>(MapViewport::levels.size()) - 1);
    if (level == view_.level())
        return;
    view_.zoom_to(level, anchor);
    moved();
    emit zoom_changed();
}

void MapCanvas::zoom_about_pointer(int steps)
{
    const QRectF inside(QPointF(0, 0), QSizeF(viewport()->size()));
    const QPointF anchor = pointer_ && inside.contains(*pointer_)
                               ? *pointer_
                               : QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    zoom_by(steps, anchor);
}

void MapCanvas::fit()
{
    view_.fit();
    moved();
    emit zoom_changed();
}

void MapCanvas::centre_on(int x, int y)
{
    view_.centre_on(QPointF(x + 0.5, y + 0.5));
    moved();
}

void MapCanvas::map_changed() { viewport()->update(); }

void MapCanvas::forget_tiles(std::span<const PictureRef> pictures)
{
    renderer_.forget_tiles(pictures);
    viewport()->update();
}

void MapCanvas::moved()
{
    sync_scroll_bars();
    viewport()->update();
    if (pointer_)
        tell_pointer(*pointer_);
}

void MapCanvas::sync_scroll_bars()
{
    const QRect range = view_.offset_range();
    const QSize size = view_.view_size();
    QScrollBar* bars[] = {horizontalScrollBar(), verticalScrollBar()};
    const int low[] = {range.left(), range.top()};
    const int high[] = {range.right(), range.bottom()};
    const int page[] = {size.width(), size.height()};
    const int value[] = {view_.offset().x(), view_.offset().y()};
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker blocker(bars[i]);
        bars[i]->setRange(low[i], high[i]);
        bars[i]->setPageStep(page[i]);
        bars[i]->setSingleStep(wheel_step);
        bars[i]->setValue(value[i]);
    }
}

void MapCanvas::show_cells(const QRect& cells)
{
    if (!cells.isEmpty())
        viewport()->update(view_.cell_pixels(cells).adjusted(-1, -1, 1, 1));
}

QRect MapCanvas::legend_ramp() const
{
    const int h = viewport()->height();
    return QRect(2 * kLegendMargin, h - 2 * kLegendMargin - 26, 256, 10);
}

void MapCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    paint_view(painter, event->rect());
}

void MapCanvas::paint_view(QPainter& painter, const QRect& area)
{
    // Everything is written into the pixels straight, the window's own when the painter allows it:
    // a painter fills a tall rectangle through a thread pool, and the grid alone is a hundred of
    // them.
    clear_upper_vector_halves();
    QPoint shift;
    QImage* direct = direct_image(painter, shift);
    QImage band;
    if (direct == nullptr)
        band = QImage(area.size(), QImage::Format_RGB32);
    Pixels pixels{direct != nullptr ? *direct : band, direct != nullptr ? shift : -area.topLeft(), area};

    const QRect map_area = view_.map_rect() & area;
    for (const QRect& part : QRegion(area).subtracted(QRegion(map_area)))
        pixels.fill(part, outside_colour);
    if (!map_area.isEmpty()) {
        draw_cells(pixels, map_area);
        if (reference_ != nullptr) {
            const MapViewport::Scale scale = view_.scale();
            reference_layer_.draw(*reference_,
                                  {view_.view_size(), view_.map_rect().topLeft(), scale.pixels, scale.cells},
                                  pixels.image, pixels.origin, map_area);
        }
    }
    if (corners_.isValid())
        draw_outline(pixels, corners_ & kWholeMap, corners_colour);
    if (zoom_view_)
        draw_outline(pixels, *zoom_view_ & kWholeMap, zoom_view_colour);
    if (active_ != nullptr)
        draw_outline(pixels, active_->outline(), dragged_colour);
    if (overlays_.heights && legend_box().intersects(area))
        pixels.copy(legend_box().topLeft(), legend_picture(pixels.image.format()));
    if (direct == nullptr)
        painter.drawImage(area.topLeft(), band);
}

QRect MapCanvas::legend_box() const
{
    return legend_ramp().adjusted(-kLegendMargin, -kLegendMargin, kLegendMargin, kLegendMargin + 16);
}

const QImage& MapCanvas::legend_picture(QImage::Format format)
{
    // Drawn once and copied from then on: its text costs as much as all the overlays together.
    const QSize dpi(viewport()->logicalDpiX(), viewport()->logicalDpiY());
    if (legend_picture_.isNull() || legend_picture_.format() != format || legend_dpi_ != dpi
        || legend_font_ != viewport()->font()) {
        const QRect box = legend_box();
        legend_picture_ = QImage(box.size(), format);
        // The picture's resolution is the view's, so that the text comes out as the view draws it.
        legend_picture_.setDotsPerMeterX(qRound(dpi.width() / 0.0254));
        legend_picture_.setDotsPerMeterY(qRound(dpi.height() / 0.0254));
        legend_dpi_ = dpi;
        legend_font_ = viewport()->font();
        QPainter painter(&legend_picture_);
        painter.setFont(legend_font_);
        painter.translate(-box.topLeft());
        draw_legend(painter);
    }
    return legend_picture_;
}

void MapCanvas::draw_cells(Pixels& pixels, const QRect& area)
{
    const MapViewport::Scale scale = view_.scale();
    const MapRenderer::Overlays overlays{.heights = overlays_.heights ? &state_.elevation : nullptr,
                                         .relief = overlays_.relief ? &state_.elevation : nullptr,
                                         .unknown_codes = overlays_.unknown_codes,
                                         .grid = overlays_.grid && scale.cells == 1 && scale.pixels >= grid_from};
    const QPoint at = pixels.origin + view_.map_rect().topLeft();
    const QRect clip = area.translated(pixels.origin);
    if (scale.cells > 1)
        renderer_.render_sampled(pixels.image, at, state_.terrain, scale.cells, clip, overlays);
    else
        renderer_.render(pixels.image, at, state_.terrain, kWholeMap, scale.pixels, clip, overlays);
    // The grid closes the map's last row with a line under it, over what lies around the map.
    const QRect cells = view_.visible_cells();
    if (overlays.grid && cells.bottom() == TerrainMap::height) {
        const QRect map = view_.cell_pixels(cells);
        pixels.darken(QRect(map.left(), map.bottom() + 1, map.width(), 1));
    }
}

void MapCanvas::draw_outline(Pixels& pixels, const QRect& cells, QRgb colour) const
{
    if (cells.isEmpty())
        return;
    QRect r = view_.cell_pixels(cells);
    // A cell that no pixel shows at a sampled zoom still has its outline drawn, one pixel wide.
    r.setWidth(std::max(r.width(), 1));
    r.setHeight(std::max(r.height(), 1));
    const int thick = std::min({2, r.width(), r.height()});
    pixels.fill(QRect(r.left(), r.top(), r.width(), thick), colour);
    pixels.fill(QRect(r.left(), r.bottom() - thick + 1, r.width(), thick), colour);
    pixels.fill(QRect(r.left(), r.top(), thick, r.height()), colour);
    pixels.fill(QRect(r.right() - thick + 1, r.top(), thick, r.height()), colour);
}

void MapCanvas::draw_legend(QPainter& painter) const
{
    const QRect ramp = legend_ramp();
    const QRect box = legend_box();
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawImage(ramp, legend_);
    const QRect labels(ramp.left(), ramp.bottom() + 2, ramp.width(), 14);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(labels, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("first height byte"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("255"));
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    view_.set_view_size(viewport()->size());
    // The whole map at first; afterwards the middle stays where it was.
    if (!fitted_ && isVisible())
        view_.fit();
    sync_scroll_bars();
    viewport()->update();
}

void MapCanvas::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        view_.set_view_size(viewport()->size());
        view_.fit();
        sync_scroll_bars();
        emit zoom_changed();
    }
}

void MapCanvas::tell_pointer(QPointF position)
{
    const QPoint cell = view_.cell_at(position);
    if (kWholeMap.contains(cell))
        emit pointer_over(cell);
    else
        emit pointer_off_map();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF position = event->position();
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && space_held_)) {
        panning_ = true;
        pan_from_ = position;
        pan_offset_ = view_.offset();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton || panning_ || (active_ != nullptr && active_->busy()))
        return;
    active_ = tools_[tool_].get();
    if ((event->modifiers() & Qt::AltModifier) != 0) {
        const std::span<const MapToolRow> rows = map_tool_rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].with_alt)
                active_ = tools_[i].get();
    }
    const MapTool::Point at = point_at(position);
    work([&](MapTool& tool) { tool.press(at); });
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    pointer_ = position;
    tell_pointer(position);
    if (panning_) {
        view_.set_offset(pan_offset_ - (position - pan_from_).toPoint());
        sync_scroll_bars();
        viewport()->update();
    } else if (active_ != nullptr && active_->busy()) {
        const MapTool::Point at = point_at(position);
        work([&](MapTool& tool) { tool.move(at); });
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        panning_ = false;
        viewport()->setCursor(space_held_ ? Qt::OpenHandCursor : resting_cursor());
        return;
    }
    if (event->button() != Qt::LeftButton || active_ == nullptr || !active_->busy())
        return;
    const MapTool::Point at = point_at(event->position());
    work([&](MapTool& tool) { tool.release(at); });
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click did the tool's work; the second moves the zoomed editor, and paints nothing.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = view_.cell_at(event->position());
    if (kWholeMap.contains(cell))
        emit cell_double_clicked(cell.x(), cell.y());
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        // One step of the ladder a notch (120 eighths of a degree), however finely the wheel turns.
        wheel_zoom_ += delta.y();
        const int steps = wheel_zoom_ / 120;
        wheel_zoom_ -= steps * 120;
        if (steps != 0)
            zoom_by(steps, event->position());
        event->accept();
        return;
    }
    const auto pixels = [](int eighths) { return -eighths * wheel_step / 120; };
    QPoint move;
    if ((event->modifiers() & Qt::ShiftModifier) != 0)
        move = QPoint(pixels(delta.y() != 0 ? delta.y() : delta.x()), 0);
    else
        move = QPoint(pixels(delta.x()), pixels(delta.y()));
    view_.set_offset(view_.offset() + move);
    moved();
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            space_held_ = true;
            if (!panning_)
                viewport()->setCursor(Qt::OpenHandCursor);
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && active_ != nullptr && active_->busy()) {
        work([](MapTool& tool) { tool.cancel(); });
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MapCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        space_held_ = false;
        if (!panning_)
            viewport()->setCursor(resting_cursor());
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool MapCanvas::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        pointer_.reset();
        emit pointer_off_map();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace quarnel
