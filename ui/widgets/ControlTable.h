#pragma once

#include "ui/widgets/ControlLookup.h"
#include "ui/widgets/Twips.h"

#include <QString>

#include <span>

class QWidget;

namespace quarnel {

// A named face and its size; a FontSpec without a family leaves the control the window's font.
struct FontSpec {
    const char* family = nullptr;
    double points = 0.0;
    bool bold = false;
    bool italic = false;
};

// One control of a fixed window layout: what it is, its caption or initial text, and where it
// stands in twips within its parent (the window, or the frame named by parent).
struct ControlSpec {
    enum class Kind { Label, TextBox, HScrollBar, VScrollBar, Option, Button, Frame, Picture, StretchedPicture };
    enum Flag : unsigned {
        Disabled = 1u << 0,  // text boxes that only code writes
        RightAligned = 1u << 1,
        Centred = 1u << 2,
        WordWrap = 1u << 3,   // labels of several lines
        LargeFont = 1u << 4,  // half as large again as the window's font, bold
        Checked = 1u << 5,    // the option selected at start
        Bordered = 1u << 6,   // picture boxes: a one-pixel line around the box
        Middle = 1u << 7,     // labels: centred from top to bottom, not at the top
        Stacked = 1u << 8,    // a one-letter-wide label: each word on a line of its own
    };

    // Every member has a default, so that a row written with designated initialisers names only
    // what matters for its control.
    QString name = {};
    Kind kind = Kind::Label;
    QString text = {};
    TwipsRect rect = {};
    QString parent = {};  // empty: the window itself
    unsigned flags = 0;
    // Scroll bars: range and start value (arrow step 1, page step 10). Picture boxes: value is
    // the box's index in its control array, handed on with its clicks.
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    FontSpec font = {};
    // What a screen reader calls a control that has no caption of its own (a box, a bar, a
    // picture): the caption that stands beside it. Captioned controls are called by their caption.
    QString accessible_name = {};
};

// A named font, falling back to a face of the same kind where this system lacks it. The
// fallback faces (Arial's metrics) run wider than the Windows bitmap faces the layouts were
// drawn for, so a fallback is set at 15/16 of the size: 7.5 points for 8, where every caption
// keeps to its box.
void apply_font(QWidget& widget, const FontSpec& font);

// The font of the windows' controls, "MS Sans Serif" 8 points, which their sizes were made for.
void apply_window_font(QWidget& window);

// The colours the windows were drawn in, kept whatever the desktop's are (a dark one too): black
// text on grey in every state, the disabled boxes' numbers as black as the rest, white boxes to
// type in. Set before the window's controls are made. The windows added to the program's own (the
// map view, the picture dialogs) and the message boxes follow the desktop instead.
void apply_window_colours(QWidget& window);

// Creates the controls of a layout table in the window, in table order (a frame before the
// controls it holds), and returns them by name. Labels show plain text; buttons are never
// pressed by Enter unless they have the focus; scroll bars report changes only on arrow, page
// and keyboard steps and on the release of a dragged thumb, never while it is dragged. A row's
// accessible_name is the control's; without one a box in a frame would be called by the
// frame's caption, as Qt names a control from its group.
ControlLookup build_controls(QWidget& window, std::span<const ControlSpec> table);

}  // namespace quarnel
