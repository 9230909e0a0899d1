// Reads the file an input describes as a tile map or a height file, through what opening a file
// runs once its bytes are read, and saves what was read onto a device that fails where the file's
// last bytes say. Checks what the readers and the save promise: a file of at least the format's
// size is read whole (unknown codes kept), reported as one run of positions and saved back as its
// first bytes over the old file's; a shorter one is refused with one message and changes nothing;
// a save that fails is told once, leaves the flag alone and the old file as it was, unless the
// message says the way back failed too. No file is touched and the progress sink only notes its
// runs, so that an input costs about what decoding it costs.

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace quarnel;

namespace {

// The checks' own loops over a whole map are left uninstrumented: the sanitizers watch the
// program's code, and instrumented, these loops would cost more than the reading they check.
#ifdef __clang__
#define UNWATCHED __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define UNWATCHED __attribute__((no_sanitize("address", "undefined")))
#endif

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
        FUZZ_CHECK(!text.contains(QLatin1String("Unknown error")));
        last = text;
        ++count;
    }
    int count = 0;
    QString last;
};

// Notes the runs it is told, and no more: a sink that works per value would cost more than the
// reading it watches.
class RunSink final : public ProgressSink {
public:
    void set_maximum(float) override { ++maximums; }
    void set_value(float) override { ++single_values; }
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override
    {
        runs.push_back({first, step, count});
    }
    struct Run {
        std::int32_t first, step, count;
        bool operator==(const Run&) const = default;
    };
    int maximums = 0;
    int single_values = 0;
    std::vector<Run> runs;
};

// Each code's catalogue match and entry (as a cell word with the code left 0), found through the
// catalogue's own lookup once. Plain arrays, since an uninstrumented loop reads them (it may call no
// instrumented accessor).
struct Reference {
    bool known[256] = {};
    std::uint32_t word[256] = {};
    CodeMatch match[256] = {};

    explicit Reference(const ElementCatalogue& catalogue)
    {
        for (int code = 0; code < 256; ++code)
            if (const auto m = catalogue.lookup_code(static_cast<std::uint8_t>(code))) {
                const auto c = static_cast<std::size_t>(code);
                known[c] = true;
                match[c] = *m;
                word[c] = CellWord(catalogue.entry(m->direction, m->element)).value()
                          & ~(CellWord::Word{0xFF} << CellWord::code_shift);
            }
    }
};

// Row `y` (from 0): each cell its byte and the entry of the last known byte so far, starting
// from `entry` (a cell word with the code left 0).
UNWATCHED bool row_is_right(const Reference& reference, const std::uint8_t* bytes, const TerrainCell* cells, int y,
                            std::uint32_t entry)
{
    bool wrong = false;
    for (qsizetype i = qsizetype{y} * TerrainMap::width; i < qsizetype{y + 1} * TerrainMap::width; ++i) {
        const std::uint8_t code = bytes[i];
        // Without a branch: random codes would make one a guess half the time.
        const std::uint32_t known = 0u - std::uint32_t{reference.known[code]};
        entry = (reference.word[code] & known) | (entry & ~known);
        std::uint32_t word = 0;
        std::memcpy(&word, &cells[i], sizeof word);
        wrong |= word != (entry | std::uint32_t{code} << CellWord::code_shift);
    }
    return !wrong;
}

// The cells as reading must have left them, row by row: the first row from the earlier match, each
// other from the decoded last cell of the row above it. A check of every row would cost as much as
// the reading itself, so each input checks the first row, the last and a rotating tenth of the
// others: every row is checked every ten inputs. Gives the last match of the whole file.
CodeMatch check_cells(const Reference& reference, const std::uint8_t* bytes, const TerrainCell* cells,
                      std::uint32_t entry, CodeMatch last)
{
    static int turn = 0;
    turn = (turn + 1) % 10;
    constexpr std::uint32_t entry_bits = ~(CellWord::Word{0xFF} << CellWord::code_shift);
    for (int y = 0; y < TerrainMap::height; ++y) {
        if (y != 0 && y != TerrainMap::height - 1 && y % 10 != turn)
            continue;
        std::uint32_t start = entry;
        if (y > 0)
            std::memcpy(&start, &cells[qsizetype{y} * TerrainMap::width - 1], sizeof start);
        FUZZ_CHECK(row_is_right(reference, bytes, cells, y, start & entry_bits));
    }
    for (qsizetype i = map_file_size - 1; i >= 0; --i)
        if (reference.known[bytes[i]])
            return reference.match[bytes[i]];
    return last;
}

