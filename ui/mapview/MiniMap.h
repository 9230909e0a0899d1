#pragma once

#include "edit/MapDocument.h"
#include "render/MapRenderer.h"
#include "render/ReferencePicture.h"
#include "ui/mapview/MapViewport.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

namespace quarnel {

// The whole map in overview colours, as large as the widget allows and centred, with the cells
// the map view shows framed in two tones. A click or a drag of the left button asks for the view
// to show the map there. It follows the document's changes itself, and keeps no picture of the
// map: each paint draws the cells afresh.
class MiniMap final : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb frame_light = 0xFFFFFFFF;
    static constexpr QRgb frame_dark = 0xFF000000;

    explicit MiniMap(const MapDocument& document, QWidget* parent = nullptr);

    // The cells the map view shows.
    void set_view(const QRect& cells);
    // The picture under the cells, kept by whoever sets it; none for null.
    void set_reference(const ReferencePicture* picture)
    {
        reference_ = picture;
        update();
    }
    const QRect& view() const { return view_cells_; }
    // Where the map and the framed cells lie in the widget.
    QRect map_rect() const { return geometry_.map_rect(); }
    QRect frame_rect() const;

    QSize sizeHint() const override { return {TerrainMap::width / 2, TerrainMap::height / 2}; }

signals:
    // The map point in cells (cell x spans x to x + 1) that the view is to have in its middle.
    void centre_requested(QPointF map_point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ask_for(QPointF position);

    const MapDocument& document_;
    MapViewport geometry_;
    QRect view_cells_;
    const ReferencePicture* reference_ = nullptr;
    ReferenceLayer reference_layer_;
};

}  // namespace quarnel
