#pragma once

#include "model/ElementCatalogue.h"

#include <array>

class QRadioButton;

namespace quarnel {

class ControlLookup;

// The four direction options of a window, in direction order N, E, S, W. They are plain
// auto-exclusive radio buttons of one frame; exactly one of them is selected from the start.
class DirectionOptions {
public:
    // Takes the options from a window's controls by name: names[d - 1] is the option of direction d.
    DirectionOptions(const ControlLookup& controls, const std::array<const char*, 4>& names);

    // Selects the option of the direction; a number outside 1 to 4 selects nothing.
    void select(Direction direction);
    // The selected option's direction; N when none is selected.
    Direction selected() const;

    const std::array<QRadioButton*, 4>& options() const { return options_; }

private:
    std::array<QRadioButton*, 4> options_{};
};

}  // namespace quarnel
