#pragma once

#include "edit/CellClip.h"
#include "edit/CellSelection.h"
#include "model/EditorState.h"
#include "render/TileSource.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace quarnel {

// How copied cells travel through the system clipboard: under a MIME type of the editor's own,
// which another run of the editor reads back, and as a picture of their tiles for image editors.

QString cells_mime_type();

// The largest side the picture may take.
inline constexpr int clip_picture_side = 4096;
// The pixels a cell takes in the picture of a clip of that many cells: the largest tile size
// that keeps the picture within clip_picture_side, else the largest size of overview colours.
int clip_picture_scale(QSize cells);
// The selected cells at that scale, drawn as the map view draws them (tiles from `tiles_from`
// pixels a cell, overview colours below), the cells not selected transparent.
QImage clip_picture(const EditorState& state, const CellSelection& cells, TileSource& tiles, int tiles_from);

// Puts the clip and its picture on the clipboard, in place of what it held.
void put_on_clipboard(const CellClip& clip, const QImage& picture);
// The cells on the clipboard, when the editor put them there (this run or another); none for
// anything else.
std::optional<CellClip> clip_on_clipboard();

}  // namespace quarnel
