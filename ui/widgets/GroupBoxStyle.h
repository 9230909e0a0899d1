#pragma once

#include <QProxyStyle>

namespace quarnel {

// The kit's frames (group boxes) in the application's style, their outline drawn a band of rows
// at a time. Fusion draws the outline by stretching a small picture over the whole box, and Qt's
// raster engine shares any blend of 96 rows or more out over its thread pool: for the rectangle
// panel at start-up that was five threads made, and waited for, within the first frame. Drawn in
// bands the blends stay on this thread, and the pixels are the same.
class GroupBoxStyle final : public QProxyStyle {
public:
    // Rows drawn at once: the most the raster engine keeps to this thread.
    static constexpr int band_rows = 95;

    // The one instance, owned by the application.
    static GroupBoxStyle& instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    GroupBoxStyle();
};

}  // namespace quarnel
