#pragma once

#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QIODevice>
#include <QString>

namespace quarnel {

// The game's height map: 320 rows of 1,280 height bytes, no header.
inline constexpr qint64 elevation_file_size = 409600;

bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);
bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages);

bool read_elevation(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
                    MessageReporter& messages);
bool write_elevation(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
                     MessageReporter& messages);

}  // namespace quarnel
