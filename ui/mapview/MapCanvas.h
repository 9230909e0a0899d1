#pragma once

#include "edit/EditHistory.h"
#include "model/EditorState.h"
#include "render/MapRenderer.h"
#include "ui/mapview/MapTools.h"
#include "ui/mapview/MapViewport.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <optional>
#include <span>

class QPainter;

namespace quarnel {

class TileSource;

// The map view's drawing surface: the map in real tiles or overview colours, painted straight
// from the map through the renderer, zoomed and moved as MapViewport says, with the tools at work
// on it and the outlines and overlays over it. It keeps no copy of the map.
class MapCanvas final : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Tool { Brush, Rectangle, Fill, Picker };

    // What is drawn over the cells, each on a toggle of the View menu.
    struct Overlays {
        bool grid = false;
        bool heights = false;
        bool unknown_codes = false;
    };

    // Below this many pixels a cell the cells show in their overview colours.
    static constexpr int tiles_from = 8;
    // Grid lines need room: from this many pixels a cell.
    static constexpr int grid_from = 16;
    // The outlines: the rectangle panel's corners, the zoomed editor's view, a rectangle being
    // dragged. Two pixels wide, inside the cells they frame.
    static constexpr QRgb corners_colour = 0xFFFFFF00;
    static constexpr QRgb zoom_view_colour = 0xFF00FFFF;
    static constexpr QRgb dragged_colour = 0xFFFFFFFF;
    // Around the map.
    static constexpr QRgb outside_colour = 0xFF505050;
    // How far one notch of the wheel scrolls.
    static constexpr int wheel_step = 60;

    MapCanvas(EditorState& state, EditHistory& history, TileSource& tiles, QWidget* parent = nullptr);

    const MapViewport& geometry_of_map() const { return view_; }
    MapTools& tools() { return tools_; }
    MapRenderer& renderer() { return renderer_; }

    Tool tool() const { return tool_; }
    void set_tool(Tool tool);
    bool height_mode() const { return height_mode_; }
    void set_height_mode(bool on) { height_mode_ = on; }

    const Overlays& overlays() const { return overlays_; }
    void set_overlays(const Overlays& overlays);
    // The outlines, from the panel and the zoomed editor; the corners (topLeft() and bottomRight()
    // as given) in either order.
    void set_corners(const QRect& corners);
    void set_zoom_view(const std::optional<QRect>& cells);

    // Zooms by steps of the ladder about a view position; about the pointer when it is over the
    // view, else about the view's middle.
    void zoom_by(int steps, QPointF anchor);
    void zoom_about_pointer(int steps);
    void fit();
    // The cell (x, y) in the view's middle.
    void centre_on(int x, int y);
    // The map changed under the view (any window, undo, redo): paint it again.
    void map_changed();
    // These tile pictures changed on disk: fetch them again at the next paint, which is asked for.
    void forget_tiles(std::span<const PictureRef> pictures);

    // Paints `area` of the view (view pixels) with `painter`, whose origin is the view's top-left:
    // what a paint event of the view does, for any device.
    void paint_view(QPainter& painter, const QRect& area);
    // Where the heights legend's ramp lies in the view, 256 pixels wide, 0 on the left.
    QRect legend_ramp() const;

signals:
    // The pointer is over the cell, which is on the map; or over no cell.
    void pointer_over(QPoint cell);
    void pointer_off_map();
    // The picker (or Alt with any tool) took what the cell holds.
    void picked(const MapTools::Pick& pick, QPoint cell);
    void cell_double_clicked(int x, int y);
    void zoom_changed();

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
    void draw_outline(Pixels& pixels, const QRect& cells, QRgb colour) const;
    QRect legend_box() const;
    const QImage& legend_picture(QImage::Format format);
    void draw_legend(QPainter& painter) const;
    void moved();
    void sync_scroll_bars();
    void show_cells(const QRect& cells);
    void tell_pointer(QPointF position);
    QRect dragged_cells() const;

    EditorState& state_;
    MapRenderer renderer_;
    MapTools tools_;
    MapViewport view_;
    Tool tool_ = Tool::Brush;
    bool height_mode_ = false;
    Overlays overlays_;
    QRect corners_;
    std::optional<QRect> zoom_view_;
    QImage legend_;  // the ramp, 256 x 1
    QImage legend_picture_;
    QSize legend_dpi_;
    QFont legend_font_;

    bool fitted_ = false;
    bool space_held_ = false;
    bool panning_ = false;
    QPointF pan_from_;
    QPoint pan_offset_;
    std::optional<QPoint> drag_from_;  // the rectangle tool's first corner, while it is dragged
    QPoint drag_to_;
    std::optional<QPointF> pointer_;  // the pointer's last place over the view
    int wheel_zoom_ = 0;              // wheel turn towards the next zoom step, in eighths of a degree
};

}  // namespace quarnel
