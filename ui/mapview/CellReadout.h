#pragma once

#include "model/EditorState.h"

#include <QString>

namespace quarnel {

// The map view's status bar line for cell (x, y) of the map, from describe_cell: "x 12, y 34,
// element 39 E, code 65, picture 392.gif, heights 7 and 200"; "no element" in place of the element
// for a code of no element, and "picture none" for a cell no element was ever written to, whose
// code names what the game would read there.
QString cell_readout(const EditorState& state, int x, int y);

}  // namespace quarnel
