// The map view, in the main window as it runs, each operation beside its floor in the same run:
//  - a repaint of a 1920 x 1080 view at every zoom, beside a widget of that size painting the
//    same cells, the rows of the window's pixels filled directly: from the tiles already decoded
//    and at their size (a copy of a tile's row a cell), or in the overview colours, and the same
//    background round the map;
//  - the same repaint with the grid, the heights and the unknown codes, beside the view's own
//    repaint without them;
//  - a zoom step and its repaint over tiles of 1,024 x 1,024, beside the same over the bundled
//    64-pixel tiles, and the first paint of each (which decodes the tiles);
//  - a brush stroke across the 640 cells of a row, beside the model's own rectangle operation on
//    that row, and a fill of the whole map, beside the rectangle operation on the whole map, each
//    with one repaint of the view;
//  - a paste of a 320 x 160 stamp turned once, beside the model's rectangle operation over the
//    same cells, and Replace over the whole map, beside one pass over its codes, each with one
//    repaint;
//  - a repaint with a selection of 100,000 cells and a stamp under the pointer, beside the same
//    repaint without them;
//  - the memory the decoded tiles take, in the shared cache and in the renderer, the heap the
//    view adds to the editor, and what the selection and a clip keep.
// Floor and operation alternate within every iteration. The lines at the end give the ratios.

#include "bench/BaselineComparison.h"
#include "bench/MapViewEditor.h"
#include "files/SettingsFile.h"
#include "render/MapRenderer.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Gifs.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/CachedTileSource.h"
#include "ui/widgets/PictureCache.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace quarnel;
using quarnel::bench::compare;
using quarnel::bench::compare_timed;

namespace {

constexpr QSize kView = bench::kMapView;
constexpr double kRepaintRatioBound = 1.5;
constexpr double kRepaintMsBound = 8.0;
constexpr double kEditRatioBound = 2.0;
// A whole-map fill keeps only the old values and one word, so that it stays near the model's own
// operation.
constexpr double kFillRatioBound = 1.3;

// "About the same" as the same steps over 64-pixel tiles.
constexpr double kBigTilesRatioBound = 1.2;

struct Result {
    std::string name;
    double ratio = 0;
    double operation_ms = 0;
    const char* beside = "";  // what the ratio is to
    double bound = 0;
    bool within_a_frame = false;  // bound to kRepaintMsBound as well
};
std::vector<Result> results;
std::vector<std::string> memory_lines;

// The benchmark's last run, which the library makes the longest, in the order they ran.
void keep(benchmark::State& state, const std::string& name, const char* beside, double bound, bool within_a_frame)
{
    const Result r{
        name,          state.counters["ratio"].value, state.counters["operation_us"].value / 1000.0, beside, bound,
        within_a_frame};
    for (Result& kept : results)
        if (kept.name == name) {
            kept = r;
            return;
        }
    results.push_back(r);
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

using Editor = bench::MapViewEditor;

// A widget of the view's size that paints what it is given, in its own repaint.
class FloorView final : public QWidget {
public:
    FloorView()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kView);
    }
    std::function<void(QPainter&)> draw;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        draw(painter);
    }
};

// Where a floor writes the map's part of the view, `map`: into the window's own pixels where the
// painter is a raster one over them, as the view writes, `at` then the map's first pixel there;
// else into `own`, which the floor then draws in one call.
QImage* pixels_of(QPainter& painter, const QRect& map, QImage& own, QPoint& at)
{
    at = QPoint(0, 0);
    const QPaintEngine* engine = painter.paintEngine();
    if (engine != nullptr && engine->type() == QPaintEngine::Raster && engine->paintDevice() != nullptr
        && engine->paintDevice()->devType() == QInternal::Image) {
        auto* device = static_cast<QImage*>(engine->paintDevice());
        const QTransform t = painter.deviceTransform();
        if (device->depth() == 32 && device->devicePixelRatio() == 1.0 && t.type() <= QTransform::TxTranslate
            && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())) {
            at = map.topLeft() + QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
            return device;
        }
    }
    return &own;
}

