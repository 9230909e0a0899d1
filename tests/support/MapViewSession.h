#pragma once

// The map view of a started editor, for the tests that drive it: the window after "New map" with
// the map view open at a zoom and cell of the test's choosing, mouse and wheel events at view
// positions that need not be whole, what the view paints, where two maps first differ, and the
// answer to its Replace dialog.

#include "tests/support/Fixtures.h"
#include "tests/support/Windows.h"
#include "ui/main/RectanglePanel.h"
#include "ui/mapview/MapCanvas.h"
#include "ui/mapview/MapView.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace quarnel::test {

// One mouse event at a view position that need not be whole, with the buttons and keys held.
inline void mouse(QWidget& surface, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(type, at, surface.mapToGlobal(at), button, held, keys);
    QApplication::sendEvent(&surface, &event);
}

inline void wheel(QWidget& surface, QPointF at, QPoint angle, Qt::KeyboardModifiers keys)
{
    QWheelEvent event(at, surface.mapToGlobal(at), QPoint(), angle, Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&surface, &event);
}

// Where two maps first differ, for a failure message; empty when they hold the same.
inline QString first_difference(const EditorState& got, const EditorState& want)
{
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const TerrainCell& g = got.terrain.cell(x, y);
            const TerrainCell& w = want.terrain.cell(x, y);
            if (g.code != w.code || g.picture != w.picture || g.colour_ref != w.colour_ref
                || got.elevation.first(x, y) != want.elevation.first(x, y)
                || got.elevation.second(x, y) != want.elevation.second(x, y))
                return QStringLiteral("cell (%1, %2): code %3, heights %4 %5, not code %6, heights %7 %8")
                    .arg(x)
                    .arg(y)
                    .arg(g.code)
                    .arg(got.elevation.first(x, y))
                    .arg(got.elevation.second(x, y))
                    .arg(w.code)
                    .arg(want.elevation.first(x, y))
                    .arg(want.elevation.second(x, y));
        }
    return content_snapshot(got) == content_snapshot(want) ? QString() : QStringLiteral("found_element");
}

// The main window after "New map" (sea everywhere: code 130), with the map view open over a view
// of even size, at 16 pixels a cell and cell (100, 50) in the middle.
class MapSession {
public:
    MapSession()
    {
        window = started_window();
        child<QAction>(*window, "newmap").trigger();
        child<QAction>(*window, "mapview").trigger();
        view = window->map_view();
        view->resize(1300, 820);
        QCoreApplication::processEvents();
        // An even view, so that its middle is a whole pixel.
        const QSize inside = surface().size();
        view->resize(1300 + inside.width() % 2, 820 + inside.height() % 2);
        QCoreApplication::processEvents();
        // Its keys are the window's own.
        view->activateWindow();
        if (!QTest::qWaitForWindowActive(view))
            qWarning("the map view did not become active");
        look_at(100, 50, 16);
    }

    MapCanvas& canvas() { return view->canvas(); }
    QWidget& surface() { return *view->canvas().viewport(); }
    EditorState& state() { return window->state(); }
    MapDocument& document() { return window->document(); }
    RectanglePanel& panel() { return window->panel(); }
    QString readout() { return child<QLabel>(*view, "readout").text(); }
    QString zoom_text() { return child<QLabel>(*view, "zoom").text(); }
    void act(const char* name) { child<QAction>(*view, name).trigger(); }

    // Zooms until a cell takes `pixels` pixels, then centres cell (x, y).
    void look_at(int x, int y, int pixels)
    {
        canvas().fit();
        for (int i = 0; i < 20 && zoom_text() != QStringLiteral("%1 pixels a cell").arg(pixels); ++i)
            canvas().zoom_by(1, QPointF(0, 0));
        QCOMPARE(zoom_text(), QStringLiteral("%1 pixels a cell").arg(pixels));
        centre_x = x;
        centre_y = y;
        scale = pixels;
        canvas().centre_on(x, y);
    }

    // The view position of a map point in cells (cell x spans x to x + 1), from the zoom and the
    // cell in the middle alone.
    QPointF at(double x, double y)
    {
        const QSize size = surface().size();
        return QPointF(size.width() / 2.0 + (x - (centre_x + 0.5)) * scale,
                       size.height() / 2.0 + (y - (centre_y + 0.5)) * scale);
    }
    QPointF middle_of(int x, int y) { return at(x + 0.5, y + 0.5); }

    void click(QPointF p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        mouse(surface(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, keys);
        mouse(surface(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
        mouse(surface(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, keys);
    }
    void hover(QPointF p) { mouse(surface(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // A drag of the left button from the middle of one cell to another's.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        mouse(surface(), QEvent::MouseButtonPress, middle_of(from.x(), from.y()), Qt::LeftButton, Qt::LeftButton, keys);
        mouse(surface(), QEvent::MouseMove, middle_of(to.x(), to.y()), Qt::NoButton, Qt::LeftButton, keys);
        mouse(surface(), QEvent::MouseButtonRelease, middle_of(to.x(), to.y()), Qt::LeftButton, Qt::NoButton, keys);
    }

    // The panel's element and direction, as the palette and the options choose them.
    void choose(ElementId element, Direction direction)
    {
        panel().set_element(element);
        const char* options[] = {"Option1", "Option2", "Option3", "Option4"};
        QRadioButton& option = child<QRadioButton>(panel(), options[direction - 1]);
        option.click();
    }

    // What the view draws, through a painter on an image, as a paint event does.
    QImage painted()
    {
        QImage image(surface().size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas().paint_view(painter, image.rect());
        return image.convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<MainWindow> window;
    MapView* view = nullptr;
    int centre_x = 0, centre_y = 0, scale = 1;
};

// Answers the Replace dialog: from element `from` (direction 0 for any), to `to` facing
// `to_direction`, in the selection or on the whole map; Cancel for `cancel`.
class ReplaceAnswer {
public:
    ReplaceAnswer(ElementId from, Direction from_direction, ElementId to, Direction to_direction, bool in_selection,
                  bool cancel = false)
        : watch_([=, this](QDialog& dialog) {
              seen_selection_enabled = child<QRadioButton>(dialog, "inSelection").isEnabled();
              child<QSpinBox>(dialog, "replaceFrom").setValue(from);
              child<QComboBox>(dialog, "replaceFromDirection").setCurrentIndex(from_direction);
              child<QSpinBox>(dialog, "replaceTo").setValue(to);
              child<QComboBox>(dialog, "replaceToDirection").setCurrentIndex(to_direction - 1);
              child<QRadioButton>(dialog, in_selection ? "inSelection" : "wholeMap").setChecked(true);
              if (cancel)
                  dialog.reject();
              else
                  child<QPushButton>(dialog, "replaceButton").click();
          })
    {}
    bool seen_selection_enabled = false;

private:
    ModalWatch<QDialog> watch_;
};

}  // namespace quarnel::test
