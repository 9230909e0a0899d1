#include "ui/mapview/MapCanvas.h"

#include "edit/CellShapes.h"
#include "edit/RowBits.h"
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
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quarnel {

namespace {

constexpr QRect kWholeMap = MapDocument::whole_map;
constexpr int kLegendMargin = 8;
// The size label: how far from the pointer, and its padding.
constexpr QPoint kLabelOffset(16, 16);
constexpr int kLabelPadding = 3;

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
    // The cast holds only after both tests above: a raster engine, and a device that says it is an
    // image.
    auto* image = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    // Pixels are written as whole QRgb values at whole positions, so another depth, a scale or a
    // shift such as 10.5 has to take the painter's way through a separate image.
    if (image->depth() != 32 || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate
        || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return nullptr;
    shift = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

// Calls f(c) for every set bit of columns first..last (0-based) of the row, in order.
template <typename F> void for_each_bit(const RowBits& row, int first, int last, F f)
{
    for (int w = first / 64; w <= last / 64; ++w) {
        std::uint64_t bits = row[static_cast<std::size_t>(w)];
        if (w == first / 64)
            bits &= ~std::uint64_t{0} << (first % 64);
        if (w == last / 64 && last % 64 != 63)
            bits &= (std::uint64_t{1} << (last % 64 + 1)) - 1;
        for (; bits != 0; bits &= bits - 1)
            f(w * 64 + std::countr_zero(bits));
    }
}

// A pixel's colour and another's half and half, each channel rounded up, opaque as both are.
QRgb blend(QRgb a, QRgb b) { return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu); }

// The same for rows of pixels: a stamp over a whole view is two million of them, so eight at a
// time where the processor has AVX2, four where it has SSE2 (every x86-64 one), as blend() does each.
#if defined(__SSE2__) && defined(__GNUC__)
__attribute__((target("avx2"))) int blend_rows_avx2(QRgb* out, const QRgb* a, const QRgb* b, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
    _mm256_zeroupper();
    return i;
}
#endif

void blend_rows(QRgb* out, const QRgb* a, const QRgb* b, int count)
{
    int i = 0;
#if defined(__SSE2__) && defined(__GNUC__)
    static const bool has_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (has_avx2)
        i = blend_rows_avx2(out, a, b, count);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
#endif
    for (; i < count; ++i)
        out[i] = blend(a[i], b[i]);
}
void blend_row(QRgb* out, const QRgb* in, int count) { blend_rows(out, out, in, count); }
void blend_colour(QRgb* out, QRgb colour, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = blend(out[i], colour);
}

}  // namespace

// An image's pixels as the view's: view position p is pixel p + origin, and nothing outside
// `area` (in view positions) is written.
struct MapCanvas::Pixels {
    // Either the window's own image or the temporary band of paint_view; it has to outlive this
    // struct.
    QImage& image;
    QPoint origin;
    QRect area;

    // The rectangle (in view positions), within the area, in one opaque colour: in blocks of a
    // fixed length, which the compiler widens where a loop of any length stores a pixel at a time
    // (the background round a small map is most of a 1920 x 1080 view).
    void fill(const QRect& r, QRgb colour)
    {
        constexpr int block = 16;
        const QRect d = (r & area).translated(origin) & image.rect();
        for (int y = d.top(); y <= d.bottom(); ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y)) + d.left();
            QRgb* const end = out + d.width();
            for (; end - out >= block; out += block)
                for (int k = 0; k < block; ++k)
                    out[k] = colour;
            std::fill(out, end, colour);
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
    // One pixel for each height byte; legend_ramp is 256 wide too, so the ramp is drawn without
    // scaling.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int h = 0; h < 256; ++h)
        ramp.setPixel(h, 0, HeightRamp::colour(static_cast<std::uint8_t>(h)));
    return ramp;
}

}  // namespace

