/*
 * Works out window frames by rectangle arithmetic resting on one clamp for a single axis,
 * inside(). The placing functions settle a size or a side first and then go through inside_screen,
 * which clamps both axes. QRect's right() is left + width - 1, hence the + 1 terms.
 */
#include "ui/widgets/WindowPlacement.h"

#include <QMargins>
#include <QWidget>

#include <algorithm>

namespace quarnel {

namespace {

// The outer max wins when the length exceeds the screen. On a screen from 0 to 1000, a length of
// 300 at 900 moves to 700, while a length of 1200 gives at most -200 and is raised to 0.
int inside(int start, int length, int screen_start, int screen_length)
{
    return std::max(screen_start, std::min(start, screen_start + screen_length - length));
}

}  // namespace

QRect inside_screen(QRect rect, const QRect& screen)
{
    rect.moveTo(inside(rect.left(), rect.width(), screen.left(), screen.width()),
                inside(rect.top(), rect.height(), screen.top(), screen.height()));
    return rect;
}

QRect fitted_to_screen(QRect rect, const QRect& screen, QSize smallest)
{
    const QSize floor = smallest.boundedTo(screen.size());
    rect.setSize(rect.size().expandedTo(floor).boundedTo(screen.size()));
    return inside_screen(rect, screen);
}

QRect place_beside(const QRect& anchor, QSize size, const QRect& screen, Side first, int gap)
{
    // With an anchor at 500, 200 wide, a gap of 10 and a screen from 0 to 1000, the right side
    // starts at 710 and has 290 left, the left side 490: a window 400 wide goes left even when
    // Right is preferred.
    const int right_x = anchor.right() + 1 + gap;
    const int left_x = anchor.left() - gap - size.width();
    // The room between the anchor's side, less the gap, and the screen's edge.
    const int room_right = screen.right() + 1 - right_x;
    const int room_left = anchor.left() - gap - screen.left();
    const bool fits_right = room_right >= size.width();
    const bool fits_left = room_left >= size.width();
    Side side = first;
    if (!(first == Side::Right ? fits_right : fits_left)) {
        if (first == Side::Right ? fits_left : fits_right)
            side = first == Side::Right ? Side::Left : Side::Right;
        else
            side = room_right >= room_left ? Side::Right : Side::Left;
    }
    return inside_screen(QRect(QPoint(side == Side::Right ? right_x : left_x, anchor.top()), size), screen);
}

QRect place_left_of_pair(QSize left, QSize right, const QRect& over, const QRect& screen, int gap)
{
    const QSize pair(left.width() + gap + right.width(), std::max(left.height(), right.height()));
    QRect both(QPoint(0, 0), pair);
    both.moveCenter(over.center());
    // Moving the pair as one keeps room for the right window as well.
    both = inside_screen(both, screen);
    return QRect(both.topLeft(), left);
}

void show_raised(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

QRect frame_of(const QWidget& window, const QWidget& shown)
{
    if (window.isVisible())
        return window.frameGeometry();
    const QRect frame = shown.frameGeometry(), inside = shown.geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    // pos() already counts the frame, so only the size grows by the margins.
    return QRect(window.pos(), window.size().grownBy(margins));
}

}  // namespace quarnel