// The floor of a repaint in overview colours: the pixel rows of the map's part of the view filled
// directly from the cells as the map holds them, their colours through a table, each cell's span
// of a row once and the other rows of the cell copied from it; round it the view's background.
// Which pixels each visible cell covers is worked out beforehand: geometry, not work of the
// repaint.
std::function<void(QPainter&)> colour_floor_drawing(Editor& editor)
{
    const MapViewport& geometry = editor.canvas().geometry_of_map();
    const MapViewport::Scale scale = geometry.scale();
    const QRect cells = geometry.visible_cells();
    const QRect view(QPoint(0, 0), kView);
    const QRect map = geometry.map_rect() & view;
    // Pixels first to last (within the map's part of the view) show cell `cell` of the axis.
    struct Span {
        int first;
        int last;
        int cell;
    };
    auto columns = std::make_shared<std::vector<Span>>();
    auto rows = std::make_shared<std::vector<Span>>();
    const auto span_of = [&](int x, int y, bool across) {
        QRect pixels = geometry.cell_pixels(QRect(x, y, 1, 1));
        // Below a pixel a cell, only the cells the view's pixels show, a pixel each.
        if (scale.cells > 1)
            pixels = QRect(pixels.topLeft(), QSize(1, 1));
        pixels &= map;
        return across ? Span{pixels.left() - map.left(), pixels.right() - map.left(), x}
                      : Span{pixels.top() - map.top(), pixels.bottom() - map.top(), y};
    };
    for (int x = cells.left(); x <= cells.right(); ++x)
        if ((x - 1) % scale.cells == 0)
            if (const Span s = span_of(x, cells.top(), true); s.first <= s.last)
                columns->push_back(s);
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        if ((y - 1) % scale.cells == 0)
            if (const Span s = span_of(cells.left(), y, false); s.first <= s.last)
                rows->push_back(s);
    auto rgb = std::make_shared<std::array<QRgb, ElementCatalogue::colour_count>>();
    for (std::size_t i = 0; i < rgb->size(); ++i)
        (*rgb)[i] = MapRenderer::rgb_of(ElementCatalogue::colour_values()[i]);
    auto own = std::make_shared<QImage>(map.size(), QImage::Format_RGB32);
    const TerrainMap& terrain = editor.window->state().terrain;
    const QRegion outside = QRegion(view).subtracted(QRegion(map));
    const bool one_pixel = scale.cells > 1 || scale.pixels == 1;
    return [columns, rows, rgb, own, &terrain, outside, one_pixel, map](QPainter& painter) {
        for (const QRect& part : outside)
            painter.fillRect(part, QColor::fromRgb(MapCanvas::outside_colour));
        QPoint at;
        QImage* image = pixels_of(painter, map, *own, at);
        const auto row_bytes = static_cast<std::size_t>(map.width()) * sizeof(QRgb);
        for (const Span& row : *rows) {
            QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(at.y() + row.first)) + at.x();
            const TerrainCell* cell = terrain.row_from(1, row.cell);
            if (one_pixel)
                for (const Span& column : *columns)
                    line[column.first] = (*rgb)[cell[column.cell - 1].colour_ref.index()];
            else
                for (const Span& column : *columns)
                    std::fill(line + column.first, line + column.last + 1,
                              (*rgb)[cell[column.cell - 1].colour_ref.index()]);
            for (int py = row.first + 1; py <= row.last; ++py)
                std::memcpy(reinterpret_cast<QRgb*>(image->scanLine(at.y() + py)) + at.x(), line, row_bytes);
        }
        if (image == own.get())
            painter.drawImage(map.topLeft(), *own);
    };
}

// Pixel row `offset` (in bytes) of each of `count` tiles of N pixels a side copied side by side,
// a size known when compiled, so that each copy is a few vector moves and no call, as the view
// copies its cells.
using CopyCells = void (*)(QRgb* out, const uchar* const* tiles, std::size_t offset, std::size_t count);
template <int N> void copy_cells(QRgb* out, const uchar* const* tiles, std::size_t offset, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, out += N)
        std::memcpy(out, tiles[i] + offset, N * sizeof(QRgb));
}
// The same from tiles of N pixels a side into cells of twice that, each pixel drawn twice across.
template <int N> void doubled_cells(QRgb* out, const uchar* const* tiles, std::size_t offset, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, out += 2 * N) {
        const auto* in = reinterpret_cast<const QRgb*>(tiles[i] + offset);
        for (int k = 0; k < N; ++k) {
            out[2 * k] = in[k];
            out[2 * k + 1] = in[k];
        }
    }
}
CopyCells doubled_cells_for(int tile_size)
{
    return tile_size == 64 ? doubled_cells<64> : tile_size == 32 ? doubled_cells<32> : nullptr;
}
// Of the sizes the view draws tiles at: any other is copied at a length known only when run.
CopyCells copy_cells_for(int size)
{
    switch (size) {
    case 8:
        return copy_cells<8>;
    case 12:
        return copy_cells<12>;
    case 16:
        return copy_cells<16>;
    case 24:
        return copy_cells<24>;
    case 32:
        return copy_cells<32>;
    case 48:
        return copy_cells<48>;
    case 64:
        return copy_cells<64>;
    case 128:
        return copy_cells<128>;
    default:
        return nullptr;
    }
}

