#pragma once

#include <QRect>

namespace quarnel {

// Layouts are given in twips; 15 make one logical pixel, and Qt scales logical pixels for the screen.
constexpr int twips_to_pixels(int twips) { return twips / 15; }

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    QRect pixels() const
    {
        return QRect(twips_to_pixels(left), twips_to_pixels(top), twips_to_pixels(width), twips_to_pixels(height));
    }
};

}  // namespace quarnel
