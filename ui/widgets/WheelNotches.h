#pragma once

namespace quarnel {

// Wheel turns counted in whole notches: a common wheel reports 120 (eighths of a degree) a notch,
// a fine wheel or a touchpad reports less at a time, and what falls short of a notch is kept for
// the next event, so that every kind of wheel steps at the same rate. Turning back starts afresh.
class WheelNotches {
public:
    static constexpr int notch = 120;

    // The whole notches this delta completes: positive away from the user (up, or left).
    int take(int angle_delta);

private:
    int rest_ = 0;
};

}  // namespace quarnel
