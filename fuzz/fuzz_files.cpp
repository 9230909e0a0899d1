// Reads any input as a tile map and as a height file and checks what the readers and writers promise:
// an input of at least the file's size is read whole and saved back as its first bytes; a shorter
// one is refused with one message and changes nothing.

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/ProgressRecorder.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quarnel;

namespace {

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

class CountingReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override
    {
        FUZZ_CHECK(!text.isEmpty());
        ++count;
    }
    int count = 0;
};

struct CellCopy {
    Colour colour;
    std::uint8_t code;
    std::uint16_t picture;
    bool operator==(const CellCopy&) const = default;
};

std::vector<CellCopy> cells_of(const EditorState& state)
{
    std::vector<CellCopy> out;
    out.reserve(TerrainMap::cell_count);
    for (const TerrainCell& c : state.terrain.cells())
        out.push_back({c.colour(), c.code, c.picture.index()});
    return out;
}

// The start-up state, with a last match taken from the input so that the carry-over from an
// earlier file gets exercised too.
void start(EditorState& state, const QByteArray& input)
{
    NullProgressSink none;
    state.mark_map_empty(none);
    state.clear_elevation(none);
    if (!input.isEmpty())
        if (const auto match = state.catalogue.lookup_code(static_cast<std::uint8_t>(input.back()))) {
            state.found_element = static_cast<std::int16_t>(match->element);
            state.found_direction = static_cast<std::int16_t>(match->direction);
        }
}

void check_map(const QByteArray& input)
{
    EditorState state;
    start(state, input);
    const std::vector<CellCopy> before = cells_of(state);
    const std::int16_t element_before = state.found_element;
    const std::int16_t direction_before = state.found_direction;

    QByteArray bytes = input;
    QBuffer in(&bytes);
    FUZZ_CHECK(in.open(QIODevice::ReadOnly));
    CountingReporter messages;
    test::ProgressRecorder progress;
    const bool ok = read_map(in, QStringLiteral("input"), state, progress, messages);
    FUZZ_CHECK(progress.maximum_count() == 1);
    FUZZ_CHECK(state.map_saved == 0);

    if (input.size() < map_file_size) {
        FUZZ_CHECK(!ok);
        FUZZ_CHECK(messages.count == 1);
        FUZZ_CHECK(progress.value_count() == 0);
        FUZZ_CHECK(cells_of(state) == before);
        FUZZ_CHECK(state.found_element == element_before && state.found_direction == direction_before);
        return;
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK(progress.value_count() == map_file_size);

    // Each cell: its byte, and the entry of the last known byte so far (or the earlier match).
    const CatalogueEntry* entry = &state.catalogue.entry(direction_before, element_before);
    CodeMatch last{element_before, direction_before};
    const auto cells = state.terrain.cells();
    for (qsizetype i = 0; i < map_file_size; ++i) {
        const auto code = static_cast<std::uint8_t>(input[i]);
        if (const auto match = state.catalogue.lookup_code(code)) {
            last = *match;
            entry = &state.catalogue.entry(match->direction, match->element);
        }
        const TerrainCell& cell = cells[static_cast<std::size_t>(i)];
        FUZZ_CHECK(cell.code == code);
        FUZZ_CHECK(cell.picture == entry->picture);
        FUZZ_CHECK(cell.colour() == entry->colour);
    }
    FUZZ_CHECK(state.found_element == last.element && state.found_direction == last.direction);
    FUZZ_CHECK(state.map_is_filled());

    QByteArray saved;
    QBuffer out(&saved);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly));
    FUZZ_CHECK(write_map(out, QStringLiteral("output"), state, progress, messages));
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK(state.map_saved == 1);
    FUZZ_CHECK(saved == input.left(map_file_size));
}

void check_elevation(const QByteArray& input)
{
    EditorState state;
    start(state, input);
    // Heights that differ from anything a refused read could leave behind.
    auto heights = state.elevation.bytes();
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::uint8_t> before(heights.begin(), heights.end());

    QByteArray bytes = input;
    QBuffer in(&bytes);
    FUZZ_CHECK(in.open(QIODevice::ReadOnly));
    CountingReporter messages;
    test::ProgressRecorder progress;
    const bool ok = read_elevation(in, QStringLiteral("input"), state, progress, messages);
    FUZZ_CHECK(progress.maximum_count() == 1);

    if (input.size() < elevation_file_size) {
        FUZZ_CHECK(!ok);
        FUZZ_CHECK(messages.count == 1);
        FUZZ_CHECK(progress.value_count() == 0);
        FUZZ_CHECK(std::equal(before.begin(), before.end(), heights.begin()));
        return;
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK(progress.value_count() == elevation_file_size);

    QByteArray saved;
    QBuffer out(&saved);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly));
    FUZZ_CHECK(write_elevation(out, QStringLiteral("output"), state, progress, messages));
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK(state.elevation_saved == 1);
    FUZZ_CHECK(saved == input.left(elevation_file_size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check_map(input);
    check_elevation(input);
    return 0;
}
