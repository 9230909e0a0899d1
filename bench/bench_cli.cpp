// The picture export's costs, each beside its floor in the same run, the two taking turns:
//   - at 1 pixel a cell, "quarnel export" run in this process beside the least work that writes a
//     PNG of the same pixels: the map file's 204,800 bytes read with one QFile read, each byte
//     mapped through a 256-entry table to its overview colour's bytes along the rows of the PNG,
//     deflated by zlib in one call at the export's setting and written as one chunk, without
//     libpng's work a row. What export does beyond it:
//     parsing the command line, the map reader's checks and its cells, the renderer, its own PNG
//     writer, and the safe save (a temporary file renamed over the old one);
//   - at 64 pixels a cell (40,960 x 20,480), "quarnel export --scale 64" beside zlib deflating
//     the picture's raw rows (the bytes its PNG holds before compression) at the same level on
//     as many threads as the export uses, each thread one stream over the slices it takes: the
//     time all the cores need for the compression, which is nearly all of the export's work;
//   - the peak memory of that export, the program run as a child of a small starter, from wait4's
//     resource usage of that child alone;
//   - the renderer alone at 1 pixel a cell and for one band of tiles at 64, each beside its own
//     floor.

#include "bench/BaselineComparison.h"
#include "bench/TargetReporter.h"
#include "cli/CommandLine.h"
#include "files/MapFile.h"
#include "model/ElementCatalogue.h"
#include "render/MapRenderer.h"
#include "render/TileSetSource.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace quarnel;
using quarnel::bench::print_counter_ratio;
using quarnel::bench::print_target;
using quarnel::bench::TargetReporter;

extern char** environ;

namespace {

constexpr double kScale1Target = 3.0;
constexpr double kScale64Target = 1.5;
constexpr double kPeakTargetMb = 256.0;
// The export's setting, which its floors share.
constexpr int kLevel = 3;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A map of every element in every direction at random, so that every tile is drawn.
QString varied_map()
{
    const QString path = scratch().filePath(QStringLiteral("varied.tm"));
    if (!QFile::exists(path)) {
        std::vector<char> codes;
        for (const ElementCatalogue::Row& row : ElementCatalogue::rows())
            for (std::uint8_t code : row.codes)
                codes.push_back(static_cast<char>(code));
        QRandomGenerator random(7);
        QByteArray bytes(map_file_size, Qt::Uninitialized);
        for (char& b : bytes)
            b = codes[random.bounded(static_cast<quint32>(codes.size()))];
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    return path;
}

// The floor's table: the colour the map reader gives each known code.
std::array<QRgb, 256> colour_table()
{
    const ElementCatalogue catalogue;
    std::array<QRgb, 256> table{};
    for (int code = 0; code < 256; ++code)
        if (const auto match = catalogue.lookup_code(static_cast<std::uint8_t>(code)))
            table[static_cast<std::size_t>(code)]
                = MapRenderer::rgb_of(catalogue.entry(match->direction, match->element).colour);
    return table;
}

// The table's colours as the bytes a PNG row holds: R, G, B.
using RgbBytes = std::array<std::array<unsigned char, 3>, 256>;
RgbBytes rgb_bytes(const std::array<QRgb, 256>& table)
{
    RgbBytes bytes{};
    for (std::size_t code = 0; code < table.size(); ++code)
        bytes[code] = {static_cast<unsigned char>(qRed(table[code])), static_cast<unsigned char>(qGreen(table[code])),
                       static_cast<unsigned char>(qBlue(table[code]))};
    return bytes;
}

void put_be32(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// One PNG chunk: length, type, data, CRC of type and data.
void write_chunk(std::FILE* file, const char* type, const unsigned char* data, std::size_t size)
{
    unsigned char head[8];
    put_be32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(0, head + 4, 4);
    if (size != 0)  // given no bytes at all, crc32_z starts a CRC afresh
        crc = crc32_z(crc, data, size);
    unsigned char tail[4];
    put_be32(tail, static_cast<std::uint32_t>(crc));
    if (std::fwrite(head, 1, sizeof head, file) != sizeof head || std::fwrite(data, 1, size, file) != size
        || std::fwrite(tail, 1, sizeof tail, file) != sizeof tail)
        std::abort();
}

// The least work for the export's picture: the rows as the PNG holds them (filter byte 0, then
// R, G, B a pixel) made straight from the codes through the table, deflated by zlib in one call at
// the export's level, and written as one IDAT chunk.
void floor_export(const QString& map, const QString& out, const RgbBytes& table)
{
    QFile in(map);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = in.read(map_file_size);
    constexpr std::size_t kRow = 1 + 3 * 640;
    static std::vector<unsigned char> raw(kRow * 320);
    static std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
    const auto* code = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    for (std::size_t y = 0; y < 320; ++y) {
        unsigned char* row = raw.data() + y * kRow;
        *row++ = 0;
        for (int x = 0; x < 640; ++x, row += 3)
            std::memcpy(row, table[*code++].data(), 3);
    }
    uLongf packed_size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), kLevel) != Z_OK)
        std::abort();
    std::FILE* file = std::fopen(QFile::encodeName(out).constData(), "wb");
    if (file == nullptr)
        std::abort();
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13] = {};
    put_be32(header, 640);
    put_be32(header + 4, 320);
    header[8] = 8;  // bits a sample
    header[9] = 2;  // RGB; deflate, filters of type 0 and no interlace as zeros
    if (std::fwrite(kSignature, 1, sizeof kSignature, file) != sizeof kSignature)
        std::abort();
    write_chunk(file, "IHDR", header, sizeof header);
    write_chunk(file, "IDAT", packed.data(), packed_size);
    write_chunk(file, "IEND", nullptr, 0);
    if (std::fclose(file) != 0)
        std::abort();
}

