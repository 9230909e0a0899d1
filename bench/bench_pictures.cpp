// Heights read from the widest and the tallest pictures the limits allow, 33,554,432 x 1 and
// 1 x 33,554,432 pixels, each beside the plain decode of the same file in the same run: Qt's BMP
// reader decoding the picture whole into one image, and libpng's rows read one after another into
// a band (the program's own PNG reader with nothing done with the rows). What the heights add:
// the bands, the luma and the sums of the cells. Beside them, the peak memory of
// "quarnel import-heights" and "quarnel import-map" run as a child on each BMP, from wait4's
// resource usage of that child.
// And terrain from a picture of 8,192 x 4,096 pixels (the most the limits allow) in the editor: the
// picture read as the cells' colours, each matched to the default legend, the map changed as one
// step through the document and the map view painted again, beside the floor of the same picture
// read and averaged over the cells as the heights are, and one repaint of the same view.

#include "bench/BaselineComparison.h"
#include "files/SettingsFile.h"
#include "render/HeightsFromPicture.h"
#include "render/PngRowReader.h"
#include "render/TerrainFromPicture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pictures.h"
#include "ui/main/MainWindow.h"
#include "ui/mapview/MapCanvas.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace quarnel;

extern char** environ;

namespace {

constexpr int kLimit = 33554432;
constexpr double kRatioTarget = 2.0;
constexpr double kPeakTargetMb = 128.0;
constexpr double kTerrainRatioTarget = 1.5;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Four quarters of grey along the long side.
int quarter(int at) { return static_cast<int>(80 * (4 * qint64{at} / kLimit)); }

QString picture(bool wide, bool bmp)
{
    const QString path = scratch().filePath(QStringLiteral("%1.%2").arg(wide ? "wide" : "tall", bmp ? "bmp" : "png"));
    if (QFile::exists(path))
        return path;
    const int width = wide ? kLimit : 1;
    const int height = wide ? 1 : kLimit;
    if (bmp) {
        if (!test::write_grey_bmp(path, width, height, false, [&](int x, int y) { return quarter(wide ? x : y); }))
            std::abort();
        return path;
    }
    QByteArray rows(qsizetype{width + 1} * height, '\0');
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (wide ? i > 0 : i % 2 == 1)
            rows[i] = static_cast<char>(quarter(static_cast<int>(wide ? i - 1 : i / 2)));
    QFile file(path);
    const QByteArray bytes = test::png_of_rows({width, height}, rows);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

class Silent final : public MessageReporter {
public:
    void show_error(const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
};

void heights_of(const QString& path)
{
    ElevationMap heights;
    NullProgressSink progress;
    Silent messages;
    if (!heights_from_picture(path, heights, progress, messages))
        std::abort();
    benchmark::DoNotOptimize(heights.bytes().data());
}

void qt_decode(const QString& path)
{
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image))
        std::abort();
    benchmark::DoNotOptimize(image.constBits());
}

void png_rows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    PngRowReader png(file);
    if (!png.start())
        std::abort();
    const int band = static_cast<int>(std::max<qint64>(1, (qint64{16} << 20) / png.row_bytes()));
    std::vector<unsigned char> rows(static_cast<std::size_t>(png.row_bytes() * band));
    for (int top = 0; top < png.height(); top += band)
        if (!png.read_rows(rows.data(), std::min(band, png.height() - top)))
            std::abort();
    if (!png.finish())
        std::abort();
    benchmark::DoNotOptimize(rows.data());
}

std::map<std::string, double> ratios;
std::map<std::string, double> peaks;
double terrain_ratio = -1;

