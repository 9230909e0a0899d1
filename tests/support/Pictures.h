#pragma once

// Pictures the export and import tests make and compare: tiles of four plain quarters, the
// placeholder of a missing tile as it looks, the first pixel where two pictures differ, and a
// PNG that claims a size no decoder should believe. Header only, for the programs that link Qt Gui.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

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

// A PNG that claims 100,000 x 100,000 pixels, its data a megabyte of zeros squeezed into a
// kilobyte: a decoder that believed it would want 10 GB.
inline QByteArray picture_bomb()
{
    auto crc = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFFu;
        for (char byte : data) {
            c ^= static_cast<quint8>(byte);
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFFu);
        return b;
    };
    auto chunk = [&](const QByteArray& kind_and_data) {
        return be32(static_cast<quint32>(kind_and_data.size() - 4)) + kind_and_data + be32(crc(kind_and_data));
    };
    const QByteArray header = QByteArray("IHDR") + be32(100000) + be32(100000) + QByteArray("\x08\x00\x00\x00\x00", 5);
    const QByteArray data = QByteArray("IDAT") + qCompress(QByteArray(1 << 20, 0), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(header) + chunk(data) + chunk("IEND");
}

}  // namespace quarnel::test
