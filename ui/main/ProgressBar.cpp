#include "ui/main/ProgressBar.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {
constexpr int kFrame = 1;
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressBar1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double ProgressBar::fraction() const
{
    const double span = static_cast<double>(maximum_) - minimum;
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
    const double low = shown_width_ <= 0 ? -1e30 : minimum + span * shown_width_ / inner + margin;
    const double high = shown_width_ >= inner ? 1e30 : minimum + span * (shown_width_ + 1) / inner - margin;
    if (low < high) {
        quiet_above_ = static_cast<float>(low);
        quiet_below_ = static_cast<float>(high);
    }
}

void ProgressBar::refresh_if_changed()
{
    if (check_posted_ || (value_ > quiet_above_ && value_ < quiet_below_))
        return;
    if (filled_width() == shown_width_) {
        find_quiet_range();
        return;
    }
    check_posted_ = true;
    QMetaObject::invokeMethod(this, &ProgressBar::show_if_changed, Qt::QueuedConnection);
}

void ProgressBar::show_if_changed()
{
    check_posted_ = false;
    const int w = filled_width();
    if (w != shown_width_) {
        shown_width_ = w;
        update();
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
    shown_width_ = filled_width();
    find_quiet_range();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    const int w = filled_width();
    if (w > 0)
        painter.fillRect(QRect(kFrame, kFrame, w, std::max(0, height() - 2 * kFrame)), QColor(0x00, 0x00, 0x80));
}

}  // namespace quarnel
