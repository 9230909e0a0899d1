#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <map>
#include <tuple>

class QStyleOptionSlider;

namespace quarnel {

// The look and the geometry of the kit's scroll bars. The layouts give them short tracks (65
// pixels for 640 values, 36 for 68), where the usual minimum thumb and full-size arrows leave a
// few pixels to click or drag, or none. Here the arrows take at most a quarter of the bar each,
// the thumb is small, and it is drawn dark on a light track so that it stands out.
class ScrollBarStyle final : public QProxyStyle {
public:
    static constexpr int thumb_length = 8;

    // The one instance, owned by the application.
    static ScrollBarStyle& instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    ScrollBarStyle();

    // An arrow button, drawn once for each size, state and direction.
    QPixmap button(const QStyleOptionSlider& bar, QSize size, bool down, PrimitiveElement arrow,
                   const QPainter* painter, const QWidget* widget) const;

    using ButtonKey = std::tuple<int, int, qreal, bool, int, int>;
    mutable std::map<ButtonKey, QPixmap> buttons_;
};

}  // namespace quarnel
