/*
 * Carries copied cells to and from the system clipboard. One clipboard entry holds the clip's
 * bytes under the editor's own MIME type and, when there is one, a rendered picture; reading back
 * uses the bytes alone. The picture's scale is chosen from the selection's bounds, and cells
 * inside the bounds but outside the selection are blanked after rendering.
 */
#include "ui/mapview/CellClipboard.h"

#include "render/MapRenderer.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quarnel {

QString cells_mime_type() { return QStringLiteral("application/x-quarnel-cells"); }

// The sizes run downwards so that the first fit is the largest. A longer side of 100 cells gives
// 32, as 48 would need 4800 pixels; from 2049 cells on even 2 is too large and the result is 1.
int clip_picture_scale(QSize cells)
{
    const int side = std::max(cells.width(), cells.height());
    for (const int scale : {64, 48, 32, 24, 16, 12, 8, 6, 4, 3, 2})
        if (side * scale <= clip_picture_side)
            return scale;
    return 1;
}

QImage clip_picture(const EditorState& state, const CellSelection& cells, TileSource& tiles, int tiles_from)
{
    const QRect bounds = cells.bounds();
    // The null image for an empty selection makes put_on_clipboard leave the picture out.
    if (bounds.isEmpty())
        return {};
    const int scale = clip_picture_scale(bounds.size());
    QImage picture(bounds.width() * scale, bounds.height() * scale, QImage::Format_ARGB32);
    MapRenderer renderer(tiles, tiles_from);
    renderer.render(picture, QPoint(0, 0), state.terrain, bounds, scale);
    // The cells not copied let what lies under the picture show.
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (cells.contains(x, y))
                continue;
            for (int py = (y - bounds.top()) * scale; py < (y - bounds.top() + 1) * scale; ++py) {
                // ARGB32 stores one QRgb per pixel, so the row can be addressed by pixel. At scale
                // 32 the second column of cells starts at pixel 32.
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(py)) + (x - bounds.left()) * scale;
                std::fill(line, line + scale, QRgb{0});
            }
        }
    return picture;
}

void put_on_clipboard(const CellClip& clip, const QImage& picture)
{
    // The clipboard takes ownership in setMimeData, so this is not deleted here.
    auto* data = new QMimeData;
    const std::vector<std::uint8_t> bytes = clip.to_bytes();
    data->setData(cells_mime_type(),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    if (!picture.isNull())
        data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
}

std::optional<CellClip> clip_on_clipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(cells_mime_type()))
        return std::nullopt;
    // The span below only views these bytes, so they need a local that lasts until from_bytes
    // returns.
    const QByteArray bytes = data->data(cells_mime_type());
    return CellClip::from_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quarnel
