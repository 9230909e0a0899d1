#pragma once

#include "model/ElementCatalogue.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace quarnel::tools {

// The kinds of terrain the bundled pictures tell apart by their pattern.
enum class Family { Coast, Fields, Forest, Water, Town, Sea };

// Draws the pictures of the bundled tile set: each in its element's overview colour, with the
// pattern of its family, the element number in the middle and, on tiles, a bar and letter on the
// edge that the direction names. Output depends on nothing but the arguments.
class TilePainter {
public:
    static constexpr int thumbnail_size = 32;
    static constexpr int tile_size = 64;
    // How deep the direction mark reaches in from its edge; nothing else is drawn differently
    // from one direction to another, so the four tiles of an element differ only there.
    static constexpr int edge_band = 14;

    // The family of an overview colour, or none for a colour the catalogue does not use.
    static std::optional<Family> family_of(Colour colour);
    static QColor to_qcolor(Colour colour);  // from 0x00BBGGRR

    static QImage thumbnail(ElementId element, Colour colour, Family family);
    static QImage tile(ElementId element, Direction direction, Colour colour, Family family);

private:
    static QImage base_picture(int size, ElementId element, Colour colour, Family family);
};

}  // namespace quarnel::tools