MapCanvas::MapCanvas(MapDocument& document, TileSource& tiles, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document), state_(document.state()), renderer_(tiles, tiles_from),
      context_(document), legend_(ramp_image())
{
    setObjectName(QStringLiteral("mapCanvas"));
    setAccessibleName(QStringLiteral("Map"));
    context_.picked = [this](const Pick& pick, QPoint cell) { emit picked(pick, cell); };
    for (const MapToolRow& row : map_tool_rows())
        tools_.push_back(row.make != nullptr ? row.make(context_) : nullptr);
    // Every pixel is painted here: nothing to fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(tools_[tool_]->cursor());
    setFocusPolicy(Qt::StrongFocus);
    set_scroll_bars(Qt::ScrollBarAlwaysOn);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        view_.set_offset(QPoint(value, view_.offset().y()));
        fitted_ = false;
        viewport()->update();
        emit view_changed();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        view_.set_offset(QPoint(view_.offset().x(), value));
        fitted_ = false;
        viewport()->update();
        emit view_changed();
    });
    connect(&document, &MapDocument::cells_changed, this, &MapCanvas::show_cells);
    connect(&document, &MapDocument::selection_changed, this, &MapCanvas::show_cells);
    view_.set_view_size(viewport()->size());
}

MapTool& MapCanvas::shown_tool() const { return active_ != nullptr && active_->busy() ? *active_ : *tools_[tool_]; }

void MapCanvas::set_tool(std::size_t row)
{
    if (row >= tools_.size() || !tools_[row] || row == tool_)
        return;
    if (active_ != nullptr && active_->busy())
        work(*active_, [](MapTool& tool) { tool.cancel(); });
    work(*tools_[tool_], [](MapTool& tool) { tool.hover(std::nullopt); });
    if (map_tool_rows()[row].lays_stamp && !map_tool_rows()[tool_].lays_stamp)
        before_stamp_ = tool_;
    tool_ = row;
    if (pointer_)
        work(*tools_[tool_], [&](MapTool& tool) { tool.hover(point_at(*pointer_, pointer_keys_)); });
    if (!panning_ && !space_held_)
        viewport()->setCursor(tools_[tool_]->cursor());
    emit tool_changed(tool_);
}

void MapCanvas::set_height_tools(HeightByteChoice bytes, int step)
{
    context_.height_bytes = bytes;
    context_.height_step = std::clamp(step, 1, ToolContext::largest_height_step);
}

void MapCanvas::set_brush_size(int cells)
{
    work(*tools_[tool_], [&](MapTool&) { context_.brush_size = std::clamp(cells, 1, ToolContext::largest_brush); });
}

bool MapCanvas::stamp_chosen() const { return map_tool_rows()[tool_].lays_stamp; }

void MapCanvas::start_stamp(CellClip clip)
{
    work(*tools_[tool_], [&](MapTool&) { context_.stamp = std::move(clip); });
    const std::span<const MapToolRow> rows = map_tool_rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].lays_stamp)
            set_tool(i);
}

void MapCanvas::turn_stamp(int quarter_turns)
{
    if (!context_.stamp)
        return;
    work(*tools_[tool_], [&](MapTool&) { context_.stamp = context_.stamp->turned(quarter_turns, state_.catalogue); });
}

void MapCanvas::escape()
{
    if (active_ != nullptr && active_->busy())
        work(*active_, [](MapTool& tool) { tool.cancel(); });
    else if (stamp_chosen())
        set_tool(before_stamp_);
    else
        document_.select_none();
}

MapTool::Point MapCanvas::point_at(QPointF position, Qt::KeyboardModifiers keys) const
{
    return {view_.map_point(position), view_.cell_at(position), keys};
}

QRegion MapCanvas::tool_marks() const
{
    const MapTool& tool = shown_tool();
    QRegion marks;
    if (const QRect outline = tool.outline(); !outline.isEmpty())
        marks += view_.cell_pixels(outline).adjusted(-1, -1, 1, 1);
    if (const std::optional<MapTool::Preview> p = tool.preview())
        marks += view_.cell_pixels(p->clip->placed(p->corner));
    marks += size_label();
    return marks;
}

