/*
 * Blends fixed colour stops into a table of 256 colours and shades cells by their slope. The
 * relief takes its light from neighbouring heights, then shows it as grey or scales the table's
 * colour by it.
 */
#include "render/HeightRamp.h"

#include "model/TerrainMap.h"

#include <algorithm>
#include <cstddef>

namespace quarnel {

namespace {

// Heights must rise strictly from 0 to 255: two equal ones would divide by zero in make_ramp, and
// a gap at either end would leave entries 0.
struct Stop {
    int height;
    int red, green, blue;
};

// clang-format off
constexpr std::array kStops{
    Stop{0,   20,  40,  160},
    Stop{32,  0,   150, 60},
    Stop{96,  230, 220, 60},
    Stop{160, 170, 90,  30},
    Stop{224, 240, 240, 240},
    Stop{255, 255, 255, 255},
};
// clang-format on

std::array<QRgb, 256> make_ramp()
{
    std::array<QRgb, 256> ramp{};
    for (std::size_t s = 0; s + 1 < kStops.size(); ++s) {
        const Stop& a = kStops[s];
        const Stop& b = kStops[s + 1];
        const int span = b.height - a.height;
        for (int h = a.height; h <= b.height; ++h) {
            // Halfway between the first two stops, h = 16 gives red 10, green 95, blue 110.
            const auto mix = [&](int from, int to) { return from + (to - from) * (h - a.height) / span; };
            ramp[static_cast<std::size_t>(h)] = qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
        }
    }
    return ramp;
}

}  // namespace

int HeightRamp::light(const ElevationMap& heights, int x, int y)
{
    // Cells count from 1; at an edge the difference spans one step instead of two.
    const int west = x > 1 ? x - 1 : x;
    const int east = x < TerrainMap::width ? x + 1 : x;
    const int north = y > 1 ? y - 1 : y;
    const int south = y < TerrainMap::height ? y + 1 : y;
    const int rise
        = heights.first(east, y) - heights.first(west, y) + heights.first(x, south) - heights.first(x, north);
    return std::clamp(flat_light + light_per_rise * rise, 0, 255);
}

QRgb HeightRamp::relief(const ElevationMap& heights, int x, int y, bool with_ramp)
{
    const int l = light(heights, x, y);
    if (!with_ramp)
        return qRgb(l, l, l);
    const QRgb c = colour(heights.first(x, y));
    // At light 255 a channel of 200 comes to 318, held to 255.
    const auto lit = [l](int channel) { return std::min(255, channel * l / flat_light); };
    return qRgb(lit(qRed(c)), lit(qGreen(c)), lit(qBlue(c)));
}

const std::array<QRgb, 256>& HeightRamp::colours()
{
    // Built on the first call and shared by later ones.
    static const std::array<QRgb, 256> ramp = make_ramp();
    return ramp;
}

}  // namespace quarnel
