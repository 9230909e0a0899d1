#pragma once

#include "edit/CellClip.h"
#include "edit/MapDocument.h"
#include "render/MapRenderer.h"
#include "render/ReferencePicture.h"
#include "ui/mapview/MapTools.h"
#include "ui/mapview/MapViewport.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace quarnel {

class TileSource;

// The map view's drawing surface: the map in real tiles or overview colours, painted straight
// from the map through the renderer, zoomed and moved as MapViewport says, with the tools at work
// on it and the selection, the outlines, the stamp and the overlays over it. It keeps no copy of
// the map, and repaints the cells of every change the document tells.
class MapCanvas final : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What is drawn over the cells, each on a toggle of the View menu.
    struct Overlays {
        bool grid = false;
        bool heights = false;
        // The heights' relief, lit from the north-west: grey, or over the heights' colours.
        bool relief = false;
        bool unknown_codes = false;
    };

    // Below this many pixels a cell the cells show in their overview colours.
    static constexpr int tiles_from = 8;
    // Grid lines need room: from this many pixels a cell.
    static constexpr int grid_from = 16;
    // The outlines: the rectangle panel's corners, the zoomed editor's view, what a tool outlines
    // (a rectangle being dragged, the brush's square, the stamp). Two pixels wide, inside the cells
    // they frame: the outer pixel in the outline's colour, the inner one in outline_dark, so that
    // one of the two shows on any tile.
    static constexpr QRgb corners_colour = 0xFFFFFF00;
    static constexpr QRgb zoom_view_colour = 0xFF00FFFF;
    static constexpr QRgb dragged_colour = 0xFFFFFFFF;
    static constexpr QRgb outline_dark = 0xFF000000;
    // The selection's edge: a line one pixel wide just inside its edge cells, in dashes of
    // selection_dash pixels, light and dark in turn.
    static constexpr QRgb selection_light = 0xFFFFFFFF;
    static constexpr QRgb selection_dark = 0xFF000000;
    static constexpr int selection_dash = 4;
    // Around the map.
    static constexpr QRgb outside_colour = 0xFF505050;
    // How far one notch of the wheel scrolls.
    static constexpr int wheel_step = 60;

    MapCanvas(MapDocument& document, TileSource& tiles, QWidget* parent = nullptr);

    const MapViewport& geometry_of_map() const { return view_; }
    MapRenderer& renderer() { return renderer_; }

    // The tool of that row of map_tool_rows(), which is a tool's row; the one chosen at first is
    // the first row's. A gesture under way is given up first.
    std::size_t tool() const { return tool_; }
    void set_tool(std::size_t row);
    // A mode of the tools: a flag of their context, as a mode's row names it.
    void set_mode(bool ToolContext::*mode, bool on) { context_.*mode = on; }
    bool height_mode() const { return context_.height_mode; }
    // What the tools lay.
    void set_choice(const ToolChoice& choice) { context_.choice = choice; }
    // What the height tools change, and Raise's and Lower's step (held to 1..32).
    void set_height_tools(HeightByteChoice bytes, int step);
    // The side of the brush's square, held to 1..ToolContext::largest_brush.
    int brush_size() const { return context_.brush_size; }
    void set_brush_size(int cells);

    // Paste: the clip becomes the stamp, and the stamp the tool until Escape.
    void start_stamp(CellClip clip);
    const CellClip* stamp() const { return context_.stamp ? &*context_.stamp : nullptr; }
    bool stamp_chosen() const;
    // The stamp turned by quarter turns (positive clockwise), its middle kept under the pointer.
    void turn_stamp(int quarter_turns);
    // Escape: gives up a gesture under way; else puts the stamp away, the tool chosen before it
    // coming back; else selects nothing.
    void escape();

    const Overlays& overlays() const { return overlays_; }
    void set_overlays(const Overlays& overlays);
    // The outlines, from the panel and the zoomed editor; the corners (topLeft() and bottomRight()
    // as given) in either order.
    void set_corners(const QRect& corners);
    void set_zoom_view(const std::optional<QRect>& cells);
    // The picture shown under the cells, kept by whoever sets it; none for null. Its changes are
    // told through reference_changed.
    void set_reference(const ReferencePicture* picture);
    void reference_changed() { viewport()->update(); }
    // What the view keeps of the picture beside it.
    qint64 reference_bytes() const { return reference_layer_.bytes(); }

    // Zooms by steps of the ladder about a view position; about the pointer when it is over the
    // view, else about the view's middle.
    void zoom_by(int steps, QPointF anchor);
    void zoom_about_pointer(int steps);
    // The whole map as large as the view allows, centred, without scroll bars; kept so as the
    // view is resized until the zoom or the place is changed.
    void fit();
    bool fitted() const { return fitted_; }
    // The cell (x, y) in the view's middle.
    void centre_on(int x, int y);
    void centre_on(QPointF map_point);
    // Paints the whole view again: the map was set up behind the document (a test, a benchmark).
    void map_changed();
    // These tile pictures changed on disk: fetch them again at the next paint, which is asked for.
    void forget_tiles(std::span<const PictureRef> pictures);

    // Paints `area` of the view (view pixels) with `painter`, whose origin is the view's top-left:
    // what a paint event of the view does, for any device.
    void paint_view(QPainter& painter, const QRect& area);
    // Where the heights legend's ramp lies in the view, 256 pixels wide, 0 on the left.
    QRect legend_ramp() const;
    // Where the size of the rectangle being dragged ("12 x 8") stands, beside the pointer; empty
    // while none is dragged.
    QRect size_label() const;
    QString size_text() const;

