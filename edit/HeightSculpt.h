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

struct HeightPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    friend bool operator==(const HeightPair&, const HeightPair&) = default;
};

// A cell's height bytes after a dab: the cell by CellSet's numbering, and both its bytes.
struct HeightPut {
    std::uint32_t index;
    HeightPair heights;
};

HeightPair heights_at(const ElevationMap& heights, QPoint cell);

// Each of the following appends to `out` one put for every cell of `square` on the map, in map
// order; nothing for a square wholly beyond it.

// Raised by `by` (lowered for a negative one), held to 0..255.
void shifted_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, int by,
                     std::vector<HeightPut>& out);

// Each cell to the mean of its 3 x 3 neighbourhood as it was before the dab, the cell included: of
// the neighbours on the map, so 6 along an edge and 4 in a corner. The mean is rounded to the
// nearest whole value, a half upwards.
void smoothed_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes,
                      std::vector<HeightPut>& out);

// Each cell to `target`.
void levelled_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, HeightPair target,
                      std::vector<HeightPut>& out);

// From `from` at cell `start` to `to` at cell `end`: each cell takes the value at the foot of the
// perpendicular from its middle to the line through the two cells' middles, held between the two
// ends, rounded to the nearest whole value, a half upwards. Two equal cells make every cell the
// start's value.
void ramp_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, QPoint start,
                  HeightPair from, QPoint end, HeightPair to, std::vector<HeightPut>& out);

}  // namespace quarnel
