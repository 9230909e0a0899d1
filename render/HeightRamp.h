#pragma once

#include <QRgb>

#include <array>
#include <cstdint>

namespace quarnel {

// The colours that heights are shaded in, one for each value of a cell's first height byte: deep
// blue at 0, through green and yellow to brown and white at the top, so that neighbouring heights
// stay told apart over the whole range. The map view shades its tiles with it and draws its legend.
class HeightRamp {
public:
    // The ramp's colours from 0 to 255, opaque.
    static const std::array<QRgb, 256>& colours();
    static QRgb colour(std::uint8_t height) { return colours()[height]; }
};

}  // namespace quarnel
