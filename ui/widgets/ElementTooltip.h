#pragma once

#include "model/ElementCatalogue.h"
#include "model/TilePictureSet.h"

#include <QString>

namespace quarnel {

class PictureCache;

// What a box that stands for an element tells about it when the pointer rests on it: the
// element's number, its four tiles at their own size under the direction letters N, E, S and W
// with the code byte of each, and its overview colour as a swatch; for an element that has a
// substitute, which element it stands for. Rich text with its pictures inline, so that a tooltip
// shows it as it is; the pictures come through the cache, as every tile the editor shows does.
QString element_tooltip(ElementId element, const TilePictureSet& pictures, PictureCache& cache);

}  // namespace quarnel