template <typename Step> void MapCanvas::work(MapTool& tool, Step step)
{
    const QRegion before = tool_marks();
    step(tool);
    viewport()->update(before + tool_marks());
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
    const int level = view_.level_after(steps);
    if (MapViewport::levels[static_cast<std::size_t>(level)] == view_.scale())
        return;
    view_.zoom_to(level, anchor);
    fitted_ = false;
    moved();
    emit zoom_changed();
}

void MapCanvas::zoom_about_pointer(int steps)
{
    // During a drag the pointer can be outside the viewport and still be reported, so a remembered
    // position counts only if it lies inside; otherwise the middle is the anchor.
    const QRectF inside(QPointF(0, 0), QSizeF(viewport()->size()));
    const QPointF anchor = pointer_ && inside.contains(*pointer_)
                               ? *pointer_
                               : QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    zoom_by(steps, anchor);
}

void MapCanvas::set_scroll_bars(Qt::ScrollBarPolicy policy)
{
    if (policy == horizontalScrollBarPolicy() && policy == verticalScrollBarPolicy())
        return;
    // The viewport's new size is taken as it comes, and nothing else.
    adjusting_bars_ = true;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    adjusting_bars_ = false;
}

void MapCanvas::fit()
{
    // Without scroll bars, which the whole map needs none of.
    set_scroll_bars(Qt::ScrollBarAlwaysOff);
    view_.set_view_size(area_without_bars());
    view_.fit();
    fitted_ = true;
    moved();
    emit zoom_changed();
}

void MapCanvas::centre_on(int x, int y) { centre_on(QPointF(x + 0.5, y + 0.5)); }

void MapCanvas::centre_on(QPointF map_point)
{
    view_.centre_on(map_point);
    fitted_ = false;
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
    emit view_changed();
}

void MapCanvas::sync_scroll_bars()
{
    // Scroll bars while the whole map does not fit without them, none while it does.
    const QSize full = area_without_bars();
    const QSize map = view_.map_pixels();
    set_scroll_bars(map.width() <= full.width() && map.height() <= full.height() ? Qt::ScrollBarAlwaysOff
                                                                                 : Qt::ScrollBarAlwaysOn);
    if (view_.view_size() != viewport()->size())
        view_.set_view_size(viewport()->size());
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
    // The extra pixel around the cells covers an outline that draw_outline widens to one pixel
    // where a cell has none of its own.
    if (!cells.isEmpty())
        viewport()->update(view_.cell_pixels(cells).adjusted(-1, -1, 1, 1));
}

QRect MapCanvas::legend_ramp() const
{
    const int h = viewport()->height();
    // In a view 600 high the ramp takes rows 558 to 567. The 26 is its height of 10 plus 16 for
    // the labels, so the white box ends at row 591, a margin above the bottom edge.
    return QRect(2 * kLegendMargin, h - 2 * kLegendMargin - 26, 256, 10);
}

QString MapCanvas::size_text() const
{
    const MapTool& tool = shown_tool();
    const QRect cells = tool.shows_size() ? tool.outline() : QRect();
    return cells.isEmpty() ? QString() : QStringLiteral("%1 x %2").arg(cells.width()).arg(cells.height());
}

QRect MapCanvas::size_label() const
{
    const QString text = size_text();
    if (text.isEmpty() || !pointer_)
        return {};
    const QRect bounds = fontMetrics().boundingRect(text);
    QRect label(pointer_->toPoint() + kLabelOffset,
                QSize(bounds.width() + 2 * kLabelPadding + 2, fontMetrics().height() + 2 * kLabelPadding));
    // Kept in the view: to the pointer's other side near the right and bottom edges.
    if (label.right() >= viewport()->width())
        label.moveRight(pointer_->toPoint().x() - kLabelOffset.x());
    if (label.bottom() >= viewport()->height())
        label.moveBottom(pointer_->toPoint().y() - kLabelOffset.y());
    return label;
}

void MapCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    paint_view(painter, event->rect());
}

void MapCanvas::paint_view(QPainter& painter, const QRect& area)
{
    // Everything but the dragged rectangle's size is written into the pixels straight, the
    // window's own when the painter allows it: a painter fills a tall rectangle through a thread
    // pool, and the grid alone is a hundred of them.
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
    // The stamp, where it can be, is drawn in one pass with the map under it: at a whole number
    // of pixels a cell up to the tiles' own size, without the overlays and the reference picture,
    // which that pass leaves out.
    const MapTool& tool = shown_tool();
    const std::optional<MapTool::Preview> preview = tool.preview();
    const MapViewport::Scale scale = view_.scale();
    const bool referenced = reference_ != nullptr && reference_->draws();
    QRect stamped;
    if (preview && scale.cells == 1 && scale.pixels <= MapRenderer::kept_size(scale.pixels) && !overlays_.heights
        && !overlays_.relief && !overlays_.unknown_codes && !overlays_.grid && !referenced)
        stamped = view_.cell_pixels(preview->clip->placed(preview->corner)) & map_area;
    if (!stamped.isEmpty()) {
        for (const QRect& part : QRegion(map_area).subtracted(QRegion(stamped)))
            draw_cells(pixels, part);
        draw_cells_stamped(pixels, *preview, stamped);
    } else if (!map_area.isEmpty()) {
        draw_cells(pixels, map_area);
    }
    if (!document_.selection().empty())
        draw_selection(pixels);
    if (corners_.isValid())
        draw_outline(pixels, corners_ & kWholeMap, corners_colour);
    if (zoom_view_)
        draw_outline(pixels, *zoom_view_ & kWholeMap, zoom_view_colour);
    if (preview && stamped.isEmpty())
        draw_preview(pixels, *preview);
    draw_outline(pixels, tool.outline(), dragged_colour);
    if (overlays_.heights && legend_box().intersects(area))
        pixels.copy(legend_box().topLeft(), legend_picture(pixels.image.format()));
    if (direct == nullptr)
        painter.drawImage(area.topLeft(), band);
    if (size_label().intersects(area)) {
        painter.setClipRect(area);
        draw_size_label(painter);
        painter.setClipping(false);
    }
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
    const MapRenderer::Overlays overlays{
        .heights = overlays_.heights ? &state_.elevation : nullptr,
        .relief = overlays_.relief ? &state_.elevation : nullptr,
        .unknown_codes = overlays_.unknown_codes,
        .grid = overlays_.grid && scale.cells == 1 && scale.pixels >= grid_from,
        .picture = reference_ == nullptr
                       ? nullptr
                       : reference_layer_.rows(
                           *reference_, {view_.view_size(), view_.map_rect().topLeft(), scale.pixels, scale.cells},
                           pixels.origin)};
    renderer_.render_scaled(pixels.image, pixels.origin + view_.map_rect().topLeft(), state_.terrain, scale.pixels,
                            scale.cells, area.translated(pixels.origin), overlays);
    // The grid closes the map's last row with a line under it, over what lies around the map.
    const QRect cells = view_.visible_cells();
    if (overlays.grid && cells.bottom() == TerrainMap::height) {
        const QRect map = view_.cell_pixels(cells);
        pixels.darken(QRect(map.left(), map.bottom() + 1, map.width(), 1));
    }
}

