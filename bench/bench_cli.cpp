// The picture export's costs. At 1 pixel a cell, "quarnel export" run in this process beside the
// least work that writes the same PNG file (the floor, interleaved in the same run):
//   - the map file's 204,800 bytes read with one QFile read,
//   - each byte mapped through a 256-entry table to its overview colour and written along the scan
//     lines of a 640 x 320 image,
//   - that image encoded by the same PNG writer at the same settings into a plain QFile.
// What export does beyond it: parsing the command line, the map reader's checks and its cells, the
// renderer, and the safe save (a temporary file renamed over the old one).
// At 64 pixels a cell (40,960 x 20,480), the peak memory of the program run as a child, from
// wait4's resource usage of that child alone. Beside them, the renderer alone at 1 pixel a cell and
// for one band of tiles at 64, each beside its own floor.

#include "bench/BaselineComparison.h"
#include "cli/CommandLine.h"
#include "files/MapFile.h"
#include "model/ElementCatalogue.h"
#include "render/MapRenderer.h"
#include "render/PngBandWriter.h"
#include "render/TileSetSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace quarnel;

extern char** environ;

namespace {

constexpr double kScale1Target = 3.0;
constexpr double kPeakTargetMb = 256.0;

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

void floor_export(const QString& map, const QString& out, const std::array<QRgb, 256>& table)
{
    QFile in(map);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = in.read(map_file_size);
    QImage image(640, 320, QImage::Format_RGB32);
    const auto* code = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    for (int y = 0; y < 320; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 640; ++x)
            line[x] = table[*code++];
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    PngBandWriter png(file, 640, 320, PngBandWriter::Kind::Rgb);
    if (!png.write_rows(image, 320) || !png.finish())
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

std::optional<double> scale1_ratio;
std::optional<double> render_ratio;
std::optional<double> band_ratio;

class NoTiles final : public TileSource {
public:
    QImage tile(std::string_view) override { return {}; }
};

class PrintingReporter final : public MessageReporter {
public:
    void show_error(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};
std::optional<double> peak_mb;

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
    const std::array<QRgb, 256> table = colour_table();
    // Both sides have to write the same file, or the floor is not one.
    export_here({map, "-o", by_export});
    floor_export(map, by_floor, table);
    QFile a(by_export), b(by_floor);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
        state.SkipWithError("export and its floor wrote different files");
        return;
    }
    bench::compare(
        state, [&] { floor_export(map, by_floor, table); },
        [&] {
            export_here({map, "-o", by_export});
        });
    scale1_ratio = state.counters["ratio"].value;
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
    render_ratio = state.counters["ratio"].value;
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
    band_ratio = state.counters["ratio"].value;
}
BENCHMARK(BM_RenderTileBand64)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ExportScale64PeakMemory(benchmark::State& state)
{
    const QByteArray program = QByteArrayLiteral(QUARNEL_EXECUTABLE);
    const QByteArray map = QFile::encodeName(varied_map());
    const QByteArray out = QFile::encodeName(scratch().filePath(QStringLiteral("scale64.png")));
    const QByteArray tiles = QByteArrayLiteral(QUARNEL_TILESET_DIR);
    for (auto _ : state) {
        std::vector<char*> argv{const_cast<char*>(program.constData()),
                                const_cast<char*>("export"),
                                const_cast<char*>(map.constData()),
                                const_cast<char*>("-o"),
                                const_cast<char*>(out.constData()),
                                const_cast<char*>("--scale"),
                                const_cast<char*>("64"),
                                const_cast<char*>("--tiles"),
                                const_cast<char*>(tiles.constData()),
                                nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, program.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start quarnel");
            return;
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quarnel export --scale 64 failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
        state.counters["peak_rss_mb"] = *peak_mb;
        state.counters["picture_mb"] = static_cast<double>(QFile(QString::fromLocal8Bit(out)).size()) / 1e6;
    }
}
BENCHMARK(BM_ExportScale64PeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!scratch().isValid())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    if (scale1_ratio)
        std::printf(
            "export --scale 1 / floor (read, table, scan lines, same PNG writer): %5.2fx (target <= %.1fx) %s\n",
            *scale1_ratio, kScale1Target, *scale1_ratio <= kScale1Target ? "met" : "MISSED");
    if (render_ratio)
        std::printf("renderer at 1 pixel a cell / scan-line loop from the codes: %5.2fx (target <= %.1fx) %s\n",
                    *render_ratio, kScale1Target, *render_ratio <= kScale1Target ? "met" : "MISSED");
    if (band_ratio)
        std::printf("renderer, one band of tiles at 64 / copying the finished band: %5.2fx (target <= %.1fx) %s\n",
                    *band_ratio, kScale1Target, *band_ratio <= kScale1Target ? "met" : "MISSED");
    if (peak_mb)
        std::printf("export --scale 64 peak memory of the child: %6.1f MB (bound %.0f MB) %s\n", *peak_mb,
                    kPeakTargetMb, *peak_mb < kPeakTargetMb ? "met" : "MISSED");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
