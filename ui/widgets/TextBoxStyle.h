#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <map>
#include <tuple>

namespace quarnel {

// The kit's text boxes in the application's style, their frame drawn once for each size, state and
// palette and copied from then on. A box repaints its frame whenever its text changes, and the
// zoomed editor changes five at every step; the style's antialiased outline costs as much as the
// step's 25 tiles. Only a style that draws the frame from those alone is copied (Fusion); any
// other draws it each time, since it may animate it.
class TextBoxStyle final : public QProxyStyle {
public:
    // The one instance, owned by the application.
    static TextBoxStyle& instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // How many frames have been drawn by the style, rather than copied, for the tests.
    int frames_drawn() const { return frames_drawn_; }

private:
    TextBoxStyle();

    // What the frame's pixels depend on: size, scale, state, palette and the frame's own options.
    using Key = std::tuple<int, int, qreal, int, qint64, int, int, int, int>;

    bool copyable_ = false;
    mutable std::map<Key, QPixmap> frames_;
    mutable int frames_drawn_ = 0;
};

}  // namespace quarnel
