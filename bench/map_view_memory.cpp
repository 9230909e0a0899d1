// What the map view adds to the editor's memory, in a process of its own that bench_startup starts
// on its X server: the editor started and resting, with a map in which every one of the 239 tiles
// shows; then the map view opened on the whole map (overview colours); then, at each zoom given,
// the view moved over cells until every tile has been drawn. It prints one line a reading, its
// name and the process's resident bytes, and last the bytes of the tiles decoded (the shared
// cache's, beyond the thumbnails it held at rest).

#include "bench/FirstFrameWatch.h"
#include "files/SettingsFile.h"
#include "tests/support/Fixtures.h"
#include "ui/main/MainWindow.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/PictureCache.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace quarnel;

namespace {

// The 68 elements across and their four directions down, over and over: a view of 68 x 4 cells
// shows every element in every direction, so every tile.
void lay_every_tile(EditorState& state)
{
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x)
            state.apply_element_to_cell(x, y, 1 + (y - 1) % 4, 1 + (x - 1) % 68);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void print_reading(const char* name)
{
    settle();
    std::printf("%s %lld\n", name, static_cast<long long>(bench::resident_bytes(::getpid())));
}

int level_of(int pixels)
{
    for (std::size_t i = 0; i < MapViewport::levels.size(); ++i)
        if (MapViewport::levels[i] == MapViewport::Scale{pixels, 1})
            return static_cast<int>(i);
    return -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The view's place is kept in a folder of this run's own.
    const QTemporaryDir settings;
    SettingsFile::use_for_program(settings.filePath(QStringLiteral("quarnel.conf")));
    MainWindow window(test::bundled_tiles());
    window.start();
    lay_every_tile(window.state());
    print_reading("rest");
    const qint64 thumbnails = window.picture_cache().bytes_held();

    window.findChild<QAction*>(QStringLiteral("mapview"))->trigger();
    MapCanvas& canvas = window.map_view()->canvas();
    canvas.fit();
    canvas.viewport()->repaint();
    print_reading("view");

    for (int i = 1; i < argc; ++i) {
        const int pixels = QByteArray(argv[i]).toInt();
        const int level = level_of(pixels);
        if (level < 0 || pixels < MapCanvas::tiles_from) {
            std::fprintf(stderr, "quarnel_map_view_memory: no zoom of %s pixels a cell shows tiles\n", argv[i]);
            return 2;
        }
        canvas.fit();
        canvas.zoom_by(level - canvas.geometry_of_map().level(), QPointF(0, 0));
        // Views side by side along the first rows, until 68 cells across and 4 down have shown.
        const QSize cells_seen = canvas.viewport()->size() / pixels;
        for (int x = 1; x < 1 + 68 + cells_seen.width(); x += std::max(1, cells_seen.width() - 1)) {
            canvas.centre_on(x + cells_seen.width() / 2, 1 + cells_seen.height() / 2);
            canvas.viewport()->repaint();
        }
        print_reading(QByteArray::number(pixels).constData());
    }
    std::printf("tiles %lld\n", static_cast<long long>(window.picture_cache().bytes_held() - thumbnails));
    return 0;
}
