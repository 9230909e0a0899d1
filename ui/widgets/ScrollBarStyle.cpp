/*
 * Paints scroll bars itself and leaves every other control to the Fusion style underneath. Both
 * painting and subControlRect take their rectangles from parts_of, so what the user sees and what
 * a click hits agree; a change to the layout belongs there. Arrow buttons are drawn once per look
 * into pixmaps that later repaints copy. One shared instance, owned by the application object,
 * serves all callers of instance().
 */
#include "ui/widgets/ScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace quarnel {

namespace {

// Fixed colours, not palette roles, so these parts look the same under any palette.
const QColor kTrack(0xE4, 0xE4, 0xE4);
const QColor kTrackPressed(0xB8, 0xB8, 0xB8);
const QColor kThumb(0x68, 0x68, 0x68);
const QColor kThumbOutline(0x40, 0x40, 0x40);
const QColor kButton(0xD0, 0xD0, 0xD0);
const QColor kButtonPressed(0xA8, 0xA8, 0xA8);
const QColor kButtonOutline(0x88, 0x88, 0x88);

// The bar's parts along its length, in the bar's own coordinates.
struct Parts {
    // The two pages are the track before and after the slider; with it they fill the groove
    // exactly.
    QRect sub_line, add_line, groove, slider, sub_page, add_page;
};

// Lays the parts out from the option alone. A bar 16 thick and 200 long gets arrows of 16 and a
// groove of 168; one only 40 long gets arrows of 10 and a groove of 20.
Parts parts_of(const QStyleOptionSlider& bar)
{
    const bool across = bar.orientation == Qt::Horizontal;
    const QRect r = bar.rect;
    const int length = across ? r.width() : r.height();
    const int thickness = across ? r.height() : r.width();
    // Square arrows where the bar is long enough, else a quarter of it each.
    const int arrow = std::max(0, std::min(thickness, length / 4));
    const int groove = std::max(0, length - 2 * arrow);
    // Widened before subtracting, since the difference of two ints can overflow an int.
    const long long range = static_cast<long long>(bar.maximum) - bar.minimum;
    // With no range to scroll the thumb fills the groove. Otherwise its share is page step over
    // range plus page step: a groove of 168, range 90 and step 10 give 16, before the minimum
    // below.
    int thumb = groove;
    if (range > 0)
        thumb = static_cast<int>(static_cast<long long>(groove) * bar.pageStep / (range + bar.pageStep));
    // The groove's limit is applied last, so in a short bar it wins over the minimum length and
    // groove - thumb cannot turn negative.
    thumb = std::min(groove, std::max(thumb, ScrollBarStyle::thumb_length));
    // Uses sliderPosition, not the value, so the thumb follows a drag even when the value is
    // updated only on release.
    const int at
        = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, groove - thumb, bar.upsideDown);
    // Along the bar: start and length; across it: the whole thickness.
    const auto span = [&](int start, int size) {
        return across ? QRect(r.left() + start, r.top(), size, thickness)
                      : QRect(r.left(), r.top() + start, thickness, size);
    };
    // With length 200, arrow 16, groove 168, thumb 30 and at 50, the slider starts at 66 and the
    // second page at 96, 88 long, ending at 184 where the last arrow begins.
    Parts p;
    p.sub_line = span(0, arrow);
    p.add_line = span(length - arrow, arrow);
    p.groove = span(arrow, groove);
    p.slider = span(arrow + at, thumb);
    p.sub_page = span(arrow, at);
    p.add_page = span(arrow + at + thumb, groove - at - thumb);
    return p;
}

// Both tests are needed: a part can be active merely because the pointer is over it, and the
// sunken state does not say which part is held.
bool pressed(const QStyleOptionSlider& bar, QStyle::SubControl part)
{
    return (bar.activeSubControls & part) && (bar.state & QStyle::State_Sunken);
}

}  // namespace

