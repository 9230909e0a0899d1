// The game files and the grid operations, each timed beside a baseline in the same run: a plain read
// or write of the same number of bytes with QFile in the same folder, or a memset of the same memory.
// Each reports ratio = operation time / baseline time; baseline and operation alternate within every
// iteration so that both see the same machine state.

#include "bench/BaselineComparison.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

using namespace quarnel;
using quarnel::bench::compare;

namespace {

// Times map and height file reads and writes, and whole-grid fills, through compare, which takes a
// baseline lambda and an operation lambda. Each benchmark builds its own Fixture, so the folder,
// editor and raw buffer are set up before compare is called and are gone when the benchmark
// returns. Operations taking a sink get it from Sinks, chosen by the first benchmark argument, and
// empty the recorder at the start of each pass. Failures abort the process, so a pass that did not
// do its work cannot leave a ratio behind.
class SilentReporter final : public MessageReporter {
public:
    void show_error(const QString&) override { std::abort(); }
};

// The sink under test: Arg 0 does nothing, Arg 1 records every value (compactly, as the tests do).
struct Sinks {
    NullProgressSink none;
    test::ProgressRecorder recording;
    ProgressSink& pick(const benchmark::State& state)
    {
        // The two sinks are different classes, so one branch is cast to the base reference to give
        // the conditional a common type. Benchmarks that call this must be registered with an
        // argument, since it reads range(0).
        return state.range(0) == 0 ? static_cast<ProgressSink&>(none) : recording;
    }
};

struct Fixture {
    // Removed with its contents when the fixture is destroyed, so successive benchmarks can reuse
    // the same file names.
    QTemporaryDir dir;
    EditorState editor;
    Sinks sinks;
    SilentReporter messages;
    // Allocated once and zero-filled, so the raw baselines pay for file access but not for a
    // buffer. The grid benchmarks pass 0 and leave it empty.
    std::vector<char> raw;

    explicit Fixture(qint64 raw_size) : raw(static_cast<std::size_t>(raw_size))
    {
        if (!dir.isValid())
            std::abort();
        test::start_up(editor);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

void raw_read(const QString& path, std::vector<char>& into)
{
    QFile file(path);
    // A short read aborts too, since the baseline must move exactly as many bytes as the buffer
    // holds.
    if (!file.open(QIODevice::ReadOnly)
        || file.read(into.data(), static_cast<qint64>(into.size())) != qint64(into.size()))
        std::abort();
    benchmark::DoNotOptimize(into.data());
}

void raw_write(const QString& path, const std::vector<char>& from)
{
    // The file closes when this object goes out of scope, so flushing its buffer is part of the
    // baseline's cost.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(from.data(), static_cast<qint64>(from.size())) != qint64(from.size()))
        std::abort();
}

void BM_read_map_file(benchmark::State& state)
{
    Fixture f(map_file_size);
    const QString file = f.path("EAW.tm");
    QByteArray bytes = test::random_bytes(1, map_file_size);
    // The cast to an unsigned byte matters where char is signed: byte 200 is held as -56 and must
    // be looked up as 200. With an argument of 1 the random bytes stay as they are.
    if (state.range(1) == 0)  // a game's map: every byte the code of an entry
        for (char& b : bytes)
            if (!f.editor.catalogue.lookup_code(static_cast<std::uint8_t>(b)))
                b = static_cast<char>(130);
    if (!test::write_file(file, bytes))
        std::abort();
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state, [&] { raw_read(file, f.raw); },
        [&] {
            // Without this the recorder would keep growing from pass to pass, and later passes
            // would carry the values of earlier ones.
            f.sinks.recording.clear();
            if (!read_map_file(file, f.editor, sink, f.messages))
                std::abort();
        });
}

void BM_write_map_file(benchmark::State& state)
{
    Fixture f(map_file_size);
    const QString file = f.path("EAW.tm");
    // A separate file, so the raw baseline never overwrites the one the operation writes.
    const QString raw_file = f.path("raw.tm");
    // Gives the editor a filled map before compare starts, through the sink that does nothing, so
    // the recorder stays untouched.
    f.editor.fill_new_map(f.sinks.none);
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state, [&] { raw_write(raw_file, f.raw); },
        [&] {
            f.sinks.recording.clear();
            if (!write_map_file(file, f.editor, sink, f.messages))
                std::abort();
        });
}

void BM_read_elevation_file(benchmark::State& state)
{
    Fixture f(elevation_file_size);
    const QString file = f.path("EAW16.hm");
    if (!test::write_file(file, test::random_bytes(2, elevation_file_size)))
        std::abort();
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state, [&] { raw_read(file, f.raw); },
        [&] {
            f.sinks.recording.clear();
            if (!read_elevation_file(file, f.editor, sink, f.messages))
                std::abort();
        });
}