void MapCanvas::draw_cells_stamped(Pixels& pixels, const MapTool::Preview& preview, const QRect& area)
{
    const CellClip& clip = *preview.clip;
    const int size = view_.scale().pixels;
    const bool tiles = size >= tiles_from;
    const QPoint first = view_.cell_at(area.topLeft());
    const QPoint last = view_.cell_at(area.bottomRight());
    const auto count = static_cast<std::size_t>(last.x() - first.x() + 1);
    // For the row of cells at hand: the map's tile (or colour) of each, and the stamp's where it
    // has a cell.
    std::vector<const QRgb*> map_tiles(count), stamp_tiles(count);
    std::vector<qsizetype> map_strides(count), stamp_strides(count);
    std::vector<QRgb> colours(count);
    // Each cell's columns within the area, and how far into its tile the first of them lies.
    std::vector<QRect> spans(count);
    std::vector<int> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QRect r = view_.cell_pixels(QRect(first.x() + static_cast<int>(i), 1, 1, 1));
        spans[i] = QRect(QPoint(std::max(r.left(), area.left()), 0), QPoint(std::min(r.right(), area.right()), 0));
        offsets[i] = spans[i].left() - r.left();
    }
    const auto tile_of = [&](PictureRef picture, const QRgb*& bits, qsizetype& stride) {
        const QImage& tile = renderer_.kept_tile(picture, size);
        bits = reinterpret_cast<const QRgb*>(tile.constBits());
        stride = tile.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    };
    for (int y = first.y(); y <= last.y(); ++y) {
        const int j = y - preview.corner.y();
        for (std::size_t i = 0; i < count; ++i) {
            const int x = first.x() + static_cast<int>(i);
            const TerrainCell& under = state_.terrain.cell(x, y);
            const int column = x - preview.corner.x();
            TerrainCell laid;
            const bool held = clip.holds(column, j);
            if (held)
                CellWord::store(clip.word(clip.index_of(column, j)), laid);
            if (tiles) {
                tile_of(under.picture, map_tiles[i], map_strides[i]);
                stamp_tiles[i] = nullptr;
                if (held)
                    tile_of(laid.picture, stamp_tiles[i], stamp_strides[i]);
            } else {
                const QRgb colour = MapRenderer::rgb_of(under.colour());
                colours[i] = held ? blend(colour, MapRenderer::rgb_of(laid.colour())) : colour;
            }
        }
        const QRect rows = view_.cell_pixels(QRect(1, y, 1, 1));
        for (int py = std::max(rows.top(), area.top()); py <= std::min(rows.bottom(), area.bottom()); ++py) {
            auto* line = reinterpret_cast<QRgb*>(pixels.image.scanLine(py + pixels.origin.y())) + pixels.origin.x();
            const int tile_row = py - rows.top();
            for (std::size_t i = 0; i < count; ++i) {
                const QRect& span = spans[i];
                const int n = span.width();
                if (n <= 0)
                    continue;
                QRgb* out = line + span.left();
                if (!tiles) {
                    std::fill(out, out + n, colours[i]);
                    continue;
                }
                const QRgb* map_row = map_tiles[i] + tile_row * map_strides[i] + offsets[i];
                if (stamp_tiles[i] == nullptr)
                    std::memcpy(out, map_row, static_cast<std::size_t>(n) * sizeof(QRgb));
                else
                    blend_rows(out, map_row, stamp_tiles[i] + tile_row * stamp_strides[i] + offsets[i], n);
            }
        }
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
    const auto ring = [&](const QRect& at, QRgb tone) {
        pixels.fill(QRect(at.left(), at.top(), at.width(), 1), tone);
        pixels.fill(QRect(at.left(), at.bottom(), at.width(), 1), tone);
        pixels.fill(QRect(at.left(), at.top(), 1, at.height()), tone);
        pixels.fill(QRect(at.right(), at.top(), 1, at.height()), tone);
    };
    ring(r, colour);
    if (r.width() > 2 && r.height() > 2)
        ring(r.adjusted(1, 1, -1, -1), outline_dark);
}

