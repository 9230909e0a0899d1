#pragma once

#include "files/FileBytes.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quarnel {

// The game's height map: 320 rows of 1,280 height bytes, no header.
inline constexpr qint64 elevation_file_size = 409600;

// The codec: the file is the height map as it stands, byte for byte. Decoding takes the first
// 409,600 bytes; fewer give false and change nothing. Encoding is the map's own bytes, seen as
// they are, so that a save copies nothing.
bool decode_heights(QByteArrayView bytes, ElevationMap& heights);
QByteArrayView encode_heights(const ElevationMap& heights);

// As read_map_file and write_map_file, with the stamp of the file read or saved.
bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                         FileStamp& stamp);
bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                          FileStamp& stamp);

// What the two do once the maximum is set and the disk is reached, as read_map and write_map.
bool read_elevation(QByteArrayView file_start, const QString& name, EditorState& state, ProgressSink& progress,
                    MessageReporter& messages);
bool write_elevation(const ByteSave& save, const QString& name, EditorState& state, ProgressSink& progress,
                     MessageReporter& messages, FileStamp* stamp = nullptr);

}  // namespace quarnel
