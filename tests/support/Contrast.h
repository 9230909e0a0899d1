#pragma once

// Contrast as the web's accessibility guidelines measure it (WCAG 2), taken from what a widget
// draws: 4.5:1 is the least for text, 3:1 for the parts of a control.

#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quarnel::test {

inline double relative_luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

inline double contrast(QRgb a, QRgb b)
{
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of each colour a picture has.
inline QHash<QRgb, int> colour_counts(const QImage& picture)
{
    const QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ++counts[drawn.pixel(x, y)];
    return counts;
}

// The colour most of the pixels have.
inline QRgb commonest_colour(const QHash<QRgb, int>& counts)
{
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return commonest;
}

// The contrast of the text drawn inside `area` of the widget: the commonest colour there is the
// background, and the text's colour is the pixel that differs most from it.
inline double text_contrast(QWidget& widget, const QRect& area)
{
    const QHash<QRgb, int> counts = colour_counts(widget.grab(area).toImage());
    const QRgb background = commonest_colour(counts);
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

}  // namespace quarnel::test
