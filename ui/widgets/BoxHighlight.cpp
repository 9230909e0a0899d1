/*
 * Keeps the boxes in the parent's coordinates and turns them into its own through ring_of, which
 * serves both the repaint requests and the painting, so the area refreshed is the area drawn.
 */
#include "ui/widgets/BoxHighlight.h"

#include <QPainter>

namespace quarnel {

BoxHighlight::BoxHighlight(QWidget& parent, const QRect& area) : QWidget(&parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area);
    lower();
}

QRect BoxHighlight::ring_of(const QRect& box) const
{
    return box.translated(-pos()).adjusted(-ring_width, -ring_width, ring_width, ring_width);
}

void BoxHighlight::set_boxes(const QList<QRect>& boxes)
{
    if (boxes == boxes_)
        return;
    // The old rings are marked before the list is replaced, or a ring that goes away could stay on
    // the screen.
    for (const QRect& box : boxes_)
        update(ring_of(box));
    boxes_ = boxes;
    for (const QRect& box : boxes_)
        update(ring_of(box));
}

void BoxHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Highlight);
    for (const QRect& box : boxes_) {
        const QRect ring = ring_of(box);
        // Four bars around the box; its inside is the box's own.
        painter.fillRect(ring.left(), ring.top(), ring.width(), ring_width, colour);
        painter.fillRect(ring.left(), ring.bottom() - ring_width + 1, ring.width(), ring_width, colour);
        // The side bars leave out the corners already filled: a 20 by 10 box has a 26 by 16 ring
        // and side bars 10 high.
        painter.fillRect(ring.left(), ring.top() + ring_width, ring_width, ring.height() - 2 * ring_width, colour);
        painter.fillRect(ring.right() - ring_width + 1, ring.top() + ring_width, ring_width,
                         ring.height() - 2 * ring_width, colour);
    }
}

}  // namespace quarnel