signals:
    // The pointer is over the cell, which is on the map; or over no cell.
    void pointer_over(QPoint cell);
    void pointer_off_map();
    // The picker (or Alt with any tool) took what the cell holds.
    void picked(const Pick& pick, QPoint cell);
    void cell_double_clicked(int x, int y);
    void zoom_changed();
    // The view shows other cells: it moved, zoomed or changed size.
    void view_changed();
    // Another tool was chosen, by set_tool or by Escape putting the stamp away.
    void tool_changed(std::size_t row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Pixels;
    void draw_cells(Pixels& pixels, const QRect& area);
    // The cells of `area` with the preview's cells half over them, in one pass.
    void draw_cells_stamped(Pixels& pixels, const MapTool::Preview& preview, const QRect& area);
    void draw_outline(Pixels& pixels, const QRect& cells, QRgb colour) const;
    void draw_selection(Pixels& pixels) const;
    void draw_preview(Pixels& pixels, const MapTool::Preview& preview);
    void draw_size_label(QPainter& painter) const;
    QRect legend_box() const;
    const QImage& legend_picture(QImage::Format format);
    void draw_legend(QPainter& painter) const;
    void moved();
    // The view's size when it shows no scroll bars.
    QSize area_without_bars() const { return contentsRect().size(); }
    void set_scroll_bars(Qt::ScrollBarPolicy policy);
    void sync_scroll_bars();
    void show_cells(const QRect& cells);
    void tell_pointer(QPointF position);
    MapTool::Point point_at(QPointF position, Qt::KeyboardModifiers keys) const;
    // The tool whose outline and cells show: the one at work, else the chosen one.
    MapTool& shown_tool() const;
    // The view pixels the shown tool's outline, cells and size label cover.
    QRegion tool_marks() const;
    // Runs a step of a tool and repaints what it showed before and after.
    template <typename Step> void work(MapTool& tool, Step step);

    MapDocument& document_;
    const EditorState& state_;
    MapRenderer renderer_;
    ToolContext context_;
    // One for each row of map_tool_rows(); none for a mode's row.
    std::vector<std::unique_ptr<MapTool>> tools_;
    std::size_t tool_ = 0;
    std::size_t before_stamp_ = 0;  // the tool chosen when the stamp was
    // The tool of the gesture under way or last made: the chosen one, or the picker for Alt.
    MapTool* active_ = nullptr;
    MapViewport view_;
    Overlays overlays_;
    QRect corners_;
    std::optional<QRect> zoom_view_;
    const ReferencePicture* reference_ = nullptr;
    ReferenceLayer reference_layer_;
    QImage legend_;  // the ramp, 256 x 1
    QImage legend_picture_;
    QSize legend_dpi_;
    QFont legend_font_;

    bool shown_once_ = false;
    bool adjusting_bars_ = false;
    bool fitted_ = false;
    bool space_held_ = false;
    bool panning_ = false;
    QPointF pan_from_;
    QPoint pan_offset_;
    std::optional<QPointF> pointer_;  // the pointer's last place over the view
    Qt::KeyboardModifiers pointer_keys_;
    int wheel_zoom_ = 0;  // wheel turn towards the next zoom step, in eighths of a degree
};

}  // namespace quarnel