// Heights that differ from anything a refused read could leave behind.
const QByteArray& height_pattern()
{
    static const QByteArray pattern = [] {
        QByteArray bytes(elevation_file_size, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        return bytes;
    }();
    return pattern;
}

// How the save's device fails, taken from the input's last four bytes.
struct Plan {
    enum Failure { none, write_once, write_lasting, sync_once, sync_lasting, read, truncate, count };
    Failure failure = none;
    bool replacement = false;  // fill a new file instead of writing the old one in place
    qint64 at = 0;             // bytes written or read before the failure
    qint64 old_size = 0;       // of the old file: the input's, or one near the new contents'

    explicit Plan(QByteArrayView input, qint64 format_size) : old_size(input.size())
    {
        if (input.size() < 5)
            return;
        const auto* end = reinterpret_cast<const std::uint8_t*>(input.data() + input.size());
        failure = static_cast<Failure>((end[-1] & 0x7F) % count);
        replacement = (end[-1] & 0x80) != 0;
        at = (qint64{end[-2]} << 16 | qint64{end[-3]} << 8 | end[-4]) % (format_size + 2);
        if ((end[-5] & 1) != 0)
            old_size = std::min(at, input.size());
    }

    void arm(test::FailingFile& file) const
    {
        switch (failure) {
        case write_once:
        case write_lasting:
            file.fail_writes_after = at;
            file.lasting_write_failure = failure == write_lasting;
            break;
        case sync_once:
        case sync_lasting:
            file.failing_sync = 1;
            file.lasting_sync_failure = failure == sync_lasting;
            break;
        case truncate:
            file.fail_truncate = true;
            file.failing_sync = 1;
            break;
        case read:
        case none:
        case count:
            break;
        }
    }
};

UNWATCHED bool holds_old_bytes(const char* bytes, const char* input, qsizetype count)
{
    bool same = true;
    for (qsizetype i = 0; i < count; ++i)
        same &= bytes[i] == static_cast<char>(input[i] ^ 0xA5);
    return same;
}

// The old file a save writes over: no byte the same as the new ones. Made into a buffer that the
// next input reuses, since a fresh one of this size costs more under the sanitizer than the save.
UNWATCHED void make_old_file(QByteArrayView input, qint64 size, QByteArray& into)
{
    into.resize(size);
    char* out = into.data();
    const char* in = input.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(in[i] ^ 0xA5);
}

// Whether `bytes` are the old file's from `offset` to its end.
bool is_old_file(QByteArrayView bytes, QByteArrayView input, qint64 old_size, qint64 offset = 0)
{
    return bytes.size() == old_size - offset && holds_old_bytes(bytes.data(), input.data() + offset, bytes.size());
}

// Saves what the reader took through `write` onto a device planned from the input, and checks the
// outcome against the device's old contents and `saved`, the bytes the save must write.
template <typename Write> void check_save(QByteArrayView input, QByteArrayView saved, std::int16_t& flag, Write write)
{
    static QByteArray buffer;
    const Plan plan(input, saved.size());
    make_old_file(input, plan.old_size, buffer);
    // The device written holds the old file in place, or starts empty to replace it.
    test::FailingFile device(plan.replacement ? QByteArray() : std::move(buffer));
    test::FailingFile old_device(plan.replacement ? std::move(buffer) : QByteArray());
    plan.arm(device);
    if (plan.failure == Plan::read)
        (plan.replacement ? old_device : device).fail_reads_after = plan.at;
    CountingReporter messages;
    RunSink progress;
    flag = 0;
    const ByteSave save = [&](QByteArrayView bytes) {
        return plan.replacement ? write_replacement(device, bytes, &old_device) : write_in_place(device, bytes);
    };
    const bool ok = write(save, messages, progress);

    FUZZ_CHECK(progress.maximums == 0 && progress.single_values == 0);
    if (plan.replacement)
        FUZZ_CHECK(is_old_file(old_device.contents, input, plan.old_size));
    if (ok) {
        FUZZ_CHECK(messages.count == 0);
        FUZZ_CHECK(flag == 1);
        FUZZ_CHECK(progress.runs.size() == 1);
        FUZZ_CHECK(device.contents.size() == std::max(plan.old_size, saved.size()));
        FUZZ_CHECK(QByteArrayView(device.contents).first(saved.size()) == saved);
        FUZZ_CHECK(is_old_file(QByteArrayView(device.contents).sliced(saved.size()), input,
                               std::max(plan.old_size, saved.size()), saved.size()));
    } else {
        FUZZ_CHECK(plan.failure != Plan::none);
        FUZZ_CHECK(messages.count == 1);
        FUZZ_CHECK(messages.last.startsWith(QLatin1String("Cannot save \"output\": ")));
        FUZZ_CHECK(flag == 0);
        FUZZ_CHECK(progress.runs.empty());
        const bool damaged = messages.last.endsWith(QLatin1String("so the file may be damaged"));
        // Only a failure that stays can spoil the way back; in place, that way back restores
        // every old byte.
        FUZZ_CHECK(!damaged || plan.failure == Plan::write_lasting || plan.failure == Plan::sync_lasting
                   || plan.failure == Plan::truncate);
        if (!plan.replacement && !damaged)
            FUZZ_CHECK(is_old_file(device.contents, input, plan.old_size));
    }
    buffer = std::move(plan.replacement ? old_device.contents : device.contents);
}

EditorState& shared_state()
{
    static EditorState state;
    return state;
}

void check_map(QByteArrayView input)
{
    EditorState& state = shared_state();
    static const Reference reference(state.catalogue);
    // A last match taken from the input, so that the carry-over from an earlier file gets
    // exercised too.
    if (!input.isEmpty())
        if (const auto code = static_cast<std::uint8_t>(input.back()); reference.known[code]) {
            state.found_element = static_cast<std::int16_t>(reference.match[code].element);
            state.found_direction = static_cast<std::int16_t>(reference.match[code].direction);
        }
    const std::int16_t element_before = state.found_element;
    const std::int16_t direction_before = state.found_direction;
    const bool refused = input.size() < map_file_size;
    // The map before a refused read, kept across inputs and taken again only after a read that
    // changed the map: a copy per input would cost more under the sanitizer than the read.
    static std::vector<TerrainCell> before;
    static bool before_is_current = false;
    if (refused && !before_is_current) {
        before.assign(state.terrain.cells().begin(), state.terrain.cells().end());
        before_is_current = true;
    }

    CountingReporter messages;
    RunSink progress;
    const bool ok = read_map(input, QStringLiteral("input"), state, progress, messages);
    FUZZ_CHECK(progress.maximums == 0 && progress.single_values == 0);
    if (refused) {
        FUZZ_CHECK(!ok);
        FUZZ_CHECK(messages.count == 1);
        FUZZ_CHECK(messages.last.endsWith(QLatin1String(" bytes where 204,800 are needed.")));
        FUZZ_CHECK(progress.runs.empty());
        FUZZ_CHECK(std::memcmp(before.data(), state.terrain.cells().data(), before.size() * sizeof(TerrainCell)) == 0);
        FUZZ_CHECK(state.found_element == element_before && state.found_direction == direction_before);
        return;
    }
    before_is_current = false;
    FUZZ_CHECK(ok);
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK((progress.runs == std::vector<RunSink::Run>{{1, 1, map_file_size}}));

    const CatalogueEntry& earlier = state.catalogue.entry(direction_before, element_before);
    const CodeMatch last
        = check_cells(reference, reinterpret_cast<const std::uint8_t*>(input.data()), state.terrain.cells().data(),
                      CellWord(earlier).value() & ~(CellWord::Word{0xFF} << CellWord::code_shift),
                      {element_before, direction_before});
    FUZZ_CHECK(state.found_element == last.element && state.found_direction == last.direction);
    FUZZ_CHECK(state.map_is_filled());

    // Saving gives the bytes back as they were read, unknown codes included.
    check_save(input, input.first(map_file_size), state.map_saved,
               [&](const ByteSave& save, MessageReporter& m, ProgressSink& p) {
                   return write_map(save, QStringLiteral("output"), state, p, m);
               });
}

void check_elevation(QByteArrayView input)
{
    EditorState& state = shared_state();
    const bool refused = input.size() < elevation_file_size;
    // The pattern in place, so that a refused read that wrote anything shows; it stays there until
    // a read succeeds.
    static bool pattern_in_place = false;
    auto heights = state.elevation.bytes();
    if (refused && !pattern_in_place) {
        std::memcpy(heights.data(), height_pattern().constData(), heights.size());
        pattern_in_place = true;
    }

    CountingReporter messages;
    RunSink progress;
    const bool ok = read_elevation(input, QStringLiteral("input"), state, progress, messages);
    FUZZ_CHECK(progress.maximums == 0 && progress.single_values == 0);
    if (refused) {
        FUZZ_CHECK(!ok);
        FUZZ_CHECK(messages.count == 1);
        FUZZ_CHECK(messages.last.endsWith(QLatin1String(" bytes where 409,600 are needed.")));
        FUZZ_CHECK(progress.runs.empty());
        FUZZ_CHECK(std::memcmp(heights.data(), height_pattern().constData(), heights.size()) == 0);
        return;
    }
    pattern_in_place = false;
    FUZZ_CHECK(ok);
    FUZZ_CHECK(messages.count == 0);
    FUZZ_CHECK((progress.runs == std::vector<RunSink::Run>{{1, 1, elevation_file_size}}));
    FUZZ_CHECK(std::memcmp(heights.data(), input.data(), elevation_file_size) == 0);

    check_save(input, input.first(elevation_file_size), state.elevation_saved,
               [&](const ByteSave& save, MessageReporter& m, ProgressSink& p) {
                   return write_elevation(save, QStringLiteral("output"), state, p, m);
               });
}

// The file an input describes. Its first byte says how long the file is: any length up to a little
// past the height file's (from the next three bytes), the map's or the height file's size give or
// take up to 128 bytes (from the next byte), or the rest of the input itself. The bytes after the
// first four are the file's pattern, repeated to fill it. So a small input reaches every length
// that matters, short, exact and long, and libFuzzer's changes fall on the length and the pattern
// instead of the middle of 400 kB; an input of fewer than four bytes is the file itself.
QByteArrayView file_described_by(QByteArrayView input)
{
    if (input.size() < 4)
        return input;
    const auto* head = reinterpret_cast<const std::uint8_t*>(input.data());
    const QByteArrayView pattern = input.sliced(4);
    const int near = static_cast<std::int8_t>(head[1]);
    qint64 length = 0;
    switch (head[0] % 4) {
    case 0:
        length = (qint64{head[1]} | qint64{head[2]} << 8 | qint64{head[3]} << 16) % (elevation_file_size + 1024);
        break;
    case 1:
        length = map_file_size + near;
        break;
    case 2:
        length = elevation_file_size + near;
        break;
    default:
        return pattern;
    }
    // Reused, since a fresh buffer of this size costs more under the sanitizer than the read.
    static QByteArray file;
    file.resize(length);
    char* out = file.data();
    if (pattern.isEmpty()) {
        std::memset(out, 0, static_cast<std::size_t>(length));
        return file;
    }
    qint64 filled = std::min(length, pattern.size());
    std::memcpy(out, pattern.data(), static_cast<std::size_t>(filled));
    while (filled < length) {
        const qint64 n = std::min(filled, length - filled);
        std::memcpy(out + filled, out, static_cast<std::size_t>(n));
        filled += n;
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView file
        = file_described_by(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // A file that a map reader would read whole is read as one of the formats, chosen by a bit of
    // its tail, since reading a whole map is most of what an input costs; a shorter one is refused
    // by both readers, which costs nothing.
    const bool as_heights = file.size() >= 5 && (file[file.size() - 5] & 2) != 0;
    const bool short_for_both = file.size() < map_file_size;
    if (short_for_both || !as_heights)
        check_map(file);
    if (short_for_both || as_heights)
        check_elevation(file);
    return 0;
}
