#pragma once

#include "files/FileBytes.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quarnel {

// The game's tile map: 320 rows of 640 code bytes, no header.
inline constexpr qint64 map_file_size = 204800;

// The codec. Decoding gives every cell its byte as its code, with the picture and colour of the
// last byte so far that a catalogue entry has (bytes before the first such byte keep the entry of
// the last map read), and updates found_element and found_direction; bytes past the first 204,800
// are ignored. Fewer bytes give false and change nothing.
bool decode_map(QByteArrayView bytes, EditorState& state);
// The 204,800 codes, row by row.
QByteArray encode_map(const TerrainMap& terrain);

// Reads the file's first 204,800 bytes into the map. A file that cannot be read whole, or is
// shorter, changes nothing, is reported and gives false.
// Writes the 204,800 codes over the file's first bytes, keeping a longer file's tail. Refuses an
// empty map with "There is nothing to save". A failed write leaves the old file as it was.
// With `stamp`, both give the stamp of the file read or saved, so that a later change_since tells
// whether another program changed the file meanwhile.
bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                   FileStamp& stamp);
bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                    FileStamp& stamp);

// What the two do once the maximum is set and the disk is reached: read_map takes the bytes the
// file gave (its first ones, perhaps too few), write_map hands the codes to `save`. `name` only
// serves the messages.
bool read_map(QByteArrayView file_start, const QString& name, EditorState& state, ProgressSink& progress,
              MessageReporter& messages);
bool write_map(const ByteSave& save, const QString& name, EditorState& state, ProgressSink& progress,
               MessageReporter& messages, FileStamp* stamp = nullptr);

}  // namespace quarnel
