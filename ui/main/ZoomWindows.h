#pragma once

#include "ui/widgets/EditorSession.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace quarnel {

// The two zoom windows as the main window opens them: each made once and kept while it is open,
// the pair placed side by side beside the main window, and the element zoom's choice handed on to
// the rectangle panel, then to the zoomed editor, which is made hidden for it when it does not
// exist.
class ZoomWindows {
public:
    // Where the element zoom's choice goes first, and what a zoomed editor or any window just
    // made is shown to.
    struct Routes {
        std::function<void(Direction)> panel_direction;
        std::function<void(ElementId)> panel_element;
        std::function<void(ZoomEditor&)> editor_made;
        std::function<void(QWidget&)> window_made;
    };

    ZoomWindows(EditorSession& session, QWidget& main, Routes routes);
    ZoomWindows(const ZoomWindows&) = delete;
    ZoomWindows& operator=(const ZoomWindows&) = delete;

    // Form2, made hidden (its load step running) when it does not exist.
    ZoomEditor& editor_for_choice();
    // Form2 shown, once the main window's gate let it; placed beside the element zoom when it is
    // shown for the first time.
    void show_editor();
    // Form4 shown, made when it does not exist: a new one beside a Form2 on screen.
    void show_element_zoom();

    ZoomEditor* editor() const { return editor_; }
    ElementZoom* element_zoom() const { return element_zoom_; }
    void close();

private:
    // The element zoom, made when it does not exist; true when it was made now.
    bool make_element_zoom();
    // The zoomed editor's load step: the element zoom, the pair placed when both are new.
    void show_element_zoom_for_editor();
    void place_editor();
    void place_element_zoom();

    EditorSession& session_;
    QWidget& main_;
    Routes routes_;
    QPointer<ZoomEditor> editor_;
    QPointer<ElementZoom> element_zoom_;
};

}  // namespace quarnel
