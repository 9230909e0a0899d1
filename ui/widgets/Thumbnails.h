#pragma once

#include "model/TilePictureSet.h"

#include <span>

namespace quarnel {

class PictureBox;
class PictureCache;

// Box k shows element k + 1's thumbnail through the cache, the placeholder where it cannot be
// shown, and tells about the element in its tooltip: the palettes' boxes. The names are looked up
// together, each folder on the way looked at once for all. The pictures and the cache outlive the
// boxes.
void load_thumbnails(std::span<PictureBox* const> boxes, const TilePictureSet& pictures, PictureCache& cache);

}  // namespace quarnel