// First, while this process is small: a child's peak as wait4 tells it counts this process's size
// at the spawn too.
void BM_ImportPeakMemory(benchmark::State& state, const char* name, const char* command, bool wide)
{
    const QByteArray program = QByteArrayLiteral(QUARNEL_EXECUTABLE);
    const QByteArray in = QFile::encodeName(picture(wide, true));
    const QByteArray out = QFile::encodeName(
        scratch().filePath(QStringLiteral("imported.") + (std::strcmp(command, "import-map") == 0 ? "tm" : "hm")));
    for (auto _ : state) {
        std::vector<char*> argv{const_cast<char*>(program.constData()), const_cast<char*>(command),
                                const_cast<char*>(in.constData()), const_cast<char*>(out.constData()), nullptr};
        const auto start = bench::Clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, program.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start quarnel");
            return;
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        state.SetIterationTime(bench::seconds_since(start));
        peaks[name] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
        state.counters["peak_rss_mb"] = peaks[name];
    }
}
BENCHMARK_CAPTURE(BM_ImportPeakMemory, wide_bmp, "import-heights, BMP, 33,554,432 x 1", "import-heights", true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ImportPeakMemory, tall_bmp, "import-heights, BMP, 1 x 33,554,432", "import-heights", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ImportPeakMemory, terrain_wide_bmp, "import-map, BMP, 33,554,432 x 1", "import-map", true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ImportPeakMemory, terrain_tall_bmp, "import-map, BMP, 1 x 33,554,432", "import-map", false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_Heights(benchmark::State& state, const char* name, bool wide, bool bmp)
{
    const QString path = picture(wide, bmp);
    bench::compare(
        state, [&] { bmp ? qt_decode(path) : png_rows(path); }, [&] { heights_of(path); });
    ratios[name] = state.counters["ratio"].value;
}
BENCHMARK_CAPTURE(BM_Heights, wide_bmp, "BMP, 33,554,432 x 1", true, true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Heights, tall_bmp, "BMP, 1 x 33,554,432", false, true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Heights, wide_png, "PNG, 33,554,432 x 1", true, false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Heights, tall_png, "PNG, 1 x 33,554,432", false, false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A map painted in an image editor at the largest size read: the overview's colours in patches
// of irregular sizes, each patch's pixels a little off its colour, as a brush or a scan leaves
// them. Written once as an RGB PNG.
QString painted_map()
{
    const QString path = scratch().filePath(QStringLiteral("painted.png"));
    if (QFile::exists(path))
        return path;
    const TerrainLegend legend = default_legend(ElementCatalogue());
    QImage picture(8192, 4096, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int patch
                = (x / 97 * 7 + y / 61 * 13 + (x / 23) * (y / 29) % 5) % static_cast<int>(legend.rows.size());
            const QRgb c = legend.rows[static_cast<std::size_t>(patch)].colour;
            const int noise = (x * 31 + y * 17) % 9 - 4;
            line[x] = qRgb(std::clamp(qRed(c) + noise, 0, 255), std::clamp(qGreen(c) - noise, 0, 255),
                           std::clamp(qBlue(c) + noise / 2, 0, 255));
        }
    }
    if (!picture.save(path, "PNG"))
        std::abort();
    return path;
}

// Terrain from the painted map in the editor with its map view open, beside the heights' read of
// the same picture and the same repaint. The map goes back to sea between the runs, untimed, so
// that every run changes the cells.
void BM_TerrainFromPicture(benchmark::State& state)
{
    const QString path = painted_map();
    MainWindow window(test::bundled_tiles());
    window.start();
    window.new_map();
    window.show_map_view();
    MapView& view = *window.map_view();
    view.resize(1280, 720);
    QCoreApplication::processEvents();
    view.canvas().fit();
    QWidget& surface = *view.canvas().viewport();
    surface.repaint();
    MapDocument& document = window.document();
    const TerrainLegend legend = default_legend(document.state().catalogue);
    Silent messages;
    NullProgressSink progress;
    bench::compare_timed(
        state,
        [&] {
            const auto start = bench::Clock::now();
            heights_of(path);
            surface.repaint();
            return bench::seconds_since(start);
        },
        [&] {
            document.unrecorded_state().apply_element_to_rectangle(1, 1, 640, 320, 3, 68);
            const auto start = bench::Clock::now();
            QImage cells;
            if (!cell_colours_from_picture(path, cells, progress, messages))
                std::abort();
            const TerrainMap terrain = terrain_of_rows(nearest_rows(cells, legend), legend, document.state().catalogue);
            if (document.replace_terrain(QStringLiteral("Terrain from picture"), terrain).isEmpty())
                std::abort();
            surface.repaint();
            return bench::seconds_since(start);
        });
    terrain_ratio = state.counters["ratio"].value;
}
BENCHMARK(BM_TerrainFromPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!scratch().isValid())
        return 1;
    // The map view's place is kept in a folder of this run's own.
    SettingsFile::use_for_program(scratch().filePath(QStringLiteral("quarnel.conf")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    for (const auto& [name, ratio] : ratios)
        std::printf("%s: heights / plain decode of the same file: %5.2fx (target <= %.1fx) %s\n", name.c_str(), ratio,
                    kRatioTarget, ratio <= kRatioTarget ? "met" : "MISSED");
    if (terrain_ratio >= 0)
        std::printf("Terrain from 8,192 x 4,096 / heights from it, each with a repaint: %5.2fx (target <= %.1fx) %s\n",
                    terrain_ratio, kTerrainRatioTarget, terrain_ratio <= kTerrainRatioTarget ? "met" : "MISSED");
    for (const auto& [name, peak] : peaks)
        std::printf("%s: peak memory of the child: %6.1f MB (bound %.0f MB) %s\n", name.c_str(), peak, kPeakTargetMb,
                    peak < kPeakTargetMb ? "met" : "MISSED");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
