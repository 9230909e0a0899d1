/*
 * Puts an editor state into its starting condition, works out by a plain walk which cells a region
 * holds, and flattens a state into bytes so that two moments can be compared with one equality
 * test. The full snapshot is the content snapshot with the two saved flags added at its end.
 */
#include "tests/support/Fixtures.h"

#include <QByteArray>

#include <deque>

namespace quarnel::test {

void start_up(EditorState& state)
{
    NullProgressSink none;
    state.mark_map_empty(none);
    state.clear_elevation(none);
}

CellPoints walked_region(const TerrainMap& terrain, int x, int y, const CellPoints* within)
{
    // Read before `within` is consulted, so (x, y) must lie on the map even when the result is
    // empty.
    const std::uint8_t code = terrain.cell(x, y).code;
    if (within != nullptr && within->count({x, y}) == 0)
        return {};
    CellPoints seen{{x, y}};
    std::deque<std::pair<int, int>> open{{x, y}};
    while (!open.empty()) {
        const auto [cx, cy] = open.front();
        open.pop_front();
        // The order of the tests matters: the range check guards terrain.cell, and the insert
        // comes last so that only cells that belong are recorded. Marking a cell as it is queued
        // keeps it from being queued twice.
        for (const auto& [nx, ny] :
             {std::pair{cx - 1, cy}, std::pair{cx + 1, cy}, std::pair{cx, cy - 1}, std::pair{cx, cy + 1}})
            if (nx >= 1 && nx <= TerrainMap::width && ny >= 1 && ny <= TerrainMap::height
                && terrain.cell(nx, ny).code == code && (within == nullptr || within->count({nx, ny}) != 0)
                && seen.insert({nx, ny}).second)
                open.emplace_back(nx, ny);
    }
    return seen;
}

TilePictureSet bundled_tiles() { return TilePictureSet(QUARNEL_TILESET_DIR); }

QByteArray snapshot(const EditorState& state)
{
    QByteArray out = content_snapshot(state);
    for (std::int16_t v : {state.map_saved, state.elevation_saved})
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

QByteArray content_snapshot(const EditorState& state)
{
    QByteArray out;
    out.reserve(TerrainMap::cell_count * 7 + ElevationMap::byte_count + 4);
    // Fields are appended one by one, so padding inside a cell cannot make equal states differ.
    for (const TerrainCell& c : state.terrain.cells()) {
        const Colour colour = c.colour();
        out.append(reinterpret_cast<const char*>(&colour), sizeof colour);
        out.append(static_cast<char>(c.code));
        const std::uint16_t picture = c.picture.index();
        out.append(reinterpret_cast<const char*>(&picture), sizeof picture);
    }
    const auto heights = state.elevation.bytes();
    out.append(reinterpret_cast<const char*>(heights.data()), static_cast<qsizetype>(heights.size()));
    for (std::int16_t v : {state.found_element, state.found_direction})
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

}  // namespace quarnel::test
