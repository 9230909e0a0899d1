#pragma once

// GIF files for the picture tests, made here since Qt reads GIF but does not write it: any picture
// of at most 256 colours, with real LZW compression so that large plain pictures stay small files,
// and the damaged and hostile variants a tile folder may hold. Header only, for the programs that
// link Qt Gui.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarnel::test {

namespace gif_detail {

// LZW codes written from the lowest bit up, as GIF packs them.
class CodeWriter {
public:
    void put(unsigned code, int width)
    {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void finish()
    {
        if (count_ > 0)
            bytes.push_back(static_cast<char>(bits_ & 0xFF));
        bits_ = 0;
        count_ = 0;
    }
    QByteArray bytes;

private:
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

inline void put16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace gif_detail

// How a GIF made here keeps its colours: in the screen's table or the picture's own (the screen's
// then all black, so that a decoder that took it would show black), and which index, if any, is
// transparent.
struct GifOptions {
    bool local_table = false;
    int transparent = -1;     // an index of the table; -1: none
    bool interlaced = false;  // rows stored in the four passes: every eighth from 0, from 4, ...
};

// The picture as a GIF file with a 256-colour table; empty when it has more than 256 colours. Its
// colours take the table's indexes in the order they first appear, from the top left.
inline QByteArray gif_bytes(const QImage& picture, GifOptions options = {})
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> index;
    std::vector<QRgb> colours;
    std::vector<unsigned> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end()) {
                if (colours.size() == 256)
                    return {};
                it = index.insert(c, static_cast<int>(colours.size()));
                colours.push_back(c);
            }
            pixels.push_back(static_cast<unsigned>(*it));
        }
    colours.resize(256, qRgb(0, 0, 0));
    if (options.interlaced) {
        std::vector<unsigned> stored;
        const auto w = static_cast<std::size_t>(image.width());
        for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = first; y < image.height(); y += step)
                stored.insert(stored.end(),
                              pixels.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(y)),
                              pixels.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(y + 1)));
        pixels = std::move(stored);
    }

    QByteArray colour_table;
    for (QRgb c : colours) {
        colour_table.append(static_cast<char>(qRed(c)));
        colour_table.append(static_cast<char>(qGreen(c)));
        colour_table.append(static_cast<char>(qBlue(c)));
    }

    QByteArray out("GIF89a");
    gif_detail::put16(out, image.width());
    gif_detail::put16(out, image.height());
    out.append("\xF7\x00\x00", 3);  // a global table of 256 colours
    out.append(options.local_table ? QByteArray(768, '\0') : colour_table);
    if (options.transparent >= 0) {  // a graphic control block naming the transparent index
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(static_cast<char>(options.transparent));
        out.append('\x00');
    }
    out.append('\x2C');
    gif_detail::put16(out, 0);
    gif_detail::put16(out, 0);
    gif_detail::put16(out, image.width());
    gif_detail::put16(out, image.height());
    out.append(static_cast<char>((options.local_table ? 0x87 : 0) | (options.interlaced ? 0x40 : 0)));
    if (options.local_table)
        out.append(colour_table);
    out.append('\x08');  // LZW minimum code size

    // LZW: a code for each longest string seen before; the code width grows as the table does,
    // and a full table starts again from a clear code.
    constexpr unsigned kClear = 256;
    constexpr unsigned kEnd = 257;
    gif_detail::CodeWriter codes;
    std::unordered_map<std::uint32_t, unsigned> table;
    int width = 9;
    unsigned last = kEnd;
    codes.put(kClear, width);
    if (!pixels.empty()) {
        unsigned current = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint32_t key = current << 8 | pixels[i];
            if (const auto found = table.find(key); found != table.end()) {
                current = found->second;
                continue;
            }
            codes.put(current, width);
            table.emplace(key, ++last);
            if (last >= (1u << width))
                ++width;
            if (last == 4095) {
                codes.put(kClear, width);
                table.clear();
                width = 9;
                last = kEnd;
            }
            current = pixels[i];
        }
        codes.put(current, width);
    }
    codes.put(kEnd, width);
    codes.finish();
    for (qsizetype at = 0; at < codes.bytes.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, codes.bytes.size() - at);
        out.append(static_cast<char>(length));
        out.append(codes.bytes.mid(at, length));
    }
    out.append('\x00');
    out.append('\x3B');
    return out;
}

// A picture of one colour with a mark in its top-left corner, so that a cut or a shift shows.
inline QImage marked_picture(QSize size, QColor colour, QColor mark = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < std::min(8, size.height()); ++y)
        for (int x = 0; x < std::min(y + 1, size.width()); ++x)
            image.setPixelColor(x, y, mark);
    return image;
}

}  // namespace quarnel::test
