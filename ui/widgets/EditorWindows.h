#pragma once

#include "model/EditorState.h"
#include "model/TilePictureSet.h"

#include <QString>

namespace quarnel {

// A window that takes an element and a direction from the element browser: its direction
// options and its EID box. Nothing runs on the receiving side.
class ElementTarget {
public:
    virtual ~ElementTarget() = default;
    virtual void select_direction(Direction direction) = 0;
    virtual void set_element_text(const QString& text) = 0;
};

// What the zoom windows reach through the main window, which owns the state and the overview.
class EditorWindows {
public:
    virtual ~EditorWindows() = default;
    virtual EditorState& state() = 0;
    virtual const TilePictureSet& pictures() const = 0;
    // Paints on the main window's overview canvas, corners and edges included (map units).
    virtual void fill_box(float x1, float y1, float x2, float y2, Colour colour) = 0;
    // The rectangle panel of the main window.
    virtual ElementTarget& rectangle_panel() = 0;
    // The zoomed map editor Form2, created hidden (its load step running) when it does not exist.
    virtual ElementTarget& zoom_editor_for_choice() = 0;
    // Shows the element zoom Form4, creating it when it does not exist.
    virtual void show_element_zoom() = 0;
};

}  // namespace quarnel