void MapCanvas::draw_selection(Pixels& pixels) const
{
    const CellSelection& selection = document_.selection();
    const QRect cells = selection.bounds() & view_.visible_cells();
    if (cells.isEmpty())
        return;
    // Where each column of cells and the one after it begin in the view.
    std::vector<int> column_at;
    for (int x = cells.left(); x <= cells.right() + 1; ++x)
        column_at.push_back(view_.cell_pixels(QRect(x, 1, 1, 1)).left());
    const QRect area = pixels.area;
    const auto tone = [](int x, int y) {
        return ((x + y) & (2 * selection_dash - 1)) < selection_dash ? selection_light : selection_dark;
    };
    // The view's pixel (x, y), once the image is found: thousands of pixels are written one by one.
    uchar* const image_bits = pixels.image.bits();
    const qsizetype stride = pixels.image.bytesPerLine();
    const auto at = [&](int x, int y) {
        return reinterpret_cast<QRgb*>(image_bits + (y + pixels.origin.y()) * stride) + x + pixels.origin.x();
    };
    // A row of the line from view column `from` to `to`, within the area.
    // The dashes of a row, which repeat every two dashes: row y's from x is dashes[(y & 7) + x].
    static_assert(2 * selection_dash == 8, "the dashes' row repeats every eight pixels");
    std::vector<QRgb> dashes(static_cast<std::size_t>(std::max(area.right(), 0)) + 1 + 2 * selection_dash);
    for (std::size_t k = 0; k < dashes.size(); ++k)
        dashes[k] = tone(static_cast<int>(k), 0);
    const auto across = [&](int y, int from, int to) {
        from = std::max(from, area.left());
        to = std::min(to, area.right());
        if (y < area.top() || y > area.bottom() || to < from)
            return;
        // Most runs are a few cells long: a loop of its own costs less than a call of memcpy.
        QRgb* const out = at(from, y);
        const QRgb* const in = dashes.data() + (y & 7) + from;
        for (int i = 0; i <= to - from; ++i)
            out[i] = in[i];
    };
    // Below two pixels a cell, every edge of a cell lies on its one pixel (or on none).
    const bool one_pixel = !view_.scale().at_least(2);
    const RowBits none{};
    std::vector<int> side_columns;
    const RowBits* sides_of = nullptr;  // the row of cells whose side edges side_columns holds
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const RowBits& row = selection.row(y);
        const RowBits& above = y > 1 ? selection.row(y - 1) : none;
        const RowBits& below = y < TerrainMap::height ? selection.row(y + 1) : none;
        // Which selected cells have an edge on each side: no selected neighbour there.
        RowBits top{}, bottom{}, left{}, right{};
        for (std::size_t w = 0; w < top.size(); ++w) {
            const std::uint64_t west = row[w] << 1 | (w > 0 ? row[w - 1] >> 63 : 0);
            const std::uint64_t east = row[w] >> 1 | (w + 1 < row.size() ? row[w + 1] << 63 : 0);
            top[w] = row[w] & ~above[w];
            bottom[w] = row[w] & ~below[w];
            left[w] = row[w] & ~west;
            right[w] = row[w] & ~east;
        }
        const QRect r = view_.cell_pixels(QRect(1, y, 1, 1));
        // A cell that no pixel shows, below a pixel a cell, is drawn on the pixel after it.
        const int first_row = r.top(), last_row = std::max(r.top(), r.bottom());
        const int first = cells.left() - 1, last = cells.right() - 1;
        const auto left_of = [&](int c) { return column_at[static_cast<std::size_t>(c - first)]; };
        const auto right_of = [&](int c) { return std::max(left_of(c), left_of(c + 1) - 1); };
        if (one_pixel) {
            RowBits any;
            for (std::size_t w = 0; w < any.size(); ++w)
                any[w] = top[w] | bottom[w] | left[w] | right[w];
            if (first_row < area.top() || first_row > area.bottom())
                continue;
            QRgb* line = at(0, first_row);
            for_each_bit(any, first, last, [&](int c) {
                const int x = left_of(c);
                if (x >= area.left() && x <= area.right())
                    line[x] = tone(x, first_row);
            });
            continue;
        }
        for (const auto& [bits, pixel_row] : {std::pair{&top, first_row}, std::pair{&bottom, last_row}})
            for (int c = first_set(*bits, first); c <= last; c = first_set(*bits, c)) {
                const int end = std::min(first_clear(*bits, c), last + 1);
                across(pixel_row, left_of(c), right_of(end - 1));
                c = end;
            }
        // Every pixel row of the cell row has its side edges in the same columns: found once (and
        // kept while the rows of cells below are selected alike), then written a row at a time,
        // in the order of the image's bytes.
        const int from_row = std::max(first_row, area.top()), to_row = std::min(last_row, area.bottom());
        if (from_row > to_row)
            continue;
        if (sides_of == nullptr || *sides_of != row) {
            side_columns.clear();
            for (const auto& [bits, west_side] : {std::pair{&left, true}, std::pair{&right, false}})
                for_each_bit(*bits, first, last, [&](int c) {
                    const int x = west_side ? left_of(c) : right_of(c);
                    if (x >= area.left() && x <= area.right())
                        side_columns.push_back(x);
                });
            sides_of = &row;
        }
        for (int py = from_row; py <= to_row; ++py) {
            QRgb* const line = at(0, py);
            const QRgb* const tones = dashes.data() + (py & 7);
            for (const int x : side_columns)
                line[x] = tones[x];
        }
    }
}

