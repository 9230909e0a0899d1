/*
 * Adds up deltas and pays out whole notches: 50, 50, 50 give 0, 0, 1, leaving 30.
 */
#include "ui/widgets/WheelNotches.h"

namespace quarnel {

int WheelNotches::take(int angle_delta)
{
    if ((rest_ > 0 && angle_delta < 0) || (rest_ < 0 && angle_delta > 0))
        rest_ = 0;
    rest_ += angle_delta;
    const int notches = rest_ / notch;
    rest_ -= notches * notch;
    return notches;
}

}  // namespace quarnel
