#pragma once

#include "ui/widgets/ControlTable.h"
#include "ui/widgets/Twips.h"

#include <vector>

namespace quarnel {

// Form1's layout in twips: its client area, the places of the overview canvas and the progress
// bar, and the table of its labels. The palette, the panel and the status line place themselves.
inline constexpr int main_client_width = 13905;
inline constexpr int main_client_height = 9750;
inline constexpr TwipsRect overview_canvas_place{360, 3960, 10035, 4005};
inline constexpr TwipsRect progress_bar_place{1200, 8880, 2235, 300};

std::vector<ControlSpec> main_window_labels();

}  // namespace quarnel
