#pragma once

#include "edit/CellSet.h"
#include "model/EditorState.h"
#include "render/TerrainLegend.h"

#include <QString>

#include <optional>

class QWidget;

namespace quarnel {

// "Terrain from picture…": asks for a picture with a standard open dialog, reads the colours it
// lays on the cells through the command line's import (any size, the same limits and refusals as
// the heights' pictures) on a thread of its own behind a cancellable progress dialog, then shows
// what it would make of the map (TerrainFromPictureDialog) before anything changes. What becomes
// of the terrain is the caller's: one step of the history, on the cells of `within` when given.
class TerrainFromPictureAction {
public:
    explicit TerrainFromPictureAction(QWidget& parent) : parent_(parent) {}

    // The terrain chosen, or nothing: no picture chosen, the reading cancelled or refused, the
    // dialog cancelled. The open dialog starts in the folder of the last picture read, or else in
    // start_folder; the legend is the one last used.
    std::optional<TerrainMap> run(const QString& start_folder, const EditorState& state, const CellSet* within);

private:
    QWidget& parent_;
    QString last_folder_;
    std::optional<TerrainLegend> legend_;  // none: the default one
    QString legend_name_;
    QString legend_folder_;
};

}  // namespace quarnel