void MapCanvas::draw_preview(Pixels& pixels, const MapTool::Preview& preview)
{
    const CellClip& clip = *preview.clip;
    const QRect placed = clip.placed(preview.corner);
    const QRect area = view_.cell_pixels(placed) & pixels.area;
    if (placed.isEmpty() || area.isEmpty())
        return;
    const MapViewport::Scale scale = view_.scale();
    const bool tiles = scale.at_least(tiles_from);
    const int kept = MapRenderer::kept_size((scale.pixels + scale.cells - 1) / scale.cells);
    // Each pixel's clip cell, and where in the cell's tile, along one way.
    struct Place {
        int cell;
        int source;
    };
    const auto places = [&](int first, int last, bool across) {
        std::vector<Place> out;
        for (int p = first; p <= last; ++p) {
            const QPoint cell = view_.cell_at(across ? QPointF(p, 0) : QPointF(0, p));
            const int c = across ? cell.x() : cell.y();
            const QRect r = view_.cell_pixels(across ? QRect(c, 1, 1, 1) : QRect(1, c, 1, 1));
            const int start = across ? r.left() : r.top();
            const int length = std::max(1, across ? r.width() : r.height());
            out.push_back({c - (across ? preview.corner.x() : preview.corner.y()),
                           MapRenderer::source_pixel(p - start, length, kept)});
        }
        return out;
    };
    const std::vector<Place> columns = places(area.left(), area.right(), true);
    const std::vector<Place> rows = places(area.top(), area.bottom(), false);
    const int first_column = columns.front().cell;
    const std::size_t count = static_cast<std::size_t>(columns.back().cell - first_column + 1);
    // The pixels of a row in stretches of one cell whose tile's pixels follow each other, so that
    // each stretch is blended in one loop.
    struct Stretch {
        int first;  // the first pixel, from the area's left
        int length;
        std::size_t cell;  // from first_column
        int source;        // the first tile pixel
    };
    std::vector<Stretch> stretches;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto i = static_cast<std::size_t>(columns[c].cell - first_column);
        Stretch* last = stretches.empty() ? nullptr : &stretches.back();
        if (last != nullptr && last->cell == i && (!tiles || last->source + last->length == columns[c].source))
            ++last->length;
        else
            stretches.push_back({static_cast<int>(c), 1, i, columns[c].source});
    }
    // For the row of cells at hand: each cell's tile (or colour), none where the clip has no cell.
    std::vector<const QRgb*> row_tiles(count);
    std::vector<qsizetype> row_strides(count);
    std::vector<QRgb> row_colours(count);
    std::vector<bool> held(count);
    int cells_row = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int j = rows[r].cell;
        if (j != cells_row) {
            cells_row = j;
            for (std::size_t i = 0; i < count; ++i) {
                const int column = first_column + static_cast<int>(i);
                held[i] = clip.holds(column, j);
                if (!held[i])
                    continue;
                TerrainCell cell;
                CellWord::store(clip.word(clip.index_of(column, j)), cell);
                if (tiles) {
                    const QImage& tile = renderer_.kept_tile(cell.picture, kept);
                    row_tiles[i] = reinterpret_cast<const QRgb*>(tile.constBits());
                    row_strides[i] = tile.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
                } else {
                    row_colours[i] = MapRenderer::rgb_of(cell.colour());
                }
            }
        }
        auto* line
            = reinterpret_cast<QRgb*>(pixels.image.scanLine(area.top() + static_cast<int>(r) + pixels.origin.y()))
              + pixels.origin.x() + area.left();
        for (const Stretch& st : stretches) {
            if (!held[st.cell])
                continue;
            if (tiles)
                blend_row(line + st.first, row_tiles[st.cell] + rows[r].source * row_strides[st.cell] + st.source,
                          st.length);
            else
                blend_colour(line + st.first, row_colours[st.cell], st.length);
        }
    }
}

