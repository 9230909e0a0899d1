#include "ui/mapview/MapTools.h"

#include "edit/CellPaint.h"
#include "edit/CellShapes.h"
#include "model/CellDescription.h"
#include "ui/mapview/HeightTools.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quarnel {

namespace {

// What the tools lay from the choice: both height bytes, or the element's cell word; nothing for a
// choice beyond the catalogue, which the panel's boxes never hold. A height of 0, which the panel
// allows, is laid as 1, as its "Apply height" lays it.
std::optional<CellPaint> laid(const ToolContext& context, bool heights)
{
    if (heights)
        return CellPaint::height(std::max(1, context.choice.height));
    return CellPaint::element(context.document.state().catalogue, context.choice.element, context.choice.direction);
}

// How a selection by a gesture meets what is selected: Shift adds to it, Ctrl takes from it.
CellSelection::Combine combine_for(Qt::KeyboardModifiers keys)
{
    if ((keys & Qt::ControlModifier) != 0)
        return CellSelection::Combine::Remove;
    if ((keys & Qt::ShiftModifier) != 0)
        return CellSelection::Combine::Add;
    return CellSelection::Combine::Replace;
}

// A stroke from the pressed point: the brush's square at the cell there, then at every cell that
// the straight line from each point to the next crosses, so that a fast drag leaves no gaps. One
// step for the stroke. Between gestures the square under the pointer is outlined.
class Brush final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        last_ = at.map;
        hover_ = at.cell;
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
        hover_ = at.cell;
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
    void hover(const std::optional<Point>& at) override { hover_ = at ? std::optional(at->cell) : std::nullopt; }
    bool busy() const override { return stroking_; }
    QRect outline() const override { return hover_ ? square_at(*hover_) & MapDocument::whole_map : QRect(); }

private:
    QRect square_at(QPoint cell) const { return brush_square(cell, context_.brush_size); }
    void paint_to(QPointF point)
    {
        std::vector<QPoint> cells = cells_on_line(last_, point);
        last_ = point;
        if (context_.brush_size > 1) {
            std::vector<QPoint> squares;
            for (const QPoint& centre : cells) {
                const QRect square = square_at(centre) & MapDocument::whole_map;
                for (int y = square.top(); y <= square.bottom(); ++y)
                    for (int x = square.left(); x <= square.right(); ++x)
                        squares.emplace_back(x, y);
            }
            cells = std::move(squares);
        }
        context_.document.paint_stroke(cells);
    }

    bool stroking_ = false;
    QPointF last_;
    std::optional<QPoint> hover_;
};

// A rectangle dragged from one cell to another, outlined with its size while it is dragged; what
// is done with it when the button is let go is the tool's. Cells beyond the map are none of it.
class Dragged : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        from_ = to_ = at.cell;
        keys_ = at.keys;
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
        if (!cells.isEmpty())
            done(cells, keys_);
    }
    void cancel() override { dragging_ = false; }
    bool busy() const override { return dragging_; }
    QRect outline() const override { return dragging_ ? cells_between(from_, to_) & MapDocument::whole_map : QRect(); }
    bool shows_size() const override { return true; }

protected:
    // The rectangle let go, with the keys held at the press.
    virtual void done(const QRect& cells, Qt::KeyboardModifiers keys) = 0;

private:
    bool dragging_ = false;
    QPoint from_;
    QPoint to_;
    Qt::KeyboardModifiers keys_;
};

// The dragged rectangle laid in one step.
class Rectangle final : public Dragged {
public:
    using Dragged::Dragged;

private:
    void done(const QRect& cells, Qt::KeyboardModifiers) override
    {
        const bool heights = context_.height_mode;
        if (const std::optional<CellPaint> paint = laid(context_, heights))
            context_.document.paint_cells(heights ? QStringLiteral("Height rectangle") : QStringLiteral("Rectangle"),
                                          CellSet::rectangle(cells), *paint);
    }
};

// The dragged rectangle selected, or added to the selection (Shift) or taken from it (Ctrl).
class SelectRectangle final : public Dragged {
public:
    using Dragged::Dragged;

private:
    void done(const QRect& cells, Qt::KeyboardModifiers keys) override
    {
        context_.document.select(cells, combine_for(keys));
    }
};

// The 4-connected region of cells holding the clicked cell's code takes the chosen element, in one
// step; in the Height mode too. While cells are selected, the region is of selected cells,
// connected through them.
class Fill final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        const std::optional<CellPaint> paint = laid(context_, false);
        if (!MapDocument::whole_map.contains(at.cell) || !paint)
            return;
        context_.document.fill(QStringLiteral("Fill"), at.cell, *paint);
    }
};

// The 4-connected region of cells holding the clicked cell's code selected, added (Shift) or
// taken away (Ctrl).
class SelectSame final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        if (!MapDocument::whole_map.contains(at.cell))
            return;
        MapDocument& document = context_.document;
        document.select(same_code_region(document.state().terrain, at.cell.x(), at.cell.y()), combine_for(at.keys));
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
            pick.element = ElementCatalogue::laid_for(cell.element->element);
            pick.direction = cell.element->direction;
        }
        context_.picked(pick, at.cell);
    }
};

// The cells pasted last, shown see-through with the pointer's cell at their middle; each click
// lays them there, their words and heights, in one step.
class Stamp final : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        hover_ = at.cell;
        if (const std::optional<Preview> p = preview())
            context_.document.paste(QStringLiteral("Paste"), *p.value().clip, p->corner);
    }
    void hover(const std::optional<Point>& at) override { hover_ = at ? std::optional(at->cell) : std::nullopt; }
    QRect outline() const override
    {
        const std::optional<Preview> p = preview();
        return p ? p->clip->placed(p->corner) : QRect();
    }
    std::optional<Preview> preview() const override
    {
        if (!hover_ || !context_.stamp || context_.stamp->empty())
            return std::nullopt;
        const CellClip& clip = *context_.stamp;
        return Preview{&clip, *hover_ - QPoint((clip.width() - 1) / 2, (clip.height() - 1) / 2)};
    }

private:
    std::optional<QPoint> hover_;
};

template <typename Tool> std::unique_ptr<MapTool> make(ToolContext& context) { return std::make_unique<Tool>(context); }

const std::array kRows{
    MapToolRow{"brush", "Brush", Qt::Key_B,
               "a click paints the brush's square, a drag every square along it ([ and ] size it)", &make<Brush>},
    MapToolRow{"rectangle", "Rectangle", Qt::Key_R, "drag a rectangle and let go to fill it", &make<Rectangle>},
    MapToolRow{"fill", "Fill", Qt::Key_F, "fills the cells around the cell that hold its code", &make<Fill>},
    MapToolRow{"picker", "Picker", Qt::Key_I,
               "takes the cell's element, direction and height (Alt+click with any tool)", &make<Picker>, nullptr,
               true},
    MapToolRow{"selectRectangle", "Select rectangle", Qt::Key_S,
               "drag to select the cells of a rectangle; Shift adds them, Ctrl takes them away",
               &make<SelectRectangle>},
    MapToolRow{"selectSame", "Select same", Qt::Key_W,
               "selects the cells around the cell that hold its code; Shift adds them, Ctrl takes them away",
               &make<SelectSame>},
    MapToolRow{"stamp", "Stamp", Qt::Key(0),
               "lays the cells pasted last (Ctrl+V) at each click; Z and X turn them, Escape puts them away",
               &make<Stamp>, nullptr, false, true},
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
