#include "ui/mapview/MapTools.h"

#include "edit/CellPaint.h"
#include "edit/CellShapes.h"
#include "model/CellDescription.h"
#include "ui/mapview/HeightTools.h"

#include <array>
#include <vector>

namespace quarnel {

namespace {

// What the tools lay from the choice: both height bytes, or the element's cell word; nothing for a
// choice beyond the catalogue, which the panel's boxes never hold.
std::optional<CellPaint> laid(const ToolContext& context, bool heights)
{
    if (heights)
        return CellPaint::height(context.choice.height);
    return CellPaint::element(context.document.state().catalogue, context.choice.element, context.choice.direction);
}

// A stroke from the pressed point: the cell there, then every cell that the straight line from
// each point to the next crosses, so that a fast drag leaves no gaps. One step for the stroke.
class Brush final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        last_ = at.map;
        const bool heights = context_.height_mode;
        const std::optional<CellPaint> paint = laid(context_, heights);
        if (!paint
            || !context_.document.begin_stroke(heights ? QStringLiteral("Height brush") : QStringLiteral("Brush"),
                                               *paint))
            return;
        stroking_ = true;
        paint_to(at.map);
    }
    void move(const Point& at) override
    {
        if (stroking_)
            paint_to(at.map);
    }
    void release(const Point& at) override
    {
        if (!stroking_)
            return;
        paint_to(at.map);
        cancel();
    }
    void cancel() override
    {
        if (!stroking_)
            return;
        stroking_ = false;
        context_.document.end_stroke();
    }
    bool busy() const override { return stroking_; }

private:
    void paint_to(QPointF point)
    {
        const std::vector<QPoint> cells = cells_on_line(last_, point);
        last_ = point;
        context_.document.paint_stroke(cells);
    }

    bool stroking_ = false;
    QPointF last_;
};

// A rectangle dragged from one cell to another, outlined while it is dragged and laid in one step
// when the button is let go; cells beyond the map are none of it.
class Rectangle final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        from_ = to_ = at.cell;
        dragging_ = true;
    }
    void move(const Point& at) override
    {
        if (dragging_)
            to_ = at.cell;
    }
    void release(const Point& at) override
    {
        if (!dragging_)
            return;
        to_ = at.cell;
        const QRect cells = outline();
        dragging_ = false;
        const bool heights = context_.height_mode;
        const std::optional<CellPaint> paint = laid(context_, heights);
        if (cells.isEmpty() || !paint)
            return;
        context_.document.paint_cells(heights ? QStringLiteral("Height rectangle") : QStringLiteral("Rectangle"),
                                      CellSet::rectangle(cells), *paint);
    }
    void cancel() override { dragging_ = false; }
    bool busy() const override { return dragging_; }
    QRect outline() const override { return dragging_ ? cells_between(from_, to_) & MapDocument::whole_map : QRect(); }

private:
    bool dragging_ = false;
    QPoint from_;
    QPoint to_;
};

// The 4-connected region of cells holding the clicked cell's code takes the chosen element, in one
// step; in the Height mode too.
class Fill final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        const std::optional<CellPaint> paint = laid(context_, false);
        if (!MapDocument::whole_map.contains(at.cell) || !paint)
            return;
        MapDocument& document = context_.document;
        document.paint_cells(QStringLiteral("Fill"),
                             same_code_region(document.state().terrain, at.cell.x(), at.cell.y()), *paint);
    }
};

// Takes what the clicked cell holds for the panel; changes nothing.
class Picker final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        if (!MapDocument::whole_map.contains(at.cell) || !context_.picked)
            return;
        const CellDescription cell = describe_cell(context_.document.state(), at.cell.x(), at.cell.y());
        Pick pick;
        pick.height = cell.first_height;
        if (cell.element) {
            const std::int16_t substitute
                = ElementCatalogue::alias_of(static_cast<std::int16_t>(cell.element->element));
            pick.element = substitute != 0 ? substitute : cell.element->element;
            pick.direction = cell.element->direction;
        }
        context_.picked(pick, at.cell);
    }
};

template <typename Tool> std::unique_ptr<MapTool> make(ToolContext& context) { return std::make_unique<Tool>(context); }

const std::array kRows{
    MapToolRow{"brush", "Brush", Qt::Key_B, "a click paints the cell, a drag every cell it crosses", &make<Brush>},
    MapToolRow{"rectangle", "Rectangle", Qt::Key_R, "drag a rectangle and let go to fill it", &make<Rectangle>},
    MapToolRow{"fill", "Fill", Qt::Key_F, "fills the cells around the cell that hold its code", &make<Fill>},
    MapToolRow{"picker", "Picker", Qt::Key_I,
               "takes the cell's element, direction and height (Alt+click with any tool)", &make<Picker>, nullptr,
               true},
    MapToolRow{"heightTool", "Height", Qt::Key_H,
               "the brush and the rectangle set both height bytes to the panel's height instead of laying the "
               "element",
               nullptr, &ToolContext::height_mode},
    MapToolRow{.name = "raise",
               .text = "Raise",
               .key = Qt::Key_U,
               .tip = "raises the heights the brush passes over by the step, once a stroke",
               .make = &make_raise_tool,
               .height_tool = true},
    MapToolRow{.name = "lower",
               .text = "Lower",
               .key = Qt::Key_D,
               .tip = "lowers the heights the brush passes over by the step, once a stroke",
               .make = &make_lower_tool,
               .height_tool = true},
    MapToolRow{.name = "smooth",
               .text = "Smooth",
               .key = Qt::Key_M,
               .tip = "each cell under the brush to the mean of the 3 x 3 cells round it, a pass for each cell the "
                      "pointer enters",
               .make = &make_smooth_tool,
               .height_tool = true},
    MapToolRow{.name = "level",
               .text = "Level",
               .key = Qt::Key_L,
               .tip = "the heights the brush passes over to the height of the pressed cell",
               .make = &make_level_tool,
               .height_tool = true},
    MapToolRow{.name = "ramp",
               .text = "Ramp",
               .key = Qt::Key_T,
               .tip = "drag from one height to another: the cells the brush passed over slope between them when let go",
               .make = &make_ramp_tool,
               .height_tool = true},
};

}  // namespace

std::span<const MapToolRow> map_tool_rows() { return kRows; }

}  // namespace quarnel
