#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <filesystem>

namespace quarnel {

// What any tile picture is held to before it is decoded. Tiles are 64 x 64 and thumbnails 32 x 32,
// a few kilobytes each: a file above 1 MiB, or a picture claiming more than 1024 pixels a side, is
// no tile, and refusing it unread keeps a huge or hostile file from stalling the editor.
inline constexpr qint64 kMaxPictureFileBytes = qint64{1} << 20;
inline constexpr int kMaxPictureSide = 1024;

// Decodes the bytes of a GIF file through QImageReader, under its allocation limit. Null unless the
// bytes hold a whole GIF picture within kMaxPictureSide a side: a truncated file gives nothing
// rather than half a picture.
QImage decode_tile_picture(const QByteArray& bytes);

// Reads the file and decodes it: opened without blocking, a regular file only, none larger than
// kMaxPictureFileBytes. Null when it is missing, not a regular file, too large or not a picture.
QImage load_tile_picture(const std::filesystem::path& file);

// What a box shows in place of a picture that could not be loaded: plain grey with a dark cross,
// which no terrain tile looks like.
QPixmap placeholder_picture(QSize size);

}  // namespace quarnel