// The floor of a repaint in tiles: each tile decoded and scaled to the cell beforehand, then each
// pixel row of the map's part of the view filled directly, a copy of the tile's row for each cell
// the row crosses, the tiles of a row of cells looked up once; round it the view's background.
// Which pixels each visible cell covers, and from which of its tile's pixels, is worked out
// beforehand: geometry, not work of the repaint. In overview colours, colour_floor_drawing.
std::function<void(QPainter&)> floor_drawing(Editor& editor, PictureCache& cache)
{
    const MapViewport& geometry = editor.canvas().geometry_of_map();
    const MapViewport::Scale scale = geometry.scale();
    const QRect cells = geometry.visible_cells();
    const QRect view(QPoint(0, 0), kView);
    const QRect map = geometry.map_rect() & view;
    const bool tiles = scale.cells == 1 && scale.pixels >= MapCanvas::tiles_from;
    if (!tiles)
        return colour_floor_drawing(editor);
    const EditorState& state = editor.window->state();
    CachedTileSource source(editor.window->pictures(), cache);
    auto sized = std::make_shared<std::map<std::uint16_t, QImage>>();
    auto native = std::make_shared<std::map<std::uint16_t, QImage>>();  // as decoded, where repeated
    // How many pixel rows each row of every tile fills, where all of them repeat theirs: the rows
    // below the first of each are then the row above copied whole, as the view copies them.
    int repeat = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x) {
            const TerrainCell& c = state.terrain.cell(x, y);
            if (auto [at, made] = sized->try_emplace(c.picture.index()); made) {
                const QImage decoded = source.tile(c.picture.text());
                const QImage tile = decoded.isNull() ? MapRenderer::placeholder(scale.pixels) : decoded;
                // Its pixels repeated where the cell is a whole number of times the tile, as the
                // view shows them; else smoothed.
                const bool repeated
                    = tile.width() == tile.height() && scale.pixels > tile.width() && scale.pixels % tile.width() == 0;
                at->second = tile.scaled(scale.pixels, scale.pixels, Qt::IgnoreAspectRatio,
                                         repeated ? Qt::FastTransformation : Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
                if (repeated)
                    (*native)[c.picture.index()] = tile.convertToFormat(QImage::Format_RGB32);
                const int rows_a_row = repeated ? scale.pixels / tile.height() : 1;
                repeat = repeat == 0 || repeat == rows_a_row ? rows_a_row : 1;
            }
        }
    repeat = std::max(repeat, 1);
    // Pixels first to last of an axis (within the map's part of the view) show cell `cell`, from
    // pixel `from` of its tile.
    struct Span {
        int first;
        int last;
        int cell;
        int from;
    };
    auto columns = std::make_shared<std::vector<Span>>();
    auto rows = std::make_shared<std::vector<Span>>();
    for (int x = cells.left(); x <= cells.right(); ++x) {
        const QRect whole = geometry.cell_pixels(QRect(x, cells.top(), 1, 1));
        if (const QRect shown = whole & map; !shown.isEmpty())
            columns->push_back({shown.left() - map.left(), shown.right() - map.left(), x, shown.left() - whole.left()});
    }
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const QRect whole = geometry.cell_pixels(QRect(cells.left(), y, 1, 1));
        if (const QRect shown = whole & map; !shown.isEmpty())
            rows->push_back({shown.top() - map.top(), shown.bottom() - map.top(), y, shown.top() - whole.top()});
    }
    // The columns the view shows whole lie side by side between the two at its edges.
    const auto whole_column = [&](const Span& c) { return c.last - c.first + 1 == scale.pixels && c.from == 0; };
    std::size_t first_whole = 0;
    while (first_whole < columns->size() && !whole_column((*columns)[first_whole]))
        ++first_whole;
    std::size_t end_whole = first_whole;
    while (end_whole < columns->size() && whole_column((*columns)[end_whole]))
        ++end_whole;
    // Whole cells of tiles drawn twice their size read the tiles as decoded, a quarter of the bytes.
    const CopyCells doubled = repeat == 2 ? doubled_cells_for(scale.pixels / 2) : nullptr;
    const CopyCells copy = doubled != nullptr ? doubled : copy_cells_for(scale.pixels);
    const std::size_t whole_row_bytes
        = static_cast<std::size_t>(doubled != nullptr ? scale.pixels / 2 : scale.pixels) * sizeof(QRgb);
    if (copy == nullptr)
        end_whole = first_whole;  // each copied at its length
    const auto tile_row_bytes = static_cast<std::size_t>(scale.pixels) * sizeof(QRgb);
    auto own = std::make_shared<QImage>(map.size(), QImage::Format_RGB32);
    const QRegion outside = QRegion(view).subtracted(QRegion(map));
    return [columns, rows, sized, native, own, &state, outside, map, first_whole, end_whole, copy, doubled,
            tile_row_bytes, whole_row_bytes, repeat](QPainter& painter) {
        for (const QRect& part : outside)
            painter.fillRect(part, QColor::fromRgb(MapCanvas::outside_colour));
        QPoint at;
        QImage* image = pixels_of(painter, map, *own, at);
        std::vector<const uchar*> row_tiles(columns->size());
        std::vector<const uchar*> whole_tiles(columns->size());
        const auto copy_one = [&](QRgb* line, std::size_t i, int ty) {
            const Span& column = (*columns)[i];
            std::memcpy(line + column.first,
                        row_tiles[i] + static_cast<std::size_t>(ty) * tile_row_bytes + column.from * sizeof(QRgb),
                        static_cast<std::size_t>(column.last - column.first + 1) * sizeof(QRgb));
        };
        for (const Span& row : *rows) {
            const TerrainCell* cell = state.terrain.row_from(1, row.cell);
            for (std::size_t i = 0; i < columns->size(); ++i) {
                const std::uint16_t picture = cell[(*columns)[i].cell - 1].picture.index();
                row_tiles[i] = sized->find(picture)->second.constBits();
                whole_tiles[i] = doubled != nullptr ? native->find(picture)->second.constBits() : row_tiles[i];
            }
            for (int py = row.first; py <= row.last; ++py) {
                QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(at.y() + py)) + at.x();
                const int ty = row.from + py - row.first;
                if (py > row.first && ty % repeat != 0) {
                    std::memcpy(line, reinterpret_cast<const QRgb*>(image->constScanLine(at.y() + py - 1)) + at.x(),
                                static_cast<std::size_t>(map.width()) * sizeof(QRgb));
                    continue;
                }
                for (std::size_t i = 0; i < first_whole; ++i)
                    copy_one(line, i, ty);
                if (end_whole > first_whole)
                    copy(line + (*columns)[first_whole].first, whole_tiles.data() + first_whole,
                         static_cast<std::size_t>(doubled != nullptr ? ty / 2 : ty) * whole_row_bytes,
                         end_whole - first_whole);
                for (std::size_t i = end_whole; i < columns->size(); ++i)
                    copy_one(line, i, ty);
            }
        }
        if (image == own.get())
            painter.drawImage(map.topLeft(), *own);
    };
}