void MapCanvas::draw_size_label(QPainter& painter) const
{
    const QRect label = size_label();
    painter.fillRect(label, QColor::fromRgb(outline_dark));
    painter.setPen(QColor::fromRgb(dragged_colour));
    painter.drawRect(label.adjusted(0, 0, -1, -1));
    painter.drawText(label, Qt::AlignCenter, size_text());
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
    if (adjusting_bars_) {
        view_.set_view_size(viewport()->size());
        return;
    }
    // The whole map at first, and while it was fitted; afterwards the middle stays where it was.
    if (fitted_ || (!shown_once_ && isVisible())) {
        fit();
        return;
    }
    view_.set_view_size(viewport()->size());
    sync_scroll_bars();
    viewport()->update();
    emit view_changed();
}

void MapCanvas::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        fit();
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
    const MapTool::Point at = point_at(position, event->modifiers());
    work(*active_, [&](MapTool& tool) { tool.press(at); });
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    const QRegion before = tool_marks();
    pointer_ = position;
    pointer_keys_ = event->modifiers();
    tell_pointer(position);
    const MapTool::Point at = point_at(position, event->modifiers());
    if (panning_) {
        view_.set_offset(pan_offset_ - (position - pan_from_).toPoint());
        fitted_ = false;
        sync_scroll_bars();
        viewport()->update();
        emit view_changed();
        return;
    }
    if (active_ != nullptr && active_->busy())
        active_->move(at);
    else
        tools_[tool_]->hover(at);
    viewport()->update(before + tool_marks());
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        panning_ = false;
        viewport()->setCursor(space_held_ ? Qt::OpenHandCursor : tools_[tool_]->cursor());
        return;
    }
    if (event->button() != Qt::LeftButton || active_ == nullptr || !active_->busy())
        return;
    const MapTool::Point at = point_at(event->position(), event->modifiers());
    work(*active_, [&](MapTool& tool) { tool.release(at); });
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
    const QPoint before = view_.offset();
    view_.set_offset(before + move);
    if (view_.offset() != before) {
        fitted_ = false;
        moved();
    }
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escape();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MapCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        space_held_ = false;
        if (!panning_)
            viewport()->setCursor(tools_[tool_]->cursor());
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool MapCanvas::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        work(*tools_[tool_], [](MapTool& tool) { tool.hover(std::nullopt); });
        pointer_.reset();
        emit pointer_off_map();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace quarnel
