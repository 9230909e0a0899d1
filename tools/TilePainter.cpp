#include "tools/TilePainter.h"

#include "tools/PixelFont.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <string>

namespace quarnel::tools {

namespace {

// Light marks on dark ground and dark marks on light ground, so that black elements stay readable.
QColor ink_for(const QColor& base)
{
    const int luma = (299 * base.red() + 587 * base.green() + 114 * base.blue()) / 1000;
    return luma < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

// The pattern's colour: part way from the ground towards the ink, visible but quieter than the marks.
QColor shade_for(const QColor& base, const QColor& ink)
{
    auto mix = [](int a, int b) { return (a * 3 + b * 2) / 5; };
    return QColor(mix(base.red(), ink.red()), mix(base.green(), ink.green()), mix(base.blue(), ink.blue()));
}

// u is the size of one pattern unit: 1 on thumbnails, 2 on tiles, so both show the same design.
void draw_pattern(QPainter& p, int size, Family family, const QColor& shade)
{
    const int u = size / TilePainter::thumbnail_size;
    const int step = 8 * u;
    p.setPen(QPen(shade, u, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(shade);
    switch (family) {
    case Family::Coast:  // diagonal bands, like a shore seen from above
        p.setBrush(Qt::NoBrush);
        for (int x = -size; x < size; x += step)
            p.drawLine(x, size - 1, x + size - 1, 0);
        break;
    case Family::Fields:  // a grid of parcels
        for (int x = step / 2; x < size; x += step)
            p.fillRect(x, 0, u, size, shade);
        for (int y = step / 2; y < size; y += step)
            p.fillRect(0, y, size, u, shade);
        break;
    case Family::Forest:  // staggered round tree tops
        p.setPen(Qt::NoPen);
        for (int row = 0, y = step / 2; y < size; y += step, ++row)
            for (int x = (row % 2 == 0 ? step / 2 : 0); x < size + step; x += step)
                p.drawEllipse(QPoint(x, y), 2 * u, 2 * u);
        break;
    case Family::Water:  // unbroken zigzag currents
        p.setBrush(Qt::NoBrush);
        for (int y = step / 2; y < size; y += step) {
            QPolygon line;
            for (int x = 0, k = 0; x <= size; x += 2 * u, ++k)
                line << QPoint(x, y + (k % 2 == 0 ? -u : u));
            p.drawPolyline(line);
        }
        break;
    case Family::Town:  // square blocks along a street grid
        for (int y = 0; y < size; y += step)
            for (int x = 0; x < size; x += step) {
                p.fillRect(x + u, y + u, 3 * u, 3 * u, shade);
                p.fillRect(x + 5 * u, y + 4 * u, 2 * u, 2 * u, shade);
            }
        break;
    case Family::Sea:  // scattered single waves
        p.setBrush(Qt::NoBrush);
        for (int row = 0, y = step / 2; y < size; y += step, ++row)
            for (int x = (row % 2 == 0 ? step / 2 : 0); x < size + step; x += step)
                p.drawPolyline(QPolygon({QPoint(x - 2 * u, y - u), QPoint(x, y + u), QPoint(x + 2 * u, y - u)}));
        break;
    }
}

// Text on a plate of plain ground, so the pattern never runs into the glyphs.
void draw_label(QPainter& p, QPoint centre, const std::string& text, int scale, int padding, const QColor& ground,
                const QColor& ink)
{
    const QSize s = PixelFont::text_size(text, scale);
    const QPoint origin(centre.x() - s.width() / 2, centre.y() - s.height() / 2);
    p.fillRect(origin.x() - padding, origin.y() - padding, s.width() + 2 * padding, s.height() + 2 * padding, ground);
    PixelFont::draw(p, origin, text, scale, ink);
}

}  // namespace

std::optional<Family> TilePainter::family_of(Colour colour)
{
    switch (colour) {
    case 0x000000:  // black: the shore pieces
    case 0x80FFFF:  // pale yellow: sand
        return Family::Coast;
    case 0xC0FFC0:  // pale green: open fields
    case 0x004080:  // brown: ploughed land
        return Family::Fields;
    case 0x004000:  // dark green
    case 0x008000:  // green
        return Family::Forest;
    case 0xFF0000:  // blue: rivers and lakes
        return Family::Water;
    case 0xC0C0C0:  // grey: built-up land
        return Family::Town;
    case 0xC00000:  // dark blue: open sea
        return Family::Sea;
    default:
        return std::nullopt;
    }
}

QColor TilePainter::to_qcolor(Colour colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QImage TilePainter::base_picture(int size, ElementId element, Colour colour, Family family)
{
    const QColor ground = to_qcolor(colour);
    const QColor ink = ink_for(ground);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw_pattern(p, size, family, shade_for(ground, ink));
    const bool tile = size == tile_size;
    draw_label(p, QPoint(size / 2, size / 2), std::to_string(element), 2, tile ? 3 : 1, ground, ink);
    return image;
}

QImage TilePainter::thumbnail(ElementId element, Colour colour, Family family)
{
    return base_picture(thumbnail_size, element, colour, family);
}

QImage TilePainter::tile(ElementId element, Direction direction, Colour colour, Family family)
{
    QImage image = base_picture(tile_size, element, colour, family);
    const QColor ground = to_qcolor(colour);
    const QColor ink = ink_for(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    constexpr int n = tile_size;
    constexpr int bar = 3;
    // Centre of the letter: past the bar, a gap and half the glyph, from the edge.
    constexpr int across = bar + 2 + PixelFont::glyph_height / 2 + 1;
    constexpr int across_side = bar + 2 + PixelFont::glyph_width / 2 + 1;
    static constexpr char letters[] = {'N', 'E', 'S', 'W'};
    QPoint letter_centre;
    switch (direction) {
    case 1:
        p.fillRect(0, 0, n, bar, ink);
        letter_centre = QPoint(n / 2, across);
        break;
    case 2:
        p.fillRect(n - bar, 0, bar, n, ink);
        letter_centre = QPoint(n - across_side, n / 2);
        break;
    case 3:
        p.fillRect(0, n - bar, n, bar, ink);
        letter_centre = QPoint(n / 2, n - across);
        break;
    default:
        p.fillRect(0, 0, bar, n, ink);
        letter_centre = QPoint(across_side, n / 2);
        break;
    }
    draw_label(p, letter_centre, std::string(1, letters[(direction - 1) & 3]), 1, 1, ground, ink);
    return image;
}

}  // namespace quarnel::tools
