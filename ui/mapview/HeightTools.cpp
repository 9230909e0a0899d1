#include "ui/mapview/HeightTools.h"

#include "edit/CellSet.h"
#include "edit/CellShapes.h"
#include "edit/HeightSculpt.h"

#include <algorithm>
#include <vector>

namespace quarnel {

namespace {

constexpr QRect kWholeMap = MapDocument::whole_map;

// What the height tools share: a stroke through the document from the press to the release, with
// a dab of the brush's square at the pressed cell and at each cell the pointer enters after it,
// so that a fast drag leaves no gaps and a pointer resting in one cell lays no more. Between
// dabs, and between strokes, the square under the pointer is outlined.
class HeightTool : public MapTool {
public:
    using MapTool::MapTool;

    void press(const Point& at) override
    {
        pointer_ = at.cell;
        if (!start(at) || !context_.document.begin_height_stroke(caption(), context_.height_bytes))
            return;
        stroking_ = true;
        last_ = at.map;
        dab(at.cell);
    }
    void move(const Point& at) override
    {
        pointer_ = at.cell;
        if (!stroking_)
            return;
        const std::vector<QPoint> cells = cells_on_line(last_, at.map);
        last_ = at.map;
        // The first is the cell of the last dab.
        for (std::size_t i = 1; i < cells.size(); ++i)
            dab(cells[i]);
    }
    void release(const Point& at) override
    {
        if (!stroking_)
            return;
        move(at);
        finish(at);
        cancel();
    }
    void cancel() override
    {
        if (!stroking_)
            return;
        stroking_ = false;
        context_.document.end_stroke();
    }
    void hover(const std::optional<Point>& at) override { pointer_ = at ? std::optional(at->cell) : std::nullopt; }
    bool busy() const override { return stroking_; }
    QRect outline() const override { return pointer_ ? square_at(*pointer_) & kWholeMap : QRect(); }

protected:
    virtual QString caption() const = 0;
    // Before the stroke begins: false for none.
    virtual bool start(const Point& at)
    {
        (void)at;
        return true;
    }
    virtual void dab(QPoint cell) = 0;
    // Before the stroke ends, let go at `at`.
    virtual void finish(const Point& at) { (void)at; }

    QRect square_at(QPoint cell) const { return brush_square(cell, context_.brush_size); }
    const ElevationMap& heights() const { return context_.document.state().elevation; }
    HeightByteChoice bytes() const { return context_.height_bytes; }
    // A dab's cells and their values, written and told.
    void put(const QRect& cells) { context_.document.put_heights(cells, values_); }

    std::vector<HeightPair> values_;

private:
    bool stroking_ = false;
    QPointF last_;
    std::optional<QPoint> pointer_;
};

// Raise, and Lower with a negative sign: each cell once a stroke.
class Shift final : public HeightTool {
public:
    Shift(ToolContext& context, int sign) : HeightTool(context), sign_(sign) {}

private:
    QString caption() const override { return sign_ > 0 ? QStringLiteral("Raise") : QStringLiteral("Lower"); }
    bool start(const Point&) override
    {
        moved_.assign(TerrainMap::cell_count, false);
        return true;
    }
    void dab(QPoint cell) override
    {
        const QRect cells = shifted_heights(heights(), square_at(cell), bytes(), sign_ * context_.height_step, values_);
        // Cells moved already keep what they took.
        const std::span<const std::uint8_t> map = heights().bytes();
        std::size_t k = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x, ++k) {
                const std::uint32_t i = CellSet::index_of(x, y);
                if (moved_[i])
                    values_[k] = {map[2 * std::size_t{i}], map[2 * std::size_t{i} + 1]};
                moved_[i] = true;
            }
        put(cells);
    }

    int sign_;
    std::vector<bool> moved_;
};

class Smooth final : public HeightTool {
public:
    using HeightTool::HeightTool;

private:
    QString caption() const override { return QStringLiteral("Smooth"); }
    void dab(QPoint cell) override { put(smoothed_heights(heights(), square_at(cell), bytes(), values_)); }
};

class Level final : public HeightTool {
public:
    using HeightTool::HeightTool;

private:
    QString caption() const override { return QStringLiteral("Level"); }
    bool start(const Point& at) override
    {
        if (!kWholeMap.contains(at.cell))
            return false;
        target_ = heights_at(heights(), at.cell);
        return true;
    }
    void dab(QPoint cell) override { put(levelled_heights(heights(), square_at(cell), bytes(), target_, values_)); }

    HeightPair target_;
};

// The cells the drag covers are gathered, and laid once, when the button is let go: the heights at
// both ends are known only then. Given up before, it lays nothing.
class Ramp final : public HeightTool {
public:
    using HeightTool::HeightTool;

private:
    QString caption() const override { return QStringLiteral("Ramp"); }
    bool start(const Point& at) override
    {
        if (!kWholeMap.contains(at.cell))
            return false;
        start_ = at.cell;
        covered_.assign(TerrainMap::cell_count, false);
        bounds_ = QRect();
        return true;
    }
    void dab(QPoint cell) override
    {
        const QRect square = square_at(cell) & kWholeMap;
        if (square.isEmpty())
            return;
        bounds_ |= square;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                covered_[CellSet::index_of(x, y)] = true;
    }
    void finish(const Point& at) override
    {
        // Let go beyond the map, the ramp ends at the nearest cell on it.
        const QPoint end(std::clamp(at.cell.x(), 1, TerrainMap::width), std::clamp(at.cell.y(), 1, TerrainMap::height));
        const HeightPair from = heights_at(heights(), start_);
        const HeightPair to = heights_at(heights(), end);
        // One put for all the cells, told once: those the drag did not cover keep what they hold.
        const QRect cells = ramp_heights(heights(), bounds_, bytes(), start_, from, end, to, values_);
        const std::span<const std::uint8_t> map = heights().bytes();
        std::size_t k = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x, ++k) {
                const std::uint32_t i = CellSet::index_of(x, y);
                if (!covered_[i])
                    values_[k] = {map[2 * std::size_t{i}], map[2 * std::size_t{i} + 1]};
            }
        put(cells);
    }

    QPoint start_;
    std::vector<bool> covered_;
    QRect bounds_;
};

}  // namespace

std::unique_ptr<MapTool> make_raise_tool(ToolContext& context) { return std::make_unique<Shift>(context, 1); }
std::unique_ptr<MapTool> make_lower_tool(ToolContext& context) { return std::make_unique<Shift>(context, -1); }
std::unique_ptr<MapTool> make_smooth_tool(ToolContext& context) { return std::make_unique<Smooth>(context); }
std::unique_ptr<MapTool> make_level_tool(ToolContext& context) { return std::make_unique<Level>(context); }
std::unique_ptr<MapTool> make_ramp_tool(ToolContext& context) { return std::make_unique<Ramp>(context); }

}  // namespace quarnel
