#pragma once

// What most tests start from: the editor's state after start-up, the bundled tile set, and the
// file layer's messages kept for the test to read.

#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/TilePictureSet.h"

#include <QStringList>

#include <set>
#include <utility>

namespace quarnel::test {

// The start-up state: map marked empty, heights zero, no progress shown.
void start_up(EditorState& state);

// The tile set the build draws beside the executables.
TilePictureSet bundled_tiles();

// Everything a read may change, as bytes, to show that a refused read changed nothing.
QByteArray snapshot(const EditorState& state);
// What an edit changes and its undo puts back, as bytes: every cell's colour, code and picture,
// every height byte, found_element and found_direction; the saved flags left out.
QByteArray content_snapshot(const EditorState& state);

// Cells as (x, y) pairs.
using CellPoints = std::set<std::pair<int, int>>;

// The cells holding the code of cell (x, y) that a plain breadth-first walk over side neighbours
// reaches from it, through the cells of `within` alone when it is given (none when it lacks
// (x, y)): what a fill or Select same is to take.
CellPoints walked_region(const TerrainMap& terrain, int x, int y, const CellPoints* within = nullptr);

class RecordingReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override { messages << text; }
    QStringList messages;
};

}  // namespace quarnel::test
