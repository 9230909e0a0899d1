/*
 * Writes the map, its heights or a picture already drawn as PNG, to a path or to an open device.
 * The path versions wrap the device versions in one save helper, which commits when the writer
 * returns true and abandons when it returns false. So each writer must report its own failure
 * before returning false, and a cancelled one returns false with nothing reported. The map is
 * drawn into one band image that is reused down the map, while other pictures are handed to the
 * PNG writer whole.
 */
#include "render/PictureExport.h"

#include "files/FileBytes.h"
#include "files/FileSystem.h"
#include "render/PngBandWriter.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

namespace {

// A band of about this size is drawn and written at a time: one row of cells at 64 pixels a cell,
// the whole map at a few pixels a cell.
constexpr qsizetype kBandBytes = 16 * 1024 * 1024;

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
        // The writer has already reported why it failed, or was cancelled and stays silent, so
        // only trouble in abandoning the save is reported here.
        if (const FileSave back = save.abandon(); !back.ok)
            report_save_failure(messages, path, back.reason);
        return false;
    }
    // The writer's success covers the rows alone; the save can still fail here, and then this
    // result is what the caller gets.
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
    // Grey pictures go out in their own depth; any other format becomes RGB32 first, the layout
    // handed over for Rgb. A null picture, as heights_picture returns when it cannot allocate,
    // stays null through the conversion and is reported below as out of memory.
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

bool write_map_picture(QIODevice& device, const QString& name, const TerrainMap& map, MapRenderer& renderer,
                       int pixels_per_cell, ProgressSink& progress, MessageReporter& messages)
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
    const qsizetype cell_row_bytes = static_cast<qsizetype>(width) * pixels_per_cell * 4;
    // At 8 pixels a cell a row of cells takes 5120 x 8 x 4 = 163,840 bytes, so a band holds 102
    // rows and the map goes out as 102, 102, 102 and 14. At 64 pixels one row takes 10 MB and the
    // division gives 1; at 1 pixel it gives 6553, cut to the map's 320.
    const int band_rows = static_cast<int>(std::clamp<qsizetype>(kBandBytes / cell_row_bytes, 1, TerrainMap::height));
    progress.set_maximum(static_cast<float>(height));

    PngBandWriter png(device, width, height, PngBandWriter::Kind::Rgb);
    QImage band(width, band_rows * pixels_per_cell, QImage::Format_RGB32);
    if (band.isNull()) {
        report_save_failure(messages, name, QStringLiteral("out of memory"));
        return false;
    }
    for (int y = 1; y <= TerrainMap::height; y += band_rows) {
        if (progress.cancelled())
            return false;
        // The last band may be shorter. The image keeps its full height, with rows of the band
        // before still below, so just the rows drawn now may be written.
        const int rows = std::min(band_rows, TerrainMap::height - y + 1);
        renderer.render(band, QPoint(0, 0), map, QRect(1, y, TerrainMap::width, rows), pixels_per_cell);
        if (!png.write_rows(band, rows * pixels_per_cell))
            break;
        progress.set_value(static_cast<float>((y - 1 + rows) * pixels_per_cell));
    }
    // A failed write leaves the loop without a message and ends here too, so that one place
    // reports the writer's error.
    if (png.finish())
        return true;
    report_save_failure(messages, name, png.error());
    return false;
}

bool export_map_picture(const QString& path, const TerrainMap& map, MapRenderer& renderer, int pixels_per_cell,
                        ProgressSink& progress, MessageReporter& messages)
{
    return save_with(path, messages, [&](QIODevice& out) {
        return write_map_picture(out, path, map, renderer, pixels_per_cell, progress, messages);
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
            // A 16-bit grey line holds native 16-bit values, so the bytes are joined by
            // arithmetic, whatever the machine's byte order: first 0x12 and second 0x34 give
            // 0x1234.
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
    // The one point where a stop is noticed: the picture is then made and written in one go.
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
