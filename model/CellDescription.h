#pragma once

#include "model/EditorState.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

// What a cell holds, in the terms every window tells it: the status line, the map view's readout
// and its picker all read a cell through this, and the tooltips name directions with the same
// letters.
struct CellDescription {
    // The element and direction the cell holds: the entry whose code, picture and colour it has,
    // an element without a substitute before one with (47 and 48 differ in nothing: it is 48); a
    // cell that fits no entry (New map's sea, a code read) the entry its code names, as the game
    // reads the map; none for a code of no element.
    std::optional<CodeMatch> element;
    // Whether an element was ever laid on it: not for a cell that holds no picture (nothing
    // written to it since start-up, or read from a code of no element before any other) nor for
    // the empty mark "0".
    bool laid = false;
    std::uint8_t code = 0;
    std::string_view picture;  // empty for none
    std::uint8_t first_height = 0;
    std::uint8_t second_height = 0;
};

// Cell (x, y), 1 to 640 and 1 to 320.
CellDescription describe_cell(const EditorState& state, int x, int y);

// The element and direction a cell holds, as describe_cell tells it.
std::optional<CodeMatch> element_held(const ElementCatalogue& catalogue, const TerrainCell& cell);

// "N", "E", "S" or "W"; empty for a number that is no direction.
std::string_view direction_letter(Direction direction);

}  // namespace quarnel
