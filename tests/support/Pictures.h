#pragma once

// Pictures the export and import tests make and compare: tiles of four plain quarters, the
// placeholder of a missing tile as it looks, the first pixel where two pictures differ, PNG files
// made by hand (one that claims a size no decoder should believe among them) and large BMP files
// written a row at a time. Header only, for the programs that link Qt Gui.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <utility>

namespace quarnel::test {

// A tile of four plain quarters (top left, top right, bottom left, bottom right), so that the tile
// drawn at any size that divides 64 shows each quarter's colour exactly.
inline QImage quarter_tile(const std::array<QRgb, 4>& colours, int size)
{
    QImage tile(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            tile.setPixel(x, y, colours[static_cast<std::size_t>((y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1))]);
    return tile;
}

// A cell without its tile: light grey, framed and crossed in dark grey.
inline QRgb placeholder_pixel(int x, int y, int size)
{
    const int last = size - 1;
    const bool line = x == 0 || y == 0 || x == last || y == last || x == y || x + y == last;
    return line ? 0xFF404040 : 0xFFD8D8D8;
}

// The first point where two pictures differ, for the failure message; empty when they agree.
inline QString first_difference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("size %1 x %2, not %3 x %4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(want.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

namespace png_detail {

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFFu);
    return b;
}

inline quint32 crc(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char byte : data) {
        c ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace png_detail

// A PNG chunk: its length, its kind and data, and their check sum.
inline QByteArray png_chunk(const QByteArray& kind_and_data)
{
    return png_detail::be32(static_cast<quint32>(kind_and_data.size() - 4)) + kind_and_data
           + png_detail::be32(png_detail::crc(kind_and_data));
}

// What a PNG made here is: grey (0), RGB (2) or palette (3) samples of 8 or 16 bits (palette: 8),
// rows one after another or interlaced in the seven passes of Adam7.
struct PngFormat {
    PngFormat(int w, int h, int colour = 0, int depth = 8, bool interlace = false, QByteArray colours = {})
        : width(w), height(h), colour_type(colour), bit_depth(depth), interlaced(interlace), palette(std::move(colours))
    {}
    int width;
    int height;
    int colour_type;
    int bit_depth;
    bool interlaced;
    QByteArray palette;  // R, G, B of each entry, for colour type 3
};

// A PNG file of rows already laid out as PNG keeps them: each its filter byte (0) and samples.
inline QByteArray png_of_rows(const PngFormat& format, const QByteArray& raw)
{
    const QByteArray header = QByteArray("IHDR") + png_detail::be32(static_cast<quint32>(format.width))
                              + png_detail::be32(static_cast<quint32>(format.height)) + char(format.bit_depth)
                              + char(format.colour_type) + QByteArray(2, '\0') + char(format.interlaced ? 1 : 0);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk(header);
    if (format.colour_type == 3)
        file += png_chunk("PLTE" + format.palette);
    return file + png_chunk("IDAT" + qCompress(raw, 6).mid(4)) + png_chunk("IEND");
}

// A PNG file written here, without any PNG library, from the samples of each row (big-endian for
// 16 bits), every row unfiltered.
inline QByteArray png_file(const PngFormat& format, const std::function<QByteArray(int y)>& row)
{
    const int channels = format.colour_type == 2 ? 3 : 1;
    const int pixel = channels * format.bit_depth / 8;
    QByteArray raw;
    if (!format.interlaced) {
        for (int y = 0; y < format.height; ++y)
            raw += '\0' + row(y);
    } else {
        constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0};
        constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1};
        constexpr int dx[7] = {8, 8, 4, 4, 2, 2, 1};
        constexpr int dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass)
            for (int y = y0[pass]; y < format.height; y += dy[pass]) {
                if (x0[pass] >= format.width)
                    break;
                const QByteArray whole = row(y);
                raw += '\0';
                for (int x = x0[pass]; x < format.width; x += dx[pass])
                    raw += whole.mid(qsizetype{x} * pixel, pixel);
            }
    }
    return png_of_rows(format, raw);
}

// A PNG that claims 100,000 x 100,000 pixels, its data a megabyte of zeros squeezed into a
// kilobyte: a decoder that believed it would want 10 GB.
inline QByteArray picture_bomb()
{
    const QByteArray header = QByteArray("IHDR") + png_detail::be32(100000) + png_detail::be32(100000)
                              + QByteArray("\x08\x00\x00\x00\x00", 5);
    const QByteArray data = QByteArray("IDAT") + qCompress(QByteArray(1 << 20, 0), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk(header) + png_chunk(data) + png_chunk("IEND");
}

// A BMP of 24 bits a pixel written to `path` a row at a time, so that one of hundreds of megabytes
// never lies in memory whole: stored from the bottom row up, or the top down. `pixel` gives each
// pixel's grey value.
inline bool write_grey_bmp(const QString& path, int width, int height, bool top_down,
                           const std::function<int(int x, int y)>& pixel)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 stride = (qint64{width} * 3 + 3) / 4 * 4;
    const auto le32 = [](qint64 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray header = "BM" + le32(54 + stride * height) + le32(0) + le32(54) + le32(40) + le32(width)
                        + le32(top_down ? -qint64{height} : height) + QByteArray("\x01\x00\x18\x00", 4) + le32(0)
                        + le32(stride * height) + le32(2835) + le32(2835) + le32(0) + le32(0);
    if (file.write(header) != header.size())
        return false;
    QByteArray chunk;
    for (int i = 0; i < height; ++i) {
        const int y = top_down ? i : height - 1 - i;
        for (int x = 0; x < width; ++x) {
            const char v = static_cast<char>(pixel(x, y));
            chunk.append(v).append(v).append(v);
            if (chunk.size() >= (1 << 20)) {
                if (file.write(chunk) != chunk.size())
                    return false;
                chunk.clear();
            }
        }
        chunk.append(QByteArray(stride - qint64{width} * 3, '\0'));
    }
    return file.write(chunk) == chunk.size();
}

}  // namespace quarnel::test
