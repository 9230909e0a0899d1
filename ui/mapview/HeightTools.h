#pragma once

#include "ui/mapview/MapTools.h"

#include <memory>

namespace quarnel {

// The height tools, each a stroke of the brush's square over the cells of the bytes chosen (the
// context's height_bytes), one step of the history a stroke:
//  - Raise and Lower move each cell the stroke covers by the context's height_step, once a stroke
//    however often the brush passes over it;
//  - Smooth takes each cell of a dab to the mean of its 3 x 3 neighbourhood, a pass a dab;
//  - Level lays the height of the pressed cell;
//  - Ramp, when let go, lays the heights from the pressed cell's to the released cell's along the
//    cells the drag covered.
// A dab is laid at the pressed cell and at each cell the pointer enters after it.
std::unique_ptr<MapTool> make_raise_tool(ToolContext& context);
std::unique_ptr<MapTool> make_lower_tool(ToolContext& context);
std::unique_ptr<MapTool> make_smooth_tool(ToolContext& context);
std::unique_ptr<MapTool> make_level_tool(ToolContext& context);
std::unique_ptr<MapTool> make_ramp_tool(ToolContext& context);

}  // namespace quarnel
