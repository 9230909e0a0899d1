#pragma once

#include "edit/CellClip.h"
#include "edit/MapDocument.h"

#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quarnel {

// What the map view's tools lay: the element, direction and height chosen in the rectangle panel.
struct ToolChoice {
    ElementId element = 1;
    Direction direction = 1;
    int height = 0;
};

// What the picker found in a cell: its element (the substitute where the palette would give one),
// the direction and its first height byte; no element for a code of none.
struct Pick {
    std::optional<ElementId> element;
    Direction direction = 0;
    int height = 0;
};

// What every tool works with: the document it writes through, what it lays, and where a pick
// goes. The canvas keeps it; the map view fills it from the panel.
struct ToolContext {
    static constexpr int largest_brush = 16;
    static constexpr int largest_height_step = 32;
    static constexpr int usual_height_step = 4;

    explicit ToolContext(MapDocument& to) : document(to) {}

    MapDocument& document;
    ToolChoice choice;
    // The Height mode: the brush and the rectangle set both height bytes to the choice's height
    // instead of laying the element.
    bool height_mode = false;
    // The side of the brush's square, 1 to largest_brush cells.
    int brush_size = 1;
    // The cells pasted last, which the stamp lays; none before the first paste.
    std::optional<CellClip> stamp;
    // What the height tools change: which bytes, and by how much Raise and Lower move them (1 to
    // largest_height_step).
    HeightByteChoice height_bytes = HeightByteChoice::both;
    int height_step = usual_height_step;
    std::function<void(const Pick&, QPoint cell)> picked;
};

// A tool of the map view. The canvas hands it the left button's gesture over the map (a press,
// moves while the button is held, the release), the pointer's place while no gesture is under
// way, draws the outline and the cells it asks for, and shows its pointer. What it writes goes
// through the document, whose notice repaints every view, the map view among them; a tool paints
// nothing itself. One gesture at a time: a press comes only while the tool is not busy.
class MapTool {
public:
    // Where the pointer is: the map point in cells (cell x spans x to x + 1), the cell there,
    // which may lie beyond the map, and the keys held.
    struct Point {
        QPointF map;
        QPoint cell;
        Qt::KeyboardModifiers keys = Qt::NoModifier;
    };
    // Cells shown see-through over the map where they would be laid: a clip with its top-left
    // cell there.
    struct Preview {
        const CellClip* clip;
        QPoint corner;
    };

    explicit MapTool(ToolContext& context) : context_(context) {}
    virtual ~MapTool() = default;
    MapTool(const MapTool&) = delete;
    MapTool& operator=(const MapTool&) = delete;

    virtual void press(const Point& at) = 0;
    virtual void move(const Point& at) { (void)at; }
    virtual void release(const Point& at) { (void)at; }
    // The gesture is given up (Escape, another tool chosen): what it wrote stays, as one step; a
    // rectangle not let go is no step.
    virtual void cancel() {}
    // The pointer rests or moves over the view with no gesture under way; none when it has left.
    virtual void hover(const std::optional<Point>& at) { (void)at; }
    // Whether a gesture is under way.
    virtual bool busy() const { return false; }
    // The cells it outlines over the map now; empty for none.
    virtual QRect outline() const { return {}; }
    // Whether the outline is a rectangle being dragged, whose size shows beside the pointer.
    virtual bool shows_size() const { return false; }
    virtual std::optional<Preview> preview() const { return std::nullopt; }
    virtual Qt::CursorShape cursor() const { return Qt::CrossCursor; }

protected:
    ToolContext& context_;
};

// The map view's tools and modes, in the order of its tool bar. A row makes the action that
// chooses the tool (its object name, text, key and tip, in the tool bar and the Tools menu) and
// the tool itself; a mode's row toggles a flag of the context instead. A new tool is a MapTool
// and a row here.
struct MapToolRow {
    const char* name;
    const char* text;
    Qt::Key key;  // none for a tool chosen otherwise
    const char* tip;
    std::unique_ptr<MapTool> (*make)(ToolContext& context) = nullptr;
    // For a mode: the flag it toggles.
    bool ToolContext::*mode = nullptr;
    // The tool that Alt with the left button works, whatever tool is chosen.
    bool with_alt = false;
    // The tool that Paste chooses, which lays the context's stamp.
    bool lays_stamp = false;
    // A height tool, which stands in the height tools' bar.
    bool height_tool = false;
};
std::span<const MapToolRow> map_tool_rows();

}  // namespace quarnel