void BM_write_elevation_file(benchmark::State& state)
{
    Fixture f(elevation_file_size);
    const QString file = f.path("EAW16.hm");
    const QString raw_file = f.path("raw.hm");
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state, [&] { raw_write(raw_file, f.raw); },
        [&] {
            f.sinks.recording.clear();
            if (!write_elevation_file(file, f.editor, sink, f.messages))
                std::abort();
        });
}

void memset_cells(EditorState& editor)
{
    auto cells = editor.terrain.cells();
    // The length is in bytes, not cells, to cover the whole grid.
    std::memset(static_cast<void*>(cells.data()), 0, cells.size_bytes());
    // Makes the compiler treat the stored bytes as observed, so it cannot drop the memset as a
    // dead store.
    benchmark::ClobberMemory();
}

void BM_fill_new_map(benchmark::State& state)
{
    Fixture f(0);
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state, [&] { memset_cells(f.editor); },
        [&] {
            f.sinks.recording.clear();
            f.editor.fill_new_map(sink);
            benchmark::ClobberMemory();
        });
}

void BM_clear_elevation(benchmark::State& state)
{
    Fixture f(0);
    ProgressSink& sink = f.sinks.pick(state);
    compare(
        state,
        [&] {
            // The baseline covers the height bytes rather than the terrain cells, matching the
            // memory this operation works on.
            auto bytes = f.editor.elevation.bytes();
            std::memset(bytes.data(), 1, bytes.size());
            benchmark::ClobberMemory();
        },
        [&] {
            f.sinks.recording.clear();
            f.editor.clear_elevation(sink);
            benchmark::ClobberMemory();
        });
}

// "Apply element" over the whole map: the element facing a direction into every cell.
void BM_apply_element_to_every_cell(benchmark::State& state)
{
    Fixture f(0);
    int element = 1;
    compare(
        state, [&] { memset_cells(f.editor); },
        [&] {
            // Steps through 1 to element_count and wraps: 1 becomes 2, and element_count gives
            // remainder 0 and so 1 again. Successive passes therefore lay different elements.
            element = element % ElementCatalogue::element_count + 1;
            // Cell coordinates start at 1 and both corners are included, so width and height are
            // themselves the last column and row.
            f.editor.apply_element_to_rectangle(1, 1, TerrainMap::width, TerrainMap::height, 2, element);
            benchmark::ClobberMemory();
        });
}

}  // namespace

// Four runs, one for each pairing. The names follow argument order: range(0) picks the sink,
// range(1) the kind of bytes. Manual time makes the library use the time set for each iteration
// instead of timing the whole loop body, which holds the baseline as well.
BENCHMARK(BM_read_map_file)
    ->ArgNames({"recording", "unknown_codes"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_map_file)->ArgName("recording")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_read_elevation_file)->ArgName("recording")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_write_elevation_file)
    ->ArgName("recording")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_new_map)->ArgName("recording")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_clear_elevation)->ArgName("recording")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Takes no argument because this operation has no progress sink to choose.
BENCHMARK(BM_apply_element_to_every_cell)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
