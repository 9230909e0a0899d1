#pragma once

#include "model/ProgressSink.h"

#include <QWidget>

namespace quarnel {

// ProgressBar1: a horizontal bar over single-precision values with the minimum fixed at 1. It
// takes every value the operations report and keeps the last exactly, but draws only what the
// screen can show: when control returns to the event loop, and only if the filled width then
// differs from the one on screen. An operation of 409,600 values thus costs at most one redraw.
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
    void show_if_changed();

    float maximum_ = 204800.0f;
    float value_ = 1.0f;
    int shown_width_ = 0;
    bool check_posted_ = false;
};

}  // namespace quarnel
