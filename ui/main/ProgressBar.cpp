/*
 * Turns a stream of reported values into a bar that is redrawn only when its filled width in whole
 * pixels changes. A setter stores the value and calls refresh_if_changed, which leaves at once
 * while the value lies in the range known to fill the width on screen. Outside that range the
 * width is worked out, and a difference queues one call of show_if_changed, which records the new
 * width, asks for a repaint and renews the range. The range holds for one maximum and one size, so
 * a change of either must renew it.
 */
#include "ui/main/ProgressBar.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {

constexpr int kFrame = 1;

class ProgressBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(ProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base; a void* made straight from this would not
        // point at the value interface.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The share filled, as the bar shows it.
    QString text(QAccessible::Text t) const override
    {
        // The cast cuts off, so 100% appears only for a full bar: 102400 of 204800 lies 0.4999976
        // of the way from 1 and reads 49%.
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(static_cast<int>(bar().fraction() * 100.0));
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar().current_value(); }
    // It shows what the operations report; nothing else sets it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar().maximum_value(); }
    QVariant minimumValue() const override { return ProgressBar::minimum; }
    QVariant minimumStepSize() const override { return 0.0f; }

private:
    const ProgressBar& bar() const { return *static_cast<const ProgressBar*>(widget()); }
};

QAccessibleInterface* accessible_progress_bar(const QString& class_name, QObject* object)
{
    // The class name includes the namespace, so it is taken from the meta-object. A null answer
    // leaves the object to other factories.
    if (class_name == QLatin1String(ProgressBar::staticMetaObject.className()) && object != nullptr)
        return new ProgressBarAccessible(static_cast<ProgressBar*>(object));
    return nullptr;
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    // The static's initializer runs once, so the factory is installed with the first bar and not
    // again for later ones.
    static const bool accessible = (QAccessible::installFactory(&accessible_progress_bar), true);
    (void)accessible;
    setObjectName(QStringLiteral("ProgressBar1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double ProgressBar::fraction() const
{
    const double span = static_cast<double>(maximum_) - minimum;
    // Written as a negation so that a NaN maximum ends here too.
    if (!(span > 0.0))
        return 0.0;
    // A maximum set below the value still shown is accepted; the bar then reads full.
    return std::clamp((static_cast<double>(value_) - minimum) / span, 0.0, 1.0);
}

int ProgressBar::filled_width() const
{
    const int inner = std::max(0, width() - 2 * kFrame);
    return static_cast<int>(std::floor(fraction() * inner));
}

void ProgressBar::find_quiet_range()
{
    const double span = static_cast<double>(maximum_) - minimum;
    const int inner = std::max(0, width() - 2 * kFrame);
    quiet_above_ = quiet_below_ = 0.0f;  // empty: every value is looked at
    if (!(span > 0.0) || inner == 0)
        return;
    // The values that floor to the width on screen, narrowed by a margin so that rounding at
    // either end is always looked at exactly.
    const double margin = span * 1e-6 + 1.0;
    // With maximum 204800, 200 inner pixels and 50 shown, the range is about 51201.95 to 52223.54.
    // An empty or full bar has no bound on its outer side, since fraction() clamps there.
    const double low = shown_width_ <= 0 ? -1e30 : minimum + span * shown_width_ / inner + margin;
    const double high = shown_width_ >= inner ? 1e30 : minimum + span * (shown_width_ + 1) / inner - margin;
    // When a pixel stands for less than two margins the bounds cross, and the range stays empty.
    if (low < high) {
        quiet_above_ = static_cast<float>(low);
        quiet_below_ = static_cast<float>(high);
    }
}

void ProgressBar::refresh_if_changed()
{
    if (check_posted_ || (value_ > quiet_above_ && value_ < quiet_below_))
        return;
    // Same width, so only the range was out of date or the value lay in its margin.
    if (filled_width() == shown_width_) {
        find_quiet_range();
        return;
    }
    check_posted_ = true;
    QMetaObject::invokeMethod(this, &ProgressBar::show_if_changed, Qt::QueuedConnection);
}

void ProgressBar::show_if_changed()
{
    // Cleared first, so that the next report can post a check again. The width is worked out
    // afresh, as values may have moved on since the posting.
    check_posted_ = false;
    const int w = filled_width();
    if (w != shown_width_) {
        shown_width_ = w;
        update();
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent told(this, value_);
            QAccessible::updateAccessibility(&told);
        }
    }
    find_quiet_range();
}

void ProgressBar::set_maximum(float maximum)
{
    maximum_ = maximum;
    quiet_above_ = quiet_below_ = 0.0f;
    refresh_if_changed();
}

void ProgressBar::set_value(float value)
{
    value_ = value;
    // Once a check is on its way, later values only need storing.
    if (!check_posted_)
        refresh_if_changed();
}

void ProgressBar::set_values(std::int32_t first, std::int32_t step, std::int32_t count)
{
    if (count <= 0)
        return;
    // Only the last of a run can stay on screen, since nothing is drawn between the values.
    const std::int64_t last = static_cast<std::int64_t>(first) + static_cast<std::int64_t>(step) * (count - 1);
    value_ = static_cast<float>(last);
    if (!check_posted_)
        refresh_if_changed();
}

void ProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize brings its own repaint, which draws this width, so no check is posted.
    shown_width_ = filled_width();
    find_quiet_range();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Dark));
    // drawRect's outline reaches one pixel beyond the rectangle's width and height, hence the -1.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    const int w = filled_width();
    if (w > 0)
        painter.fillRect(QRect(kFrame, kFrame, w, std::max(0, height() - 2 * kFrame)), QColor(0x00, 0x00, 0x80));
}

}  // namespace quarnel