const char* level_name(int level)
{
    static std::vector<std::string> names;
    if (names.empty())
        for (const MapViewport::Scale s : MapViewport::levels)
            names.push_back(s.cells > 1 ? "1/" + std::to_string(s.cells) : std::to_string(s.pixels));
    return names[static_cast<std::size_t>(level)].c_str();
}

// A repaint of the view at the zoom of ladder step state.range(0), the middle of the map in the
// middle, beside the floor's repaint of the same plain cells.
void repaint_beside_floor(benchmark::State& state, const MapCanvas::Overlays& overlays)
{
    const int level = static_cast<int>(state.range(0));
    Editor editor;
    editor.canvas().set_overlays(overlays);
    editor.look_at(level, 320, 160);
    PictureCache cache;
    FloorView floor;
    floor.draw = floor_drawing(editor, cache);
    floor.show();
    QCoreApplication::processEvents();
    floor.repaint();
    compare(
        state, [&] { floor.repaint(); }, [&] { editor.surface().repaint(); });
}

void BM_repaint(benchmark::State& state)
{
    repaint_beside_floor(state, {});
    const char* level = level_name(static_cast<int>(state.range(0)));
    state.SetLabel(std::string(level) + " pixels a cell");
    keep(state, std::string("repaint at ") + level + " pixels a cell", "its floor", kRepaintRatioBound, true);
}

// The same repaint with the grid, the heights and the unknown codes drawn as well, beside the
// view's own repaint of the same cells without them: what the overlays add to a frame.
void BM_repaint_with_overlays(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    Editor editor;
    editor.look_at(level, 320, 160);
    MapCanvas& canvas = editor.canvas();
    const MapCanvas::Overlays all{.grid = true, .heights = true, .unknown_codes = true};
    compare(
        state,
        [&] {
            canvas.set_overlays({});
            editor.surface().repaint();
        },
        [&] {
            canvas.set_overlays(all);
            editor.surface().repaint();
        });
    const char* name = level_name(level);
    state.SetLabel(std::string(name) + " pixels a cell");
    keep(state, std::string("repaint with overlays at ") + name, "the same without", kRepaintRatioBound, true);
}

