#pragma once

#include "model/EditorState.h"

#include <QString>

#include <optional>

namespace quarnel {

// What a cell holds, in the words the map view shows it and the element its picker takes.

// The element and direction a cell holds: the catalogue entry whose code, picture and colour the
// cell has (the first such entry, elements 1 to 68 and within each N to W), or else the entry its
// code looks up to; none for a code of no element.
std::optional<CodeMatch> element_of_cell(const ElementCatalogue& catalogue, const TerrainCell& cell);

// "N", "E", "S" or "W".
QString direction_letter(Direction direction);

// The status bar's line for cell (x, y) of the map: "x 12, y 34, element 39 E, code 65, picture
// 392.gif, heights 7 and 200"; "no element" in place of the element for a code of no element, and
// "picture none" for a cell no element was ever written to.
QString cell_readout(const EditorState& state, int x, int y);

}  // namespace quarnel
