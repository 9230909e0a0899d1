#pragma once

#include "model/ElevationMap.h"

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

    // The relief: the light on a cell's slope of first height bytes, lit from the north-west, from
    // the rise across it, east less west plus south less north (a neighbour beyond the map counted
    // as the cell itself): flat_light plus light_per_rise a unit, held to 0..255.
    static constexpr int flat_light = 160;
    static constexpr int light_per_rise = 4;
    static int light(const ElevationMap& heights, int x, int y);
    // The relief alone in grey of its light; with the ramp, the ramp's colour lit by it, each
    // channel times the light over flat_light, held to 255.
    static QRgb relief(const ElevationMap& heights, int x, int y, bool with_ramp);
};

}  // namespace quarnel
