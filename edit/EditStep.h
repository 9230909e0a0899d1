#pragma once

#include "edit/CellSet.h"
#include "edit/CellSnapshot.h"
#include "edit/HeapBytes.h"

#include <QString>

#include <cstddef>

namespace quarnel {

// One user action as the history keeps it: what the menu calls it, the cells it touched, and
// their values before and after it. Nothing else: not a copy of the map, nor the saved flags,
// which undo and redo work out afresh.
struct EditStep {
    QString caption;
    CellSet cells;
    CellSnapshot before;
    CellSnapshot after;

    // The heap it takes, as one block with the count of its shared owners, its caption, and
    // the blocks of its values.
    std::size_t memory() const
    {
        return heap_bytes(sizeof(EditStep) + 2 * sizeof(long))
               + heap_bytes(16 + 2 * static_cast<std::size_t>(caption.size() + 1)) + cells.memory() + before.memory()
               + after.memory();
    }
};

}  // namespace quarnel
