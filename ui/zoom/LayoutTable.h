#pragma once

#include "ui/main/Twips.h"

#include <QString>
#include <QWidget>
#include <span>

namespace quarnel {

// One control of a fixed window layout: what it is, its caption or initial text, and where it
// stands in twips within its parent (the window, or the frame named by parent).
struct ControlSpec {
    enum class Kind { Label, TextBox, HScrollBar, VScrollBar, Option, Button, Frame, TileBox, StretchImage };
    enum Flag : unsigned {
        Disabled = 1u << 0, // text boxes that only code writes
        RightAligned = 1u << 1,
        Centred = 1u << 2,
        WordWrap = 1u << 3, // labels; a one-letter-wide label stacks its words
        LargeFont = 1u << 4,
        Checked = 1u << 5, // the option selected at start
    };

    QString name;
    Kind kind = Kind::Label;
    QString text;
    TwipsRect rect;
    QString parent; // empty: the window itself
    unsigned flags = 0;
    // Scroll bars: range, start value and large step; the small step is always 1.
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int large_step = 10;
};

// Table rows, one maker per kind, so that a row names only what matters for its control.
inline ControlSpec control_row(
    ControlSpec::Kind kind, QString name, QString text, TwipsRect rect, QString parent = {}, unsigned flags = 0)
{
    ControlSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.text = std::move(text);
    spec.rect = rect;
    spec.parent = std::move(parent);
    spec.flags = flags;
    return spec;
}

inline ControlSpec scroll_row(
    ControlSpec::Kind kind, QString name, TwipsRect rect, int minimum, int maximum, int value, QString parent = {})
{
    ControlSpec spec = control_row(kind, std::move(name), {}, rect, std::move(parent));
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.value = value;
    return spec;
}

// Creates the controls of a layout table in the window, in table order (a frame before the
// controls it holds). Scroll bars report changes only on arrow, page and keyboard steps and on
// the release of a dragged thumb, never while it is dragged.
void build_controls(QWidget& window, std::span<const ControlSpec> table);

} // namespace quarnel
