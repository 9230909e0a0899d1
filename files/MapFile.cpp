#include "files/MapFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace quarnel {

namespace {

constexpr float read_maximum = 205000.0f;
constexpr float write_maximum = 206000.0f;
// One value a cell, its position in the file, for reading and for saving alike.
constexpr ProgressRun cell_positions{1, 1, TerrainMap::cell_count};

static_assert(map_file_size == TerrainMap::cell_count, "one byte a cell");
static_assert(TerrainMap::width % 8 == 0 && sizeof(TerrainCell) == sizeof(std::uint32_t),
              "a row is read eight cells a step, two to a 64-bit word");

// Stands in the reader's table for codes of no entry: no cell's word is all ones, since no colour
// index comes near 0xFF.
constexpr CellWord::Word unknown_word = ~CellWord::Word{0};

void fill_map(QByteArrayView bytes, EditorState& state)
{
    const ElementCatalogue& catalogue = state.catalogue;
    // Per known code, its entry's colour and picture with the code left 0.
    CellWord::Word entry_word[256];
    std::fill(std::begin(entry_word), std::end(entry_word), unknown_word);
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
        // hot loop of opening a map. Eight cells a step, their codes read as one word and the
        // cells written as four, so that a sanitized build checks a handful of accesses a step.
        for (int x = 0; x < TerrainMap::width; x += 8) {
            std::uint64_t codes = 0;
            std::memcpy(&codes, in + x, sizeof codes);
            std::uint64_t words[4];
            for (int k = 0; k < 8; ++k) {
                const auto code = static_cast<std::uint8_t>(codes >> (8 * k));
                const CellWord::Word entry = entry_word[code];
                // A mask rather than a choice, which instrumented builds would turn into a branch.
                const CellWord::Word known = CellWord::Word{0} - CellWord::Word{entry != unknown_word};
                current = (entry & known) | (current & ~known);
                // An unknown byte stays as it was, so that saving gives the file back unchanged.
                const std::uint64_t word = current | CellWord::Word{code} << CellWord::code_shift;
                words[k / 2] = k % 2 == 0 ? word : words[k / 2] | word << 32;
            }
            std::memcpy(static_cast<void*>(cell + x), words, sizeof words);
        }
        // The last known code of the row, for found_element and found_direction.
        for (int x = TerrainMap::width - 1; x >= 0; --x)
            if (entry_word[in[x]] != unknown_word) {
                last_known = in[x];
                break;
            }
        in += TerrainMap::width;
        cell += TerrainMap::width;
    }
    if (last_known >= 0) {
        const CodeMatch match = *catalogue.lookup_code(static_cast<std::uint8_t>(last_known));
        state.found_element = static_cast<std::int16_t>(match.element);
        state.found_direction = static_cast<std::int16_t>(match.direction);
    }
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

bool decode_map(QByteArrayView bytes, EditorState& state)
{
    if (bytes.size() < map_file_size)
        return false;
    fill_map(bytes, state);
    return true;
}

QByteArray encode_map(const TerrainMap& terrain)
{
    static_assert(map_file_size % 8 == 0 && sizeof(TerrainCell) == 4);
    QByteArray bytes(map_file_size, Qt::Uninitialized);
    char* out = bytes.data();
    const auto* cells = reinterpret_cast<const unsigned char*>(terrain.cells().data());
    // Eight codes a step, read as four words of two cells and written as one word: the same
    // bytes with an eighth of the memory accesses, which is what a sanitized build pays for.
    for (qsizetype i = 0; i < map_file_size; i += 8) {
        std::uint64_t pairs[4];
        std::memcpy(pairs, cells + 4 * i, sizeof pairs);
        std::uint64_t codes = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint64_t pair = pairs[k] >> CellWord::code_shift;
            codes |= ((pair & 0xFF) | ((pair >> 32) & 0xFF) << 8) << (16 * k);
        }
        std::memcpy(out + i, &codes, sizeof codes);
    }
    return bytes;
}

bool read_map(QByteArrayView file_start, const QString& name, EditorState& state, ProgressSink& progress,
              MessageReporter& messages)
{
    return finish_read(decode_map(file_start, state), file_start.size(), map_file_size, name, cell_positions, progress,
                       messages);
}

bool write_map(const ByteSave& save, const QString& name, EditorState& state, ProgressSink& progress,
               MessageReporter& messages, FileStamp* stamp)
{
    if (refuse_empty_map(state, messages))
        return false;
    return finish_save(save(encode_map(state.terrain)), name, cell_positions, state.map_saved, progress, messages,
                       stamp);
}

bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                   FileStamp& stamp)
{
    progress.set_maximum(read_maximum);
    FileStamp read_stamp;
    const std::optional<QByteArray> bytes = read_game_file(path, map_file_size, messages, &read_stamp);
    if (!bytes || !read_map(*bytes, path, state, progress, messages))
        return false;
    stamp = read_stamp;
    return true;
}

bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages,
                    FileStamp& stamp)
{
    progress.set_maximum(write_maximum);
    return write_map(save_to_path(path), path, state, progress, messages, &stamp);
}

bool read_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    FileStamp unused;
    return read_map_file(path, state, progress, messages, unused);
}

bool write_map_file(const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    FileStamp unused;
    return write_map_file(path, state, progress, messages, unused);
}

}  // namespace quarnel
