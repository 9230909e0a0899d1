#include "render/PictureExport.h"

#include "files/FileBytes.h"
#include "files/FileSystem.h"
#include "render/MapRenderer.h"
#include "render/PngBandWriter.h"
#include "render/TileSnapshot.h"

#include <memory>

namespace quarnel {

namespace {

// Saved as the game files are: the new picture takes the old one's place only once it is whole and
// on the disk, links, owner and mode kept; a failure or a stop leaves the old file as it was.
template <typename Write> bool save_with(const QString& path, MessageReporter& messages, Write&& write)
{
    StreamedSave save(path);
    if (!save.refusal().isEmpty()) {
        report_save_failure(messages, path, save.refusal());
        return false;
    }
    if (!write(save.device())) {
        if (const FileSave back = save.abandon(); !back.ok)
            report_save_failure(messages, path, back.reason);
        return false;
    }
    const FileSave done = save.commit();
    if (!done.ok)
        report_save_failure(messages, path, done.reason);
    return done.ok;
}

bool write_whole_picture(QIODevice& device, const QString& name, const QImage& picture, MessageReporter& messages)
{
    const PngBandWriter::Kind kind = picture.format() == QImage::Format_Grayscale8    ? PngBandWriter::Kind::Grey
                                     : picture.format() == QImage::Format_Grayscale16 ? PngBandWriter::Kind::Grey16
                                                                                      : PngBandWriter::Kind::Rgb;
    const QImage rows = kind != PngBandWriter::Kind::Rgb ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (rows.isNull()) {
        report_save_failure(messages, name, QStringLiteral("out of memory"));
        return false;
    }
    PngBandWriter png(device, rows.width(), rows.height(), kind);
    if (png.write_rows(rows, rows.height()) && png.finish())
        return true;
    report_save_failure(messages, name, png.error());
    return false;
}

}  // namespace

bool write_map_picture(QIODevice& device, const QString& name, const TerrainMap& map, TileSource& tiles,
                       int pixels_per_cell, ProgressSink& progress, MessageReporter& messages, int threads)
{
    if (pixels_per_cell < 1 || pixels_per_cell > max_export_pixels_per_cell) {
        report_save_failure(messages, name,
                            QStringLiteral("%1 pixels a cell is not within 1 to %2")
                                .arg(pixels_per_cell)
                                .arg(max_export_pixels_per_cell));
        return false;
    }
    const int width = TerrainMap::width * pixels_per_cell;
    const int height = TerrainMap::height * pixels_per_cell;
    progress.set_maximum(static_cast<float>(height));
    // Each thread draws with a renderer of its own, from tiles taken here once for all of them.
    const auto snapshot = std::make_shared<TileSnapshot>();
    if (pixels_per_cell >= MapRenderer::default_tiles_from)
        *snapshot = TileSnapshot(tiles, map);
    const auto make_painter = [&map, snapshot, pixels_per_cell]() -> PngBandWriter::RowPainter {
        auto renderer = std::make_shared<MapRenderer>(*snapshot);
        return [renderer, &map, pixels_per_cell](QImage& rows, int first_row, int count) {
            // The cells these rows cross, their first row of pixels placed where it falls.
            const int first_cell = first_row / pixels_per_cell;
            const int last_cell = (first_row + count - 1) / pixels_per_cell;
            renderer->render(rows, QPoint(0, first_cell * pixels_per_cell - first_row), map,
                             QRect(1, 1 + first_cell, TerrainMap::width, last_cell - first_cell + 1), pixels_per_cell,
                             QRect(0, 0, rows.width(), count), {});
        };
    };
    PngBandWriter png(device, width, height, PngBandWriter::Kind::Rgb);
    if (!png.write_drawn(make_painter, progress, threads) && png.error().isEmpty())
        return false;  // cancelled
    if (png.finish())
        return true;
    report_save_failure(messages, name, png.error());
    return false;
}

bool export_map_picture(const QString& path, const TerrainMap& map, TileSource& tiles, int pixels_per_cell,
                        ProgressSink& progress, MessageReporter& messages, int threads)
{
    return save_with(path, messages, [&](QIODevice& out) {
        return write_map_picture(out, path, map, tiles, pixels_per_cell, progress, messages, threads);
    });
}

QImage heights_picture(const ElevationMap& heights, HeightPictureBytes bytes)
{
    const bool both = bytes == HeightPictureBytes::both;
    QImage picture(TerrainMap::width, TerrainMap::height,
                   both ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    if (picture.isNull())
        return picture;
    for (int y = 1; y <= TerrainMap::height; ++y) {
        if (both) {
            auto* line = reinterpret_cast<quint16*>(picture.scanLine(y - 1));
            for (int x = 1; x <= TerrainMap::width; ++x)
                line[x - 1] = static_cast<quint16>(heights.first(x, y) << 8 | heights.second(x, y));
            continue;
        }
        uchar* line = picture.scanLine(y - 1);
        for (int x = 1; x <= TerrainMap::width; ++x)
            line[x - 1] = bytes == HeightPictureBytes::first ? heights.first(x, y) : heights.second(x, y);
    }
    return picture;
}

bool write_heights_picture(QIODevice& device, const QString& name, const ElevationMap& heights,
                           HeightPictureBytes bytes, ProgressSink& progress, MessageReporter& messages)
{
    progress.set_maximum(static_cast<float>(TerrainMap::height));
    if (progress.cancelled())
        return false;
    const bool done = write_whole_picture(device, name, heights_picture(heights, bytes), messages);
    if (done)
        progress.set_value(static_cast<float>(TerrainMap::height));
    return done;
}

bool export_heights_picture(const QString& path, const ElevationMap& heights, HeightPictureBytes bytes,
                            ProgressSink& progress, MessageReporter& messages)
{
    return save_with(path, messages, [&](QIODevice& out) {
        return write_heights_picture(out, path, heights, bytes, progress, messages);
    });
}

bool export_picture(const QString& path, const QImage& picture, MessageReporter& messages)
{
    return save_with(path, messages, [&](QIODevice& out) { return write_whole_picture(out, path, picture, messages); });
}

bool write_picture(QIODevice& device, const QString& name, const QImage& picture, MessageReporter& messages)
{
    return write_whole_picture(device, name, picture, messages);
}

}  // namespace quarnel
