#include "files/MapFile.h"

#include "files/FileBytes.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstring>

namespace quarnel {

namespace {

constexpr float read_maximum = 205000.0f;
constexpr float write_maximum = 206000.0f;

static_assert(map_file_size == TerrainMap::cell_count, "one byte a cell");

// Stands in the reader's table for codes of no entry: no cell's word is all ones, since no colour
// index comes near 0xFF.
constexpr CellWord::Word unknown_word = ~CellWord::Word{0};

// Gives every cell its byte as its code, with the picture and colour of the last byte so far that
// a catalogue entry has; bytes before the first such byte keep the entry of the last map read.
void fill_map(const QByteArray& bytes, EditorState& state, ProgressSink& progress)
{
    const ElementCatalogue& catalogue = state.catalogue;
    // Per known code, its entry's colour and picture with the code left 0.
    std::array<CellWord::Word, 256> entry_word;
    entry_word.fill(unknown_word);
    for (std::size_t code = 0; code < 256; ++code) {
        if (const auto match = catalogue.lookup_code(static_cast<std::uint8_t>(code))) {
            const CatalogueEntry& e = catalogue.entry(match->direction, match->element);
            entry_word[code] = CellWord(e.colour_ref, 0, e.picture).value();
        }
    }
    const CatalogueEntry& previous = catalogue.entry(state.found_direction, state.found_element);
    CellWord::Word current = CellWord(previous.colour_ref, 0, previous.picture).value();
    int last_known = -1;

    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    TerrainCell* cell = state.terrain.cells().data();
    for (int y = 0; y < TerrainMap::height; ++y) {
        // Without a branch, since a file may mix known and unknown codes at random: this is the
        // hot loop of opening a map.
#pragma GCC unroll 8
        for (int x = 0; x < TerrainMap::width; ++x) {
            const std::uint8_t code = in[x];
            const CellWord::Word entry = entry_word[code];
            current = entry != unknown_word ? entry : current;
            // An unknown byte stays as it was, so that saving gives the file back unchanged.
            CellWord::store(current | CellWord::Word{code} << CellWord::code_shift, cell[x]);
        }
        // The last known code of the row, for found_element and found_direction.
        for (int x = TerrainMap::width - 1; x >= 0; --x)
            if (entry_word[in[x]] != unknown_word) {
                last_known = in[x];
                break;
            }
        in += TerrainMap::width;
        cell += TerrainMap::width;
        progress.set_values(y * TerrainMap::width + 1, 1, TerrainMap::width);
    }
    if (last_known >= 0) {
        const CodeMatch match = *catalogue.lookup_code(static_cast<std::uint8_t>(last_known));
        state.found_element = static_cast<std::int16_t>(match.element);
        state.found_direction = static_cast<std::int16_t>(match.direction);
    }
}

QByteArray map_codes(const TerrainMap& terrain)
{
    QByteArray bytes(map_file_size, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (const TerrainCell& cell : terrain.cells())
        *out++ = cell.code;
    return bytes;
}

void report_written(ProgressSink& progress)
{
    for (int y = 0; y < TerrainMap::height; ++y)
        progress.set_values(y * TerrainMap::width + 1, 1, TerrainMap::width);
}

// Cell (1, 1) still holding the start-up mark means nothing was ever laid.
bool refuse_empty_map(const EditorState& state, MessageReporter& messages)
{
    if (!state.map_is_empty())
        return false;
    messages.show_error(QStringLiteral("There is nothing to save"));
    return true;
}

}  // namespace

bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    progress.set_maximum(read_maximum);
    QByteArray bytes;
    if (!read_leading_bytes(path, map_file_size, bytes, messages))
        return false;
    fill_map(bytes, state, progress);
    return true;
}

bool read_map(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
              MessageReporter& messages)
{
    progress.set_maximum(read_maximum);
    QByteArray bytes;
    if (!read_leading_bytes(device, name, map_file_size, bytes, messages))
        return false;
    fill_map(bytes, state, progress);
    return true;
}

bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    progress.set_maximum(write_maximum);
    if (refuse_empty_map(state, messages))
        return false;
    const QByteArray bytes = map_codes(state.terrain);
    if (!save_leading_bytes(path, bytes.constData(), bytes.size(), messages))
        return false;
    report_written(progress);
    state.map_saved = 1;
    return true;
}

bool write_map(QIODevice& device, const QString& name, EditorState& state, ProgressSink& progress,
               MessageReporter& messages)
{
    progress.set_maximum(write_maximum);
    if (refuse_empty_map(state, messages))
        return false;
    const QByteArray bytes = map_codes(state.terrain);
    if (!write_whole(device, bytes.constData(), bytes.size())) {
        report_save_failure(messages, name, failure_reason(device));
        return false;
    }
    report_written(progress);
    state.map_saved = 1;
    return true;
}

}  // namespace quarnel
