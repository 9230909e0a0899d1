#pragma once

#include "model/ElevationMap.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace quarnel {

// The height tools' arithmetic, apart from any window: what a dab of each tool gives the cells of
// its square. Each works on the bytes chosen, and with both bytes on each byte by itself, from that
// byte's own values; the other byte of a cell is given as it is.
//
// Values are held to 0..255, except where a tool lays a height of its own choosing into both bytes
// (Level and Ramp), as "Apply height" does: there, as there, to 1..255. Raise, Lower and Smooth
// move the heights already there and keep 0, so that Lower never raises a cell and Smooth leaves a
// flat sea of 0 as it is.

// Which of a cell's two height bytes a height tool changes.
enum class HeightByteChoice : std::uint8_t { first, second, both };

// A cell's two height bytes, in the order the height map holds them.
struct HeightPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    friend bool operator==(const HeightPair&, const HeightPair&) = default;
};

HeightPair heights_at(const ElevationMap& heights, QPoint cell);

// Each of the following gives the cells of `square` that lie on the map (empty for none), and
// their height bytes after the dab into `out`, row by row.

// Raised by `by` (lowered for a negative one), held to 0..255.
QRect shifted_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, int by,
                      std::vector<HeightPair>& out);

// Each cell to the mean of its 3 x 3 neighbourhood as it was before the dab, the cell included: of
// the neighbours on the map, so 6 along an edge and 4 in a corner. The mean is rounded to the
// nearest whole value, a half upwards.
QRect smoothed_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes,
                       std::vector<HeightPair>& out);

// Each cell to `target`.
QRect levelled_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, HeightPair target,
                       std::vector<HeightPair>& out);

// From `from` at cell `start` to `to` at cell `end`: each cell takes the value at the foot of the
// perpendicular from its middle to the line through the two cells' middles, held between the two
// ends, rounded to the nearest whole value, a half upwards. Two equal cells make every cell the
// start's value.
QRect ramp_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, QPoint start,
                   HeightPair from, QPoint end, HeightPair to, std::vector<HeightPair>& out);

}  // namespace quarnel
