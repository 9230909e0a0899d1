#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

namespace quarnel {

// Rings around some boxes of a window, to show which are chosen. It lies under every control of
// its part of the window and draws only the rings, just outside each box, so that the boxes and
// their pictures stay as they are; it takes no mouse events, and so no clicks from them.
class BoxHighlight final : public QWidget {
public:
    static constexpr int ring_width = 3;

    // Covers area of parent (in the parent's coordinates).
    BoxHighlight(QWidget& parent, const QRect& area);

    // Rings around these rectangles of the parent, and around no others.
    void set_boxes(const QList<QRect>& boxes);
    const QList<QRect>& boxes() const { return boxes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect ring_of(const QRect& box) const;

    QList<QRect> boxes_;
};

}  // namespace quarnel
