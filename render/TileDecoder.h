#pragma once

#include <QByteArray>
#include <QImage>

#include <filesystem>

namespace quarnel {

// The one decoder of tile pictures, for the windows' picture cache and the command line's tile
// source alike. Tiles are 64 x 64 and thumbnails 32 x 32, GIF files of a few kilobytes each: a
// file above 1 MiB, or a picture claiming more than 1024 pixels a side, is no tile, and refusing it
// unread keeps a huge or hostile file from stalling the editor.
inline constexpr qint64 kMaxPictureFileBytes = qint64{1} << 20;
inline constexpr int kMaxPictureSide = 1024;

// Decodes the bytes of a GIF file through giflib (GifDecoder). Null unless the bytes hold a whole,
// sound GIF picture within kMaxPictureSide a side: a truncated file or damaged picture data gives
// nothing rather than what could be made of it, and what is not a GIF is not decoded at all. The
// picture comes as Format_RGB32, opaque: its transparent pixels are black, as the map view has
// always drawn them, so that a tile looks the same in every window and in an exported picture,
// and nothing drawn before shows through it.
QImage decode_tile_picture(const QByteArray& bytes);

// Reads the file and decodes it: opened without blocking, a regular file only, none larger than
// kMaxPictureFileBytes. Null when it is missing, not a regular file, too large or not a picture.
QImage load_tile_picture(const std::filesystem::path& file);

}  // namespace quarnel
