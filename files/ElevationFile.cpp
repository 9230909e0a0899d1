#include "files/ElevationFile.h"

#include "files/FileBytes.h"

#include <QByteArray>

#include <cstring>

namespace quarnel {

namespace {

constexpr float elevation_maximum = 410000.0f;

static_assert(elevation_file_size == ElevationMap::byte_count, "the file is the height map as it stands");

void fill_heights(const QByteArray& bytes, EditorState& state, ProgressSink& progress)
{
    const char* in = bytes.constData();
    std::uint8_t* out = state.elevation.bytes().data();
    for (int y = 0; y < ElevationMap::rows; ++y) {
        std::memcpy(out, in, ElevationMap::row_bytes);
        in += ElevationMap::row_bytes;
        out += ElevationMap::row_bytes;
        progress.set_values(y * ElevationMap::row_bytes + 1, 1, ElevationMap::row_bytes);
    }
}

// One value a cell: the position of its first height byte, 1, 3, 5, ...
void report_written(ProgressSink& progress)
{
    constexpr int cells_per_row = ElevationMap::row_bytes / 2;
    for (int y = 0; y < ElevationMap::rows; ++y)
        progress.set_values(y * ElevationMap::row_bytes + 1, 2, cells_per_row);
}

const char* height_bytes(const EditorState& state)
{
    return reinterpret_cast<const char*>(state.elevation.bytes().data());
}

}  // namespace

bool read_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    progress.set_maximum(elevation_maximum);
    QByteArray bytes;
    if (!read_leading_bytes(path, elevation_file_size, bytes, messages))
        return false;
    fill_heights(bytes, state, progress);
    return true;
}

bool read_elevation(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
                    MessageReporter& messages)
{
    progress.set_maximum(elevation_maximum);
    QByteArray bytes;
    if (!read_leading_bytes(device, name, elevation_file_size, bytes, messages))
        return false;
    fill_heights(bytes, state, progress);
    return true;
}

bool write_elevation_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    progress.set_maximum(elevation_maximum);
    if (!save_leading_bytes(path, height_bytes(state), elevation_file_size, messages))
        return false;
    report_written(progress);
    state.elevation_saved = 1;
    return true;
}

bool write_elevation(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
                     MessageReporter& messages)
{
    progress.set_maximum(elevation_maximum);
    if (!write_whole(device, height_bytes(state), elevation_file_size)) {
        report_save_failure(messages, name, failure_reason(device));
        return false;
    }
    report_written(progress);
    state.elevation_saved = 1;
    return true;
}

}  // namespace quarnel
