#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QSize>

#include <string_view>

namespace quarnel::tools {

// A 5 x 7 pixel font of the digits and the four direction letters, drawn square by square. The
// tile set must come out the same on every machine, which system fonts and their rasterisers
// would not guarantee.
class PixelFont {
public:
    static constexpr int glyph_width = 5;
    static constexpr int glyph_height = 7;
    static constexpr int spacing = 1;  // blank columns between glyphs, in font pixels

    // Size of the text at the given scale (each font pixel a scale x scale square).
    static QSize text_size(std::string_view text, int scale);
    static bool has_glyph(char c);

    // Draws the text with its top-left corner at origin. Characters without a glyph are skipped.
    static void draw(QPainter& painter, QPoint origin, std::string_view text, int scale, const QColor& colour);
};

}  // namespace quarnel::tools
