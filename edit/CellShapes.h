#pragma once

#include "edit/CellSet.h"
#include "model/TerrainMap.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>
#include <vector>

namespace quarnel {

// The shapes of cells the map view's tools work on, apart from any window.

// The cells from one corner cell to another, both included, in either order. (QRect's own
// normalized() takes a rectangle given backwards for one of exclusive corners.)
QRect cells_between(QPoint a, QPoint b);

// The brush's square at a cell: `size` cells a side, the cell at its middle (or, for an even size,
// the middle's top-left neighbour). It may reach beyond the map.
QRect brush_square(QPoint cell, int size);

// Every cell a straight line between two map points (in cells: cell x spans x to x + 1) passes
// through, in order from the first, each a side's neighbour of the one before (a corner passed
// exactly takes one of the two cells beside it too). Points far beyond the map are held a map's
// width from it, so that a pointer dragged far past the window never walks millions of cells.
// Cells beyond the map are among them.
std::vector<QPoint> cells_on_line(QPointF from, QPointF to);

class CellSelection;

// The 4-connected region of cells that hold the code of cell (x, y), which lies on the map; with
// `within`, of those cells that it holds too, connected through them (none when it does not hold
// cell (x, y)).
CellSet same_code_region(const TerrainMap& terrain, int x, int y, const CellSelection* within = nullptr);

// What a fill of that region with the cell word `word` changes: the region's cells that hold
// another word; and, where the one reading of the cells that finds the region tells it, the one
// word all of those held, so that the fill need not read them again before it writes. That is
// when the word is of another code and no cell of the map holds the region's code in another
// word (as none does that a catalogue entry laid); else none, and the cells are the region.
struct FillCells {
    CellSet cells;
    std::optional<CellWord::Word> old_word;
};
FillCells cells_to_fill(const TerrainMap& terrain, int x, int y, CellWord::Word word,
                        const CellSelection* within = nullptr);

}  // namespace quarnel
