#pragma once

#include "model/ProgressSink.h"

#include <QWidget>

namespace quarnel {

// ProgressBar1: a horizontal bar over single-precision values with the minimum fixed at 1. It
// takes every value the operations report and keeps the last exactly, but draws only what the
// screen can show: when control returns to the event loop, and only if the filled width then
// differs from the one on screen. An operation of 409,600 values thus costs at most one redraw.
// Assistive tools read it as a progress bar with its value and hear of each change that shows.
class ProgressBar final : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    static constexpr float minimum = 1.0f;

    explicit ProgressBar(QWidget* parent = nullptr);

    void set_maximum(float maximum) override;
    void set_value(float value) override;
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override;

    float maximum_value() const { return maximum_; }
    float current_value() const { return value_; }
    // The filled share, 0 to 1, as the bar draws it.
    double fraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int filled_width() const;
    void refresh_if_changed();
    void find_quiet_range();
    void show_if_changed();

    float maximum_ = 204800.0f;
    float value_ = 1.0f;
    int shown_width_ = 0;
    bool check_posted_ = false;
    // Values strictly between these fill the width on screen at the current maximum, so that a
    // value there needs no look at the picture: most reports of an operation fall there.
    float quiet_above_ = 0.0f;
    float quiet_below_ = 0.0f;
};

}  // namespace quarnel
