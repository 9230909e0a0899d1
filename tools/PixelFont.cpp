/*
 * Draws text from glyphs stored as rows of characters, filling one square for each '#' and leaving
 * other pixels untouched. Measuring and drawing use the same advance per character, so a caller
 * can centre text or put a plate behind it from the measured size.
 */
#include "tools/PixelFont.h"

#include <array>

namespace quarnel::tools {

namespace {

struct Glyph {
    char c;
    std::array<std::string_view, PixelFont::glyph_height> rows;
};

// Each row needs five characters, since drawing indexes them without a bounds check. The array
// size must match the number of glyphs: a spare entry would hold character zero with empty rows.
constexpr std::array<Glyph, 14> kGlyphs{{
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
}};

const Glyph* glyph_of(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

}  // namespace

bool PixelFont::has_glyph(char c) { return glyph_of(c) != nullptr; }

QSize PixelFont::text_size(std::string_view text, int scale)
{
    // Without this, the gap count below would be -1 and the width negative.
    if (text.empty())
        return {0, 0};
    const int n = static_cast<int>(text.size());
    // Gaps lie only between characters: "39" at scale 2 is (10 + 1) * 2 = 22 wide and 14 high.
    return {(n * glyph_width + (n - 1) * spacing) * scale, glyph_height * scale};
}

void PixelFont::draw(QPainter& painter, QPoint origin, std::string_view text, int scale, const QColor& colour)
{
    int left = origin.x();
    for (char c : text) {
        if (const Glyph* g = glyph_of(c)) {
            for (int row = 0; row < glyph_height; ++row)
                for (int col = 0; col < glyph_width; ++col)
                    if (g->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                        painter.fillRect(left + col * scale, origin.y() + row * scale, scale, scale, colour);
        }
        // Advances even for a character without a glyph, leaving a blank cell that matches the
        // measured width. At scale 2 the step is 12 pixels.
        left += (glyph_width + spacing) * scale;
    }
}

}  // namespace quarnel::tools
