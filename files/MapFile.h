#pragma once

#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QIODevice>
#include <QString>

namespace quarnel {

// The game's tile map: 320 rows of 640 code bytes, no header.
inline constexpr qint64 map_file_size = 204800;

// Reads the file's first 204,800 bytes into the map. A file that cannot be read whole, or is
// shorter, changes nothing, is reported and gives false.
bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
// Writes the 204,800 codes over the file's first bytes, keeping a longer file's tail. Refuses an
// empty map with "There is nothing to save". A failed write leaves the old file as it was.
bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);

// The same on an open device; name only serves the messages.
bool read_map(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
              MessageReporter& messages);
bool write_map(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
               MessageReporter& messages);

}  // namespace quarnel
