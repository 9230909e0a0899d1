#pragma once

#include <QPixmap>
#include <QSize>

#include <filesystem>

namespace quarnel {

// Loads a tile picture from disk, every time: through QImageReader with a small allocation limit
// and a size check, so that a huge or broken file cannot stall the editor. Null when the file is
// missing, a folder, or unreadable.
QPixmap load_tile_picture(const std::filesystem::path& file);

// What a box shows in place of a picture that could not be loaded: plain grey with a dark cross,
// which no terrain tile looks like.
QPixmap placeholder_picture(QSize size);

}  // namespace quarnel
