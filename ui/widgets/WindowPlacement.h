#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace quarnel {

// Where a window opens next to others. Rectangles are window frames in screen coordinates.

enum class Side { Right, Left };

// A rectangle moved, as little as it takes, to lie inside `screen` (its top-left corner on the
// screen when it is larger than the screen).
QRect inside_screen(QRect rect, const QRect& screen);

// A rectangle no larger than `screen` and no smaller than `smallest` (or the screen, if that is
// smaller still), then moved inside it: a window's saved place made fit for the screen it opens on.
QRect fitted_to_screen(QRect rect, const QRect& screen, QSize smallest);

// The frame for a window of `size` beside `anchor`, tops aligned, `gap` pixels apart: on the
// `first` side when the screen has room there, else on the other side when it has room there,
// else against the side with more room; always moved inside `screen`.
QRect place_beside(const QRect& anchor, QSize size, const QRect& screen, Side first, int gap);

// The frame for the left one of two windows that stand side by side, `gap` apart, centred on
// `over` and moved inside `screen` together.
QRect place_left_of_pair(QSize left, QSize right, const QRect& over, const QRect& screen, int gap);

// Shows the window, raised and active.
void show_raised(QWidget& window);

// A window's frame on screen; for one not shown yet, which has no frame, the frame it will have:
// at the place it was moved to, its size grown by the frame that `shown`, a window on screen, has.
QRect frame_of(const QWidget& window, const QWidget& shown);

}  // namespace quarnel
