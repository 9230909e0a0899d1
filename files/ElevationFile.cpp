/*
 * Moves the height map between a file on disk and state.elevation as raw bytes, with no conversion
 * on the way. The functions that take a path set the progress maximum first, then reach the disk
 * through read_game_file or the closure from save_to_path. The bytes pass through read_elevation
 * or write_elevation, which run the codec and leave the outcome to finish_read or finish_save.
 */
#include "files/ElevationFile.h"

#include <QByteArray>

#include <cstring>

namespace quarnel {

namespace {

constexpr float elevation_maximum = 410000.0f;
// Reading reports every byte's position; saving one value a cell, its first byte's: 1, 3, 5, ...
constexpr ProgressRun byte_positions{1, 1, ElevationMap::byte_count};
// Gives 204,800 values, the last 1 + 2 * 204,799 = 409,599.
constexpr ProgressRun cell_positions{1, 2, ElevationMap::byte_count / 2};

// The copy and the view below take their length from elevation_file_size; with a smaller map they
// would run past its end.
static_assert(elevation_file_size == ElevationMap::byte_count, "the file is the height map as it stands");

}  // namespace

bool decode_heights(QByteArrayView bytes, ElevationMap& heights)
{
    // The copy takes the full length whatever the view holds, so a short view must be turned away
    // first.
    if (bytes.size() < elevation_file_size)
        return false;
    std::memcpy(heights.bytes().data(), bytes.data(), elevation_file_size);
    return true;
}

QByteArrayView encode_heights(const ElevationMap& heights)
{
    // The view points into heights, so it is valid only while that map lives.
    return QByteArrayView(reinterpret_cast<const char*>(heights.bytes().data()), elevation_file_size);
}

bool read_elevation(QByteArrayView file_start, const QString& name, EditorState& state, ProgressSink& progress,
                    MessageReporter& messages)
{
    return finish_read(decode_heights(file_start, state.elevation), file_start.size(), elevation_file_size, name,
                       byte_positions, progress, messages);
}

bool write_elevation(const ByteSave& save, const QString& name, EditorState& state, ProgressSink& progress,
                     MessageReporter& messages, FileStamp* stamp)
{
    return finish_save(save(encode_heights(state.elevation)), name, cell_positions, state.elevation_saved, progress,
                       messages, stamp);
}

bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                         FileStamp& stamp)
{
    progress.set_maximum(elevation_maximum);
    // Kept local until the decoding succeeds, so a file that is too short leaves the caller's
    // stamp as it was.
    FileStamp read_stamp;
    const std::optional<QByteArray> bytes = read_game_file(path, elevation_file_size, messages, &read_stamp);
    if (!bytes || !read_elevation(*bytes, path, state, progress, messages))
        return false;
    stamp = read_stamp;
    return true;
}

bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                          FileStamp& stamp)
{
    progress.set_maximum(elevation_maximum);
    return write_elevation(save_to_path(path), path, state, progress, messages, &stamp);
}

bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    FileStamp unused;
    return read_elevation_file(path, state, progress, messages, unused);
}

bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    FileStamp unused;
    return write_elevation_file(path, state, progress, messages, unused);
}

}  // namespace quarnel