// The bundled tile set with every tile of 1,024 x 1,024, the largest a tile may be: each pixel of
// the bundled tile a block of 16 x 16, so that the view shows the same pixels with either set.
// Made once for the run, the files' times an hour back as a set long in place has them.
const TilePictureSet& big_tiles()
{
    static QTemporaryDir root;
    static const TilePictureSet set = [] {
        const std::filesystem::path bundled = test::bundled_tiles().root();
        for (const char* sub : {"gif32", "gif64"}) {
            const QDir from(QString::fromStdString((bundled / sub).string()));
            const QString to = root.filePath(QLatin1String(sub));
            QDir().mkpath(to);
            for (const QString& name : from.entryList(QDir::Files)) {
                const QString file = to + u'/' + name;
                if (std::string_view(sub) == "gif32")
                    QFile::copy(from.filePath(name), file);
                else if (!test::write_file(file, test::gif_bytes(QImage(from.filePath(name)).scaled(1024, 1024))))
                    std::abort();
                std::filesystem::last_write_time(file.toStdString(),
                                                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
            }
        }
        return TilePictureSet(root.path().toStdString());
    }();
    return set;
}

// One step of the zoom at a time, in or out between ladder steps range(0) - 1 and range(0), each
// with the repaint it makes, over 1,024-pixel tiles beside the same over the bundled 64-pixel ones:
// the pictures' size must not show in the time (each decoded once, when the view first shows it).
void BM_zoom_step_big_tiles(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    Editor small;
    Editor big(true, big_tiles());
    for (Editor* e : {&small, &big}) {
        e->look_at(level - 1, 320, 160);
        e->look_at(level, 320, 160);
    }
    const auto step = [](Editor& e, bool& in) {
        e.canvas().zoom_by(in ? 1 : -1, QPointF(kView.width() / 2.0, kView.height() / 2.0));
        e.surface().repaint();
        in = !in;
    };
    bool small_in = false;
    bool big_in = false;
    compare(
        state, [&] { step(small, small_in); }, [&] { step(big, big_in); });
    if (big.canvas().geometry_of_map().scale() != small.canvas().geometry_of_map().scale())
        std::abort();
    state.SetLabel(std::string(level_name(level - 1)) + " and " + level_name(level) + " pixels a cell");
    keep(state, std::string("zoom step, 1,024-pixel tiles, ") + level_name(level - 1) + "-" + level_name(level),
         "the same, 64-pixel tiles", kBigTilesRatioBound, true);
}

// The view's first paint at 16 pixels a cell, every tile decoded then, over 1,024-pixel tiles
// beside the same over 64-pixel ones: the one paint that does cost more, for it decodes.
void BM_first_paint_big_tiles(benchmark::State& state)
{
    const auto first_paint = [](const TilePictureSet& tiles) {
        return [&tiles] {
            Editor editor(false, tiles);
            editor.open_view();
            editor.canvas().fit();
            editor.canvas().zoom_by(10 - editor.canvas().geometry_of_map().level(), QPointF(0, 0));
            const auto start = bench::Clock::now();
            editor.surface().repaint();
            return bench::seconds_since(start);
        };
    };
    const TilePictureSet small = test::bundled_tiles();
    bench::compare_timed(state, first_paint(small), first_paint(big_tiles()));
    char line[256];
    std::snprintf(line, sizeof line,
                  "the view's first paint, all 239 tiles decoded: %7.1f ms over 1,024-pixel tiles, %5.1f ms over "
                  "64-pixel ones",
                  state.counters["operation_us"].value / 1000.0, state.counters["baseline_us"].value / 1000.0);
    memory_lines.emplace_back(line);
}

// The brush dragged along row 100 from the first cell to the last, ten cells a move, then one
// repaint; beside the row laid by the model's rectangle operation and one repaint. Each turn
// lays whichever of two elements the row does not hold, so that every cell changes every time;
// the tools are given it as the panel would give it, without the tool bar showing it anew.
void BM_brush_stroke_640_cells(benchmark::State& state)
{
    Editor editor;
    editor.look_at(5, 320, 160);  // 3 pixels a cell: the whole width of the map in the view
    const MapViewport& geometry = editor.canvas().geometry_of_map();
    EditorState& map = editor.window->state();
    const int row = 100;
    const auto middle = [&](int x) { return QPointF(geometry.cell_pixels(QRect(x, row, 1, 1)).center()); };
    const std::uint8_t forest = map.catalogue.entry(1, 39).code;
    const auto other = [&] { return map.terrain.cell(1, row).code == forest ? 45 : 39; };
    map.apply_element_to_rectangle(1, row, TerrainMap::width, row, 1, 39);
    compare(
        state,
        [&] {
            map.apply_element_to_rectangle(1, row, TerrainMap::width, row, 1, other());
            editor.surface().repaint();
        },
        [&] {
            editor.canvas().set_choice({.element = other(), .direction = 1});
            editor.mouse(QEvent::MouseButtonPress, middle(1), Qt::LeftButton, Qt::LeftButton);
            for (int x = 11; x <= TerrainMap::width; x += 10)
                editor.mouse(QEvent::MouseMove, middle(x), Qt::NoButton, Qt::LeftButton);
            editor.mouse(QEvent::MouseButtonRelease, middle(TerrainMap::width), Qt::LeftButton, Qt::NoButton);
            editor.surface().repaint();
        });
    // Every stroke was a step of the history.
    if (editor.window->history().stack().count()
        < static_cast<int>(std::min<benchmark::IterationCount>(state.iterations(), 100)))
        std::abort();
    keep(state, "brush stroke across 640 cells", "its floor", kEditRatioBound, false);
}

// The fill tool clicked on a map of one code, every cell taking the other of two elements; beside
// the model's rectangle operation laying it on the whole map and the overview's drawing area filled
// with the element's colour, as the fill leaves it. One repaint of the view each, at 1 pixel a
// cell.
void BM_fill_whole_map(benchmark::State& state)
{
    QImage overview(OverviewCanvas::area_width, OverviewCanvas::area_height, QImage::Format_RGB32);
    Editor editor;
    EditorState& map = editor.window->state();
    map.apply_element_to_rectangle(1, 1, TerrainMap::width, TerrainMap::height, 1, 39);
    editor.look_at(3, 320, 160);
    editor.window->findChild<QAction*>(QStringLiteral("fill"))->trigger();
    const QPointF centre(kView.width() / 2.0, kView.height() / 2.0);
    const std::uint8_t forest = map.catalogue.entry(1, 39).code;
    const auto other = [&] { return map.terrain.cell(320, 160).code == forest ? 45 : 39; };
    int fills = 0;
    compare(
        state,
        [&] {
            const int element = other();
            map.apply_element_to_rectangle(1, 1, TerrainMap::width, TerrainMap::height, 1, element);
            // In blocks of a fixed length, which the compiler widens (QImage::fill hands a large
            // image to a thread pool, whose wake-ups slowed what ran after it by half).
            const QRgb colour = MapRenderer::rgb_of(map.catalogue.entry(1, element).colour);
            for (int y = 0; y < overview.height(); ++y) {
                QRgb* out = reinterpret_cast<QRgb*>(overview.scanLine(y));
                QRgb* const end = out + overview.width();
                for (; end - out >= 16; out += 16)
                    for (int k = 0; k < 16; ++k)
                        out[k] = colour;
                std::fill(out, end, colour);
            }
            benchmark::ClobberMemory();
            editor.surface().repaint();
        },
        [&] {
            const std::uint8_t before = map.terrain.cell(320, 160).code;
            editor.canvas().set_choice({.element = other(), .direction = 1});
            editor.mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
            editor.mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
            editor.surface().repaint();
            // The fill reached both far corners.
            fills += map.terrain.cell(1, 1).code != before && map.terrain.cell(640, 320).code != before;
        });
    if (fills != static_cast<int>(state.iterations()))
        std::abort();
    keep(state, "fill of the whole map", "its floor", kFillRatioBound, false);
}

// A 320 x 160 stamp turned once (X) and laid with one click, its middle at the view's middle at 6
// pixels a cell, then one repaint; beside the model's rectangle operation on the same 51,200 cells
// and one repaint. Before each paste, not timed, the stamp is turned back and the cells under it
// take other codes and heights, so that the paste changes every one of them, codes and heights.
void BM_paste_turned_stamp(benchmark::State& state)
{
    Editor editor;
    EditorState& map = editor.window->state();
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x)
            map.set_cell_height(x, y, static_cast<std::uint8_t>(x + y));
    editor.look_at(7, 320, 160);
    MapDocument& document = editor.window->document();
    document.select(QRect(161, 81, 320, 160), CellSelection::Combine::Replace);
    // The copied bottom-left cell comes to the top left, facing on from where it faced.
    const CellClip corner = CellClip::copy(map, document.selection()).turned(1, map.catalogue);
    std::uint8_t turned_corner_code = 0;
    {
        TerrainCell cell;
        CellWord::store(corner.word(0), cell);
        turned_corner_code = cell.code;
    }
    editor.act("copy");
    editor.act("selectNone");
    editor.act("paste");
    const QPointF middle(kView.width() / 2.0, kView.height() / 2.0);
    editor.mouse(QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    // Turned, it stands 160 wide and 320 high round cell (320, 160): columns 241 to 400.
    const QRect under(241, 1, 160, 320);
    const auto other = [&] { return map.terrain.cell(241, 1).code == map.catalogue.entry(1, 39).code ? 45 : 39; };
    int pastes = 0;
    compare_timed(
        state,
        [&] {
            const auto start = bench::Clock::now();
            map.apply_element_to_rectangle(under.left(), under.top(), under.right(), under.bottom(), 1, other());
            editor.surface().repaint();
            return bench::seconds_since(start);
        },
        [&] {
            map.apply_element_to_rectangle(under.left(), under.top(), under.right(), under.bottom(), 1, 68);
            for (int y = under.top(); y <= under.bottom(); ++y)
                for (int x = under.left(); x <= under.right(); ++x)
                    map.set_cell_height(x, y, 0);
            const auto start = bench::Clock::now();
            editor.act("turnOn");
            editor.mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
            editor.mouse(QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
            editor.surface().repaint();
            const double seconds = bench::seconds_since(start);
            editor.act("turnBack");
            pastes += map.terrain.cell(241, 1).code == turned_corner_code
                      && map.elevation.first(241, 1) == map.elevation.first(161, 240);
            return seconds;
        });
    // Every paste laid the stamp turned.
    if (pastes != static_cast<int>(state.iterations()))
        std::abort();
    keep(state, "paste of a 320 x 160 stamp turned once", "its floor", kEditRatioBound, false);
}

// Replace over the whole map of every cell of element 39 (in any direction), which half the
// cells hold, then one repaint at 1 pixel a cell; beside one pass over the 204,800 codes counting
// those cells and one repaint. The map is laid again before each, not timed. Element 39 lies in
// blocks of 16 x 8 cells laid like a checkerboard (state.range(0) 16), or in stretches of three
// cells, every other one (3), whose runs are many and short.
void BM_replace_whole_map(benchmark::State& state)
{
    Editor editor;
    EditorState& map = editor.window->state();
    const int stretch = static_cast<int>(state.range(0));
    const auto lay = [&] {
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                map.apply_element_to_cell(x, y, 1 + (x + y) % 4,
                                          (x / stretch + y / (stretch == 3 ? 1 : 8)) % 2 == 0 ? 39 : 45);
    };
    lay();
    editor.look_at(3, 320, 160);
    std::array<bool, 256> forest{};
    for (Direction d = 1; d <= 4; ++d)
        forest[map.catalogue.entry(d, 39).code] = true;
    std::size_t counted = 0, replaced = 0;
    compare_timed(
        state,
        [&] {
            lay();
            const auto start = bench::Clock::now();
            std::size_t n = 0;
            for (const TerrainCell& cell : map.terrain.cells())
                n += forest[cell.code] ? 1 : 0;
            benchmark::DoNotOptimize(n);
            editor.surface().repaint();
            counted = n;
            return bench::seconds_since(start);
        },
        [&] {
            lay();
            const auto start = bench::Clock::now();
            replaced = editor.view->replace_cells(
                {.from = 39, .from_direction = 0, .to = 41, .to_direction = 2, .in_selection = false});
            editor.surface().repaint();
            return bench::seconds_since(start);
        });
    if (replaced == 0 || replaced != counted)
        std::abort();
    keep(state, stretch == 3 ? "replace on the whole map, stretches of 3" : "replace on the whole map, blocks",
         "its floor", kEditRatioBound, false);
}

// A repaint of the view at the zoom of ladder step state.range(0) with 100,000 cells selected and
// a stamp of 40 x 25 cells under the pointer in the view's middle; beside the same repaint with
// neither. The selection is a rectangle of 400 x 250 cells (state.range(1) 0), or 99,840 cells in
// blocks of 4 x 4 laid like a checkerboard over the whole width of the map (1), whose edges are
// many.
void BM_repaint_with_selection_and_stamp(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const bool blocks = state.range(1) != 0;
    Editor editor;
    editor.look_at(level, 320, 160);
    MapDocument& document = editor.window->document();
    document.select(QRect(300, 148, 40, 25), CellSelection::Combine::Replace);
    editor.act("copy");
    editor.act("paste");
    const std::size_t stamp_tool = editor.canvas().tool();
    const std::size_t brush = 0;
    const QPointF middle(kView.width() / 2.0, kView.height() / 2.0);
    editor.mouse(QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    // Blocks at every fourth column and row from (1, 5) to (640, 316), every other one taken.
    CellSelection in_blocks;
    for (int by = 0; by < 78; ++by)
        for (int bx = 0; bx < 160; ++bx)
            if ((bx + by) % 2 == 0)
                in_blocks.combine(QRect(1 + 4 * bx, 5 + 4 * by, 4, 4), CellSelection::Combine::Add);
    const CellSet block_cells = in_blocks.cells();
    const auto select = [&] {
        if (blocks)
            document.select(block_cells, CellSelection::Combine::Replace);
        else
            document.select(QRect(121, 36, 400, 250), CellSelection::Combine::Replace);
    };
    select();
    const std::size_t selected = document.selection().count();
    if (selected < 95000 || selected > 100000)
        std::abort();
    compare_timed(
        state,
        [&] {
            document.select_none();
            editor.canvas().set_tool(brush);
            editor.mouse(QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
            const auto start = bench::Clock::now();
            editor.surface().repaint();
            return bench::seconds_since(start);
        },
        [&] {
            select();
            editor.canvas().set_tool(stamp_tool);
            editor.mouse(QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
            const auto start = bench::Clock::now();
            editor.surface().repaint();
            return bench::seconds_since(start);
        });
    state.counters["selected"] = static_cast<double>(selected);
    keep(state,
         std::string("repaint, selection ") + (blocks ? "in blocks" : "a rectangle") + " and stamp, at "
             + level_name(level),
         "the same without", kRepaintRatioBound, true);
}

// What the tiles take: all 239 decoded once in the shared cache, and what the renderer keeps
// beside them at a few zooms after drawing a view in which every one shows; and the heap that
// opening the view and painting it adds to the editor.
void BM_memory(benchmark::State& state)
{
    for (auto _ : state) {
        PictureCache cache;
        const TilePictureSet pictures = test::bundled_tiles();
        CachedTileSource tiles(pictures, cache);
        for (const std::string_view name : ElementCatalogue::picture_names())
            if (tiles.tile(name).isNull())
                std::abort();
        const double cache_mb = static_cast<double>(cache.bytes_held()) / (1 << 20);
        state.counters["cache_MB"] = cache_mb;
        char line[1024];
        std::snprintf(line, sizeof line, "all 239 tiles decoded in the shared cache: %5.2f MB", cache_mb);
        memory_lines.emplace_back(line);

        EditorState map;
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                map.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4, 1 + (x * 5 + y * 11) % 68);
        for (const int size : {16, 32, 64, 128}) {
            MapRenderer renderer(tiles, MapCanvas::tiles_from);
            QImage view(kView, QImage::Format_RGB32);
            for (int y = 1; y <= TerrainMap::height; y += kView.height() / size)
                renderer.render(view, QPoint(0, 0), map.terrain, QRect(1, y, TerrainMap::width, TerrainMap::height),
                                size);
            const double mb = static_cast<double>(renderer.tile_bytes()) / (1 << 20);
            state.counters["renderer_" + std::to_string(size) + "_MB"] = mb;
            std::snprintf(line, sizeof line,
                          "tiles the renderer keeps besides at %3d pixels a cell: %5.2f MB (all together %5.2f MB)",
                          size, mb, cache_mb + mb);
            memory_lines.emplace_back(line);
        }

        // The view made, shown and painted whole at 1 and at 64 pixels a cell, then 20 brush clicks.
        Editor editor(false);
        const std::size_t before = heap_in_use();
        editor.open_view();
        editor.look_at(3, 320, 160);
        editor.look_at(14, 320, 160);
        const std::size_t painted = heap_in_use();
        for (int i = 0; i < 20; ++i) {
            const QPointF at(100.0 + 64 * i, 500.0);
            editor.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            editor.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        }
        const std::size_t clicked = heap_in_use();
        // What the selection and a clip keep: a bit a cell of the map, and each copied cell.
        MapDocument& document = editor.window->document();
        document.select(QRect(161, 81, 320, 160), CellSelection::Combine::Replace);
        const CellClip clip = CellClip::copy(editor.window->state(), document.selection());
        const std::size_t whole_state
            = TerrainMap::cell_count * sizeof(TerrainCell) + static_cast<std::size_t>(ElevationMap::byte_count);
        state.counters["selection_KB"] = static_cast<double>(document.selection().memory()) / 1024;
        state.counters["clip_320x160_KB"] = static_cast<double>(clip.memory()) / 1024;
        std::snprintf(line, sizeof line,
                      "the selection keeps %5.1f KB (a bit a cell of the map); a clip of 320 x 160 cells %6.1f KB "
                      "(%4.2f bytes a cell: its word, two height bytes and a bit); the map and heights are %d KB",
                      static_cast<double>(document.selection().memory()) / 1024,
                      static_cast<double>(clip.memory()) / 1024,
                      static_cast<double>(clip.memory()) / static_cast<double>(clip.count()),
                      static_cast<int>(whole_state / 1024));
        memory_lines.emplace_back(line);
        const auto kb
            = [](std::size_t a, std::size_t b) { return (static_cast<double>(b) - static_cast<double>(a)) / 1024; };
        state.counters["view_shown_painted_KB"] = kb(before, painted);
        state.counters["20_clicks_KB"] = kb(painted, clicked);
        const QSize window = editor.view->size();
        std::snprintf(
            line, sizeof line,
            "heap the view adds, made, shown and painted at 1 and 64 pixels a cell: %7.1f KB, of which its "
            "window's backing store %d KB; 20 brush clicks: %5.1f KB; a copy of the map would be %d KB",
            kb(before, painted), window.width() * window.height() * 4 / 1024, kb(painted, clicked),
            static_cast<int>((TerrainMap::cell_count * sizeof(TerrainCell) + ElevationMap::byte_count) / 1024));
        memory_lines.emplace_back(line);
    }
}

}  // namespace

BENCHMARK(BM_repaint)
    ->DenseRange(0, static_cast<int>(MapViewport::levels.size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_repaint_with_overlays)
    ->DenseRange(0, static_cast<int>(MapViewport::levels.size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_zoom_step_big_tiles)->DenseRange(9, 15)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_first_paint_big_tiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_brush_stroke_640_cells)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_whole_map)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paste_turned_stamp)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_replace_whole_map)->Arg(16)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_repaint_with_selection_and_stamp)
    ->ArgsProduct({{3, 5, 8, 10, 14}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The view's place is kept in a folder of this run's own.
    QTemporaryDir settings;
    SettingsFile::use_for_program(settings.filePath(QStringLiteral("quarnel.conf")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Result& r : results) {
        const bool met = r.ratio <= r.bound && (!r.within_a_frame || r.operation_ms <= kRepaintMsBound);
        std::printf("%-44s %5.2fx %s (bound %.1fx%s), %6.2f ms  %s\n", r.name.c_str(), r.ratio, r.beside, r.bound,
                    r.within_a_frame ? " and 8 ms" : "", r.operation_ms, met ? "met" : "MISSED");
    }
    for (const std::string& line : memory_lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