int export_here(const QStringList& arguments)
{
    QString out_text;
    QString err_text;
    QTextStream out(&out_text);
    QTextStream err(&err_text);
    const int status = cli::CommandLine::run_command(QStringList{"quarnel", "export"} + arguments, out, err);
    if (status != 0) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(err_text));
        std::abort();
    }
    return status;
}

class NoTiles final : public TileSource {
public:
    QImage tile(std::string_view) override { return {}; }
};

class PrintingReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// The varied map, read as the editor reads it.
EditorState varied_state()
{
    EditorState map;
    NullProgressSink progress;
    PrintingReporter messages;
    if (!read_map_file(varied_map(), map, progress, messages))
        std::abort();
    return map;
}

void BM_ExportScale1(benchmark::State& state)
{
    const QString map = varied_map();
    const QString by_export = scratch().filePath(QStringLiteral("export.png"));
    const QString by_floor = scratch().filePath(QStringLiteral("floor.png"));
    const RgbBytes table = rgb_bytes(colour_table());
    // Both sides have to write the same picture, or the floor is not one.
    export_here({map, "-o", by_export});
    floor_export(map, by_floor, table);
    const QImage a(by_export), b(by_floor);
    if (a.isNull() || a != b) {
        state.SkipWithError("export and its floor wrote different pictures");
        return;
    }
    bench::compare(
        state, [&] { floor_export(map, by_floor, table); },
        [&] {
            export_here({map, "-o", by_export});
        });
}
BENCHMARK(BM_ExportScale1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The renderer alone, beside the same scan-line loop without the file and the PNG: the map view
// draws through it, so that it has to stay at the floor.
void BM_RenderScale1(benchmark::State& state)
{
    const EditorState map = varied_state();
    QByteArray codes(map_file_size, Qt::Uninitialized);
    for (int i = 0; i < map_file_size; ++i)
        codes[i] = static_cast<char>(map.terrain.cells()[static_cast<std::size_t>(i)].code);
    const std::array<QRgb, 256> table = colour_table();
    QImage image(640, 320, QImage::Format_RGB32);
    NoTiles none;
    MapRenderer renderer(none);
    bench::compare(
        state,
        [&] {
            const auto* code = reinterpret_cast<const std::uint8_t*>(codes.constData());
            for (int y = 0; y < 320; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < 640; ++x)
                    line[x] = table[*code++];
            }
            benchmark::DoNotOptimize(image.constBits());
        },
        [&] {
            renderer.render(image, QPoint(0, 0), map.terrain, QRect(1, 1, 640, 320), 1);
            benchmark::DoNotOptimize(image.constBits());
        });
}
BENCHMARK(BM_RenderScale1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One band of the export at 64 pixels a cell (a row of 640 tiles, 40,960 x 64 pixels) beside
// copying the same pixels from a finished band: the tiles are scaled once, then copied row by row.
void BM_RenderTileBand64(benchmark::State& state)
{
    const EditorState map = varied_state();
    TileSetSource tiles{TilePictureSet(QUARNEL_TILESET_DIR)};
    MapRenderer renderer(tiles);
    QImage band(640 * 64, 64, QImage::Format_RGB32);
    renderer.render(band, QPoint(0, 0), map.terrain, QRect(1, 1, 640, 1), 64);  // tiles scaled here
    const QImage finished = band.copy();
    int row = 0;
    bench::compare(
        state,
        [&] {
            std::memcpy(band.bits(), finished.constBits(), static_cast<std::size_t>(band.sizeInBytes()));
            benchmark::DoNotOptimize(band.constBits());
        },
        [&] {
            renderer.render(band, QPoint(0, 0), map.terrain, QRect(1, 1 + row, 640, 1), 64);
            row = (row + 1) % 320;
            benchmark::DoNotOptimize(band.constBits());
        });
}
BENCHMARK(BM_RenderTileBand64)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor of the export at 64 pixels a cell: the picture's raw rows as its PNG holds them (a
// filter byte 0, then R, G, B a pixel), deflated at the export's level by as many threads as the
// export compresses on, each thread one zlib stream that takes the next slice of the rows not yet
// taken, so that a thread held up by the machine leaves its share to the others as the export's
// threads do. The rows are made a chunk at a time outside the timing, so that the floor holds a
// chunk and not the 2.5 GB of the picture; only the deflate is timed, its output thrown away.
class ParallelDeflateFloor {
public:
    static constexpr int kScale = 64;
    static constexpr int kChunkCellRows = 16;
    static constexpr int kWidth = TerrainMap::width * kScale;
    static constexpr std::size_t kRowBytes = 1 + 3 * std::size_t{kWidth};
    // Small enough that the threads end a chunk within a slice of each other.
    static constexpr std::size_t kSliceBytes = 256 * 1024;

    ParallelDeflateFloor(const EditorState& map, const QString& tiles_folder)
        : map_(map), tiles_{TilePictureSet(tiles_folder.toStdString())}, renderer_(tiles_),
          band_(kWidth, kScale, QImage::Format_RGB32), raw_(kRowBytes * kScale * kChunkCellRows),
          threads_(QThreadPool::globalInstance()->maxThreadCount()), sync_(threads_ + 1)
    {
        for (int t = 0; t < threads_; ++t)
            workers_.emplace_back([this] { deflate_slices(); });
    }
    ~ParallelDeflateFloor()
    {
        quit_ = true;
        sync_.arrive_and_wait();
        for (std::thread& w : workers_)
            w.join();
    }

    int threads() const { return threads_; }

    // The seconds the threads took to deflate the whole picture.
    double run()
    {
        double seconds = 0;
        for (int row = 1; row <= TerrainMap::height; row += kChunkCellRows) {
            make_chunk(row);
            last_ = row + kChunkCellRows > TerrainMap::height;
            next_slice_ = 0;
            const auto start = bench::Clock::now();
            sync_.arrive_and_wait();  // the threads start on the chunk
            sync_.arrive_and_wait();  // and are done with it
            seconds += bench::seconds_since(start);
        }
        return seconds;
    }

    // Whether the zlib stream of a PNG file's IDAT chunks inflates to exactly these rows, its
    // Adler-32 checked by zlib on the way.
    bool matches(const QByteArray& png)
    {
        QByteArray stream;
        for (qsizetype at = 8; at + 12 <= png.size();) {
            const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
            const qsizetype length = qsizetype{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
            if (std::memcmp(p + 4, "IDAT", 4) == 0)
                stream.append(png.constData() + at + 8, length);
            at += 12 + length;
        }
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef*>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        std::vector<unsigned char> out(raw_.size());
        int result = Z_OK;
        bool same = true;
        for (int row = 1; row <= TerrainMap::height && same; row += kChunkCellRows) {
            make_chunk(row);
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = inflate(&z, Z_SYNC_FLUSH);
            same = (result == Z_OK || result == Z_STREAM_END) && z.avail_out == 0 && out == raw_;
        }
        inflateEnd(&z);
        return same && result == Z_STREAM_END && z.avail_in == 0;
    }

private:
    void make_chunk(int first_row)
    {
        unsigned char* out = raw_.data();
        for (int row = first_row; row < first_row + kChunkCellRows; ++row) {
            renderer_.render(band_, QPoint(0, 0), map_.terrain, QRect(1, row, TerrainMap::width, 1), kScale);
            for (int y = 0; y < kScale; ++y) {
                const uchar* in = band_.constScanLine(y);
                *out++ = 0;
                for (int x = 0; x < kWidth; ++x, in += 4, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
            }
        }
    }

    // Deflates all of z's input, and for Z_FINISH ends the stream, into the sink.
    static void run(z_stream& z, std::vector<unsigned char>& sink, int flush)
    {
        for (;;) {
            z.next_out = sink.data();
            z.avail_out = static_cast<uInt>(sink.size());
            const int result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                std::abort();
            if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_in == 0)
                return;
        }
    }

    void deflate_slices()
    {
        std::vector<unsigned char> sink(4 << 20);
        z_stream z{};
        bool open = false;
        for (;;) {
            sync_.arrive_and_wait();
            if (quit_)
                break;
            if (!open && deflateInit(&z, kLevel) != Z_OK)
                std::abort();
            open = true;
            for (std::size_t begin = next_slice_.fetch_add(kSliceBytes); begin < raw_.size();
                 begin = next_slice_.fetch_add(kSliceBytes)) {
                z.next_in = raw_.data() + begin;
                z.avail_in = static_cast<uInt>(std::min(kSliceBytes, raw_.size() - begin));
                run(z, sink, Z_NO_FLUSH);
            }
            if (last_) {
                run(z, sink, Z_FINISH);
                deflateEnd(&z);
                open = false;
            }
            sync_.arrive_and_wait();
        }
        if (open)
            deflateEnd(&z);
    }

    const EditorState& map_;
    TileSetSource tiles_;
    MapRenderer renderer_;
    QImage band_;
    std::vector<unsigned char> raw_;
    const int threads_;
    std::barrier<> sync_;
    std::vector<std::thread> workers_;
    bool last_ = false;                        // written before the threads start on a chunk, read by them after
    std::atomic<std::size_t> next_slice_ = 0;  // of the chunk's bytes, the first not taken
    bool quit_ = false;
};

// "quarnel export --scale 64" in this process beside that floor.
void BM_ExportScale64(benchmark::State& state)
{
    const QString map = varied_map();
    const QString out = scratch().filePath(QStringLiteral("scale64.png"));
    const QString tiles = QStringLiteral(QUARNEL_TILESET_DIR);
    const EditorState cells = varied_state();
    ParallelDeflateFloor floor(cells, tiles);
    const auto export_64 = [&] { export_here({map, "-o", out, "--scale", "64", "--tiles", tiles}); };
    export_64();
    QFile written(out);
    if (!written.open(QIODevice::ReadOnly) || !floor.matches(written.readAll())) {
        state.SkipWithError("the export's picture does not hold the floor's rows");
        return;
    }
    bench::compare_timed(
        state, [&] { return floor.run(); },
        [&] {
            const auto start = bench::Clock::now();
            export_64();
            return bench::seconds_since(start);
        });
    state.counters["threads"] = floor.threads();
}
BENCHMARK(BM_ExportScale64)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// This process's resident memory now, in kB.
long resident_kb()
{
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    if (statm != nullptr)
        std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// bench_cli --peak-of PROGRAM ARGUMENTS...: runs the program as a child and prints its peak
// resident memory and this process's own, in kB. A child spawned by posix_spawn shares its
// parent's memory until its exec, and the kernel counts the parent's peak into the child's as it
// execs: spawned from here, before any benchmark has run, that is this small process's.
int report_peak_of(char** argv)
{
    const long starter = resident_kb();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return 2;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("%ld %ld\n", usage.ru_maxrss, starter);
    return 0;
}

void BM_ExportScale64PeakMemory(benchmark::State& state)
{
    const QString map = varied_map();
    const QString out = scratch().filePath(QStringLiteral("scale64.png"));
    for (auto _ : state) {
        QProcess run;
        const auto start = std::chrono::steady_clock::now();
        run.start(QCoreApplication::applicationFilePath(),
                  {"--peak-of", QStringLiteral(QUARNEL_EXECUTABLE), "export", map, "-o", out, "--scale", "64",
                   "--tiles", QStringLiteral(QUARNEL_TILESET_DIR)});
        const QList<QByteArray> kb
            = run.waitForFinished(-1) ? run.readAllStandardOutput().split(' ') : QList<QByteArray>{};
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 || kb.size() != 2) {
            state.SkipWithError("quarnel export --scale 64 failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["peak_rss_mb"] = kb[0].toDouble() / 1024.0;
        state.counters["starter_rss_mb"] = kb[1].trimmed().toDouble() / 1024.0;
        state.counters["picture_mb"] = static_cast<double>(QFile(out).size()) / 1e6;
    }
}
BENCHMARK(BM_ExportScale64PeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--peak-of") == 0)
        return report_peak_of(argv + 2);
    if (!scratch().isValid())
        return 1;
    return quarnel::bench::run_widget_benchmarks(argc, argv, [](const TargetReporter& reporter) {
        print_counter_ratio(reporter, "export --scale 1 / zlib from a table", "BM_ExportScale1/", kScale1Target);
        print_counter_ratio(reporter, "export --scale 64 / zlib on as many threads", "BM_ExportScale64/",
                            kScale64Target);
        print_counter_ratio(reporter, "renderer at 1 / scan-line loop from the codes", "BM_RenderScale1/",
                            kScale1Target);
        print_counter_ratio(reporter, "renderer, a band of tiles at 64 / a copy", "BM_RenderTileBand64/",
                            kScale1Target);
        print_target(reporter, "export --scale 64 peak memory of the child",
                     "BM_ExportScale64PeakMemory/iterations:1/manual_time", "peak_rss_mb", " MB", kPeakTargetMb);
    });
}
