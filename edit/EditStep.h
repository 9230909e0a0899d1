#pragma once

#include "edit/CellSet.h"
#include "edit/CellSnapshot.h"
#include "edit/HeapBytes.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quarnel {

// One user action as the history keeps it: what the menu calls it, the cells it touched, and of
// their values before and after it what the map does not hold. The map always holds one side: the
// new values while the step is done, the old ones while it is undone; the step keeps the other,
// and takes the side the map held from it as undo or redo writes over it. A side that is one
// value in every cell (what an apply or a fill leaves) takes a few bytes and is kept throughout,
// so that undo need not read it back. Nothing else: not a copy of the map, nor the saved flags,
// which the document works out afresh.
struct EditStep {
    QString caption;
    CellSet cells;
    CellParts parts;
    std::optional<CellSnapshot> before;
    std::optional<CellSnapshot> after;

    // The heap it takes, as one block with the count of its shared owners, its caption, and
    // the blocks of its values.
    std::size_t memory() const
    {
        return heap_bytes(sizeof(EditStep) + 2 * sizeof(long))
               + heap_bytes(16 + 2 * static_cast<std::size_t>(caption.size() + 1)) + cells.memory()
               + (before ? before->memory() : 0) + (after ? after->memory() : 0);
    }
};

}  // namespace quarnel
