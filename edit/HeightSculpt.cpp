#include "edit/HeightSculpt.h"

#include "edit/CellSet.h"
#include "model/TerrainMap.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);
constexpr std::size_t kRowBytes = ElevationMap::row_bytes;

bool takes_first(HeightByteChoice bytes) { return bytes != HeightByteChoice::second; }
bool takes_second(HeightByteChoice bytes) { return bytes != HeightByteChoice::first; }

std::uint8_t held(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Where a height of the tool's choosing goes into both bytes, none is 0.
HeightPair floor_for(HeightByteChoice bytes, HeightPair pair)
{
    if (bytes == HeightByteChoice::both) {
        pair.first = std::max<std::uint8_t>(pair.first, 1);
        pair.second = std::max<std::uint8_t>(pair.second, 1);
    }
    return pair;
}

// The cells of the square on the map, each with its bytes: `value(cell, byte, old)` gives a chosen
// byte's new value (byte 0 the first, 1 the second).
template <typename Value>
QRect each_cell(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, std::vector<HeightPair>& out,
                Value value)
{
    const QRect r = square & kWholeMap;
    out.clear();
    if (r.isEmpty())
        return {};
    const std::uint8_t* map = heights.bytes().data();
    const bool first = takes_first(bytes);
    const bool second = takes_second(bytes);
    out.reserve(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::uint8_t* pair = map + 2 * std::size_t{CellSet::index_of(x, y)};
            HeightPair now{pair[0], pair[1]};
            if (first)
                now.first = value(QPoint(x, y), 0, pair[0]);
            if (second)
                now.second = value(QPoint(x, y), 1, pair[1]);
            out.push_back(now);
        }
    return r;
}

std::uint8_t byte_of(HeightPair pair, int byte) { return byte == 0 ? pair.first : pair.second; }

}  // namespace

HeightPair heights_at(const ElevationMap& heights, QPoint cell)
{
    return {heights.first(cell.x(), cell.y()), heights.second(cell.x(), cell.y())};
}

QRect shifted_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, int by,
                      std::vector<HeightPair>& out)
{
    return each_cell(heights, square, bytes, out, [by](QPoint, int, std::uint8_t old) { return held(old + by); });
}

QRect smoothed_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes,
                       std::vector<HeightPair>& out)
{
    const QRect r = square & kWholeMap;
    if (r.isEmpty()) {
        out.clear();
        return {};
    }
    // The neighbourhoods' sums: first the three bytes of a row about each column (two at the map's
    // left and right edges), then three such row sums (two at the top and bottom). Every sum is of
    // the values before the dab, which is written after.
    const int width = r.width();
    const int top = std::max(1, r.top() - 1);
    const int bottom = std::min(TerrainMap::height, r.bottom() + 1);
    const std::uint8_t* map = heights.bytes().data();
    // Kept from dab to dab: a stroke makes hundreds of them.
    thread_local std::vector<std::uint16_t> row_sums;
    thread_local std::vector<std::uint8_t> columns;
    row_sums.resize(static_cast<std::size_t>(width) * 2 * static_cast<std::size_t>(bottom - top + 1));
    columns.resize(static_cast<std::size_t>(width));
    // Every value is written below: what the vector held is not cleared first.
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(r.height()));
    HeightPair* next = out.data();
    for (int i = 0; i < width; ++i) {
        const int x = r.left() + i;
        columns[static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(1 + (x > 1 ? 1 : 0) + (x < TerrainMap::width ? 1 : 0));
    }
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = map + static_cast<std::size_t>(y - 1) * kRowBytes;
        std::uint16_t* sums = row_sums.data() + static_cast<std::size_t>(y - top) * 2 * static_cast<std::size_t>(width);
        for (int i = 0; i < width; ++i) {
            const int x = r.left() + i;
            for (int b = 0; b < 2; ++b) {
                const auto at = [&](int column) {
                    return std::uint16_t{row[2 * static_cast<std::size_t>(column - 1) + static_cast<std::size_t>(b)]};
                };
                std::uint16_t sum = at(x);
                if (x > 1)
                    sum = static_cast<std::uint16_t>(sum + at(x - 1));
                if (x < TerrainMap::width)
                    sum = static_cast<std::uint16_t>(sum + at(x + 1));
                sums[2 * i + b] = sum;
            }
        }
    }
    const bool first = takes_first(bytes);
    const bool second = takes_second(bytes);
    // The rounded mean of `sum` over `count` cells (4, 6 or 9): each divisor known when compiled.
    const auto mean = [](unsigned sum, unsigned count) -> std::uint8_t {
        switch (count) {
        case 9:
            return static_cast<std::uint8_t>((sum + 4) / 9);
        case 6:
            return static_cast<std::uint8_t>((sum + 3) / 6);
        default:
            return static_cast<std::uint8_t>((sum + 2) / 4);
        }
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const std::size_t here = static_cast<std::size_t>(y - top) * 2 * static_cast<std::size_t>(width);
        const std::uint16_t* middle = row_sums.data() + here;
        const std::uint16_t* above = y > 1 ? middle - 2 * width : nullptr;
        const std::uint16_t* below = y < TerrainMap::height ? middle + 2 * width : nullptr;
        const unsigned rows = 1u + (above != nullptr ? 1u : 0u) + (below != nullptr ? 1u : 0u);
        const std::uint8_t* old = map + 2 * std::size_t{CellSet::index_of(r.left(), y)};
        for (int i = 0; i < width; ++i) {
            const unsigned count = rows * columns[static_cast<std::size_t>(i)];
            HeightPair now{old[2 * i], old[2 * i + 1]};
            const auto sum = [&](int b) {
                unsigned s = middle[2 * i + b];
                if (above != nullptr)
                    s += above[2 * i + b];
                if (below != nullptr)
                    s += below[2 * i + b];
                return s;
            };
            if (first)
                now.first = mean(sum(0), count);
            if (second)
                now.second = mean(sum(1), count);
            *next++ = now;
        }
    }
    return r;
}

QRect levelled_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, HeightPair target,
                       std::vector<HeightPair>& out)
{
    const HeightPair to = floor_for(bytes, target);
    return each_cell(heights, square, bytes, out, [to](QPoint, int byte, std::uint8_t) { return byte_of(to, byte); });
}

QRect ramp_heights(const ElevationMap& heights, const QRect& square, HeightByteChoice bytes, QPoint start,
                   HeightPair from, QPoint end, HeightPair to, std::vector<HeightPair>& out)
{
    const HeightPair a = floor_for(bytes, from);
    const HeightPair b = floor_for(bytes, to);
    const QPoint along = end - start;
    // In whole numbers: the foot lies `reach` / `length` of the way, reach held to 0..length.
    const std::int64_t length = std::int64_t{along.x()} * along.x() + std::int64_t{along.y()} * along.y();
    return each_cell(heights, square, bytes, out, [&](QPoint cell, int byte, std::uint8_t) {
        const std::int64_t low = byte_of(a, byte);
        if (length == 0)
            return static_cast<std::uint8_t>(low);
        const QPoint d = cell - start;
        const std::int64_t reach
            = std::clamp<std::int64_t>(std::int64_t{d.x()} * along.x() + std::int64_t{d.y()} * along.y(), 0, length);
        const std::int64_t high = byte_of(b, byte);
        // low + (high - low) reach / length, rounded, a half upwards: never below 0, being
        // between the two ends.
        const std::int64_t twice = 2 * (low * length + (high - low) * reach) + length;
        return static_cast<std::uint8_t>(twice / (2 * length));
    });
}

}  // namespace quarnel
