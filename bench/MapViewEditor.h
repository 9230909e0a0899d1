#pragma once

#include "tests/support/Fixtures.h"
#include "ui/main/MainWindow.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quarnel::bench {

// The view every map-view benchmark draws: the size of a full-HD screen.
inline constexpr QSize kMapView(1920, 1080);

// The editor with a map whose neighbouring cells name different tiles, every one of the 239 in
// use (and, when asked, heights that vary from cell to cell), and the map view open over a view of
// kMapView.
class MapViewEditor {
public:
    enum class Heights { Zero, Varied };

    explicit MapViewEditor(bool open = true, TilePictureSet tiles = test::bundled_tiles(),
                           Heights heights = Heights::Zero)
    {
        window = std::make_unique<MainWindow>(std::move(tiles));
        window->start();
        EditorState& s = window->state();
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                s.apply_element_to_cell(x, y, 1 + (x + 2 * y) % 4, 1 + (x * 5 + y * 11) % 68);
                if (heights == Heights::Varied) {
                    s.elevation.first(x, y) = static_cast<std::uint8_t>((x * 37 + y * 91) % 256);
                    s.elevation.second(x, y) = static_cast<std::uint8_t>((x * 53 + y * 17) % 256);
                }
            }
        if (open)
            open_view();
    }
    void open_view()
    {
        window->findChild<QAction*>(QStringLiteral("mapview"))->trigger();
        view = window->map_view();
        view->resize(kMapView);
        QCoreApplication::processEvents();
        const QSize inside = canvas().viewport()->size();
        view->resize(view->size() + kMapView - inside);
        QCoreApplication::processEvents();
        if (canvas().viewport()->size() != kMapView)
            std::abort();
    }
    MapCanvas& canvas() { return view->canvas(); }
    QWidget& surface() { return *canvas().viewport(); }

    // The zoom of that ladder step, cell (x, y) in the middle, the view (which shows scroll bars
    // once the map does not fit) kMapView.
    void look_at(int level, int x, int y)
    {
        canvas().fit();
        canvas().zoom_by(level - canvas().geometry_of_map().level(), QPointF(0, 0));
        view->resize(view->size() + kMapView - surface().size());
        QCoreApplication::processEvents();
        if (surface().size() != kMapView)
            std::abort();
        canvas().centre_on(x, y);
        surface().repaint();
    }
    void act(const char* name) { view->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, surface().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&surface(), &event);
    }

    std::unique_ptr<MainWindow> window;
    MapView* view = nullptr;
};

}  // namespace quarnel::bench
