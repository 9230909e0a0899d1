/*
 * Blends a few fixed stops into one colour for each height, in a table built on the first call of
 * colours() and shared afterwards.
 */
#include "render/HeightRamp.h"

#include <cstddef>

namespace quarnel {

namespace {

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
        // Stops must rise strictly, or span is zero.
        const int span = b.height - a.height;
        // A stop shared by two spans is written twice, with the same colour.
        for (int h = a.height; h <= b.height; ++h) {
            // Multiplying before dividing keeps the fraction: height 16 has red 20 + (0 - 20) * 16
            // / 32 = 10.
            const auto mix = [&](int from, int to) { return from + (to - from) * (h - a.height) / span; };
            ramp[static_cast<std::size_t>(h)] = qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
        }
    }
    return ramp;
}

}  // namespace

const std::array<QRgb, 256>& HeightRamp::colours()
{
    static const std::array<QRgb, 256> ramp = make_ramp();
    return ramp;
}

}  // namespace quarnel