QPixmap ScrollBarStyle::button(const QStyleOptionSlider& bar, QSize size, bool down, PrimitiveElement arrow,
                               const QPainter* painter, const QWidget* widget) const
{
    // The button covers its square, so a copy of its pixels is what drawing it would give; the
    // arrow costs more than the rest of the bar, and a step repaints the bar.
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const int enabled = static_cast<int>(bar.state & State_Enabled);
    // Whatever changes the button's look must be in the key, or a pixmap drawn for another state
    // would be reused.
    const ButtonKey key{size.width(), size.height(), scale, down, static_cast<int>(arrow), enabled};
    if (const auto found = buttons_.find(key); found != buttons_.end())
        return found->second;
    // Sized in device pixels but drawn in logical ones: a 16 x 16 button at scale 1.5 holds 24 x
    // 24 pixels. The ratio must be set before the painter opens.
    QPixmap pixels(size * scale);
    pixels.setDevicePixelRatio(scale);
    QPainter drawing(&pixels);
    const QRect rect(QPoint(0, 0), size);
    drawing.fillRect(rect, down ? kButtonPressed : kButton);
    drawing.setPen(kButtonOutline);
    drawing.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just past the rectangle, so it is shrunk by
    // one to keep them inside.
    drawing.drawRect(rect.adjusted(0, 0, -1, -1));
    // Copied from the bar so that the arrow inherits its state, such as enabled or not.
    QStyleOption arrow_option(bar);
    arrow_option.rect = rect.adjusted(2, 2, -2, -2);
    arrow_option.palette.setColor(QPalette::WindowText, Qt::black);
    proxy()->drawPrimitive(arrow, &arrow_option, &drawing, widget);
    // The painter must let go of the pixmap before it is moved into the map.
    drawing.end();
    // A few sizes in two states each; a window resized again and again would add more.
    if (buttons_.size() >= 64)
        buttons_.clear();
    return buttons_.emplace(key, std::move(pixels)).first->second;
}

// The proxy style takes ownership of the Fusion style it is given.
ScrollBarStyle::ScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

ScrollBarStyle& ScrollBarStyle::instance()
{
    // Becomes null when the application deletes the style, so a later call makes a new one instead
    // of using a dangling pointer.
    static QPointer<ScrollBarStyle> style;
    if (!style) {
        style = new ScrollBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The same minimum that parts_of applies, so code asking for the metric gets the length in
    // use.
    if (metric == PM_ScrollBarSliderMin)
        return thumb_length;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* data) const
{
    // A click on the track pages by 10, as the bars' page step says, rather than jumping there.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                     const QWidget* widget) const
{
    // The cast gives null for an option of another type; such calls go to the base style.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const Parts p = parts_of(*bar);
    switch (part) {
    case SC_ScrollBarSubLine:
        return p.sub_line;
    case SC_ScrollBarAddLine:
        return p.add_line;
    case SC_ScrollBarGroove:
        return p.groove;
    case SC_ScrollBarSlider:
        return p.slider;
    case SC_ScrollBarSubPage:
        return p.sub_page;
    case SC_ScrollBarAddPage:
        return p.add_page;
    default:
        return {};
    }
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const Parts p = parts_of(*bar);
    const bool across = bar->orientation == Qt::Horizontal;
    painter->save();
    // Painted from back to front: the track, a pressed page, the buttons, then the thumb.
    painter->fillRect(bar->rect, kTrack);
    if (pressed(*bar, SC_ScrollBarSubPage))
        painter->fillRect(p.sub_page, kTrackPressed);
    if (pressed(*bar, SC_ScrollBarAddPage))
        painter->fillRect(p.add_page, kTrackPressed);

    const auto draw_button = [&](const QRect& rect, SubControl part, PrimitiveElement arrow) {
        // A bar under 4 pixels long has arrows of length 0, which leave nothing to draw.
        if (rect.isEmpty())
            return;
        painter->drawPixmap(rect.topLeft(), button(*bar, rect.size(), pressed(*bar, part), arrow, painter, widget));
    };
    draw_button(p.sub_line, SC_ScrollBarSubLine, across ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp);
    draw_button(p.add_line, SC_ScrollBarAddLine, across ? PE_IndicatorArrowRight : PE_IndicatorArrowDown);

    // Without a range no thumb is painted, although parts_of still gives it the whole groove.
    if (!p.slider.isEmpty() && bar->maximum > bar->minimum) {
        painter->fillRect(p.slider, kThumb);
        painter->setPen(kThumbOutline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(p.slider.adjusted(0, 0, -1, -1));
    }
    // Gives the caller back the pen and brush changed for the thumb's outline.
    painter->restore();
}

}  // namespace quarnel
