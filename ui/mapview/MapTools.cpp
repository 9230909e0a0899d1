#include "ui/mapview/MapTools.h"

#include "ui/mapview/CellReadout.h"
#include "ui/mapview/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace quarnel {

namespace {

bool on_map(int x, int y) { return x >= 1 && x <= TerrainMap::width && y >= 1 && y <= TerrainMap::height; }

std::uint32_t word_of(const TerrainCell& cell)
{
    std::uint32_t word = 0;
    std::memcpy(&word, static_cast<const void*>(&cell), sizeof word);
    return word;
}

// A pointer dragged far past the window still makes a line, but none longer than this far from
// the map, so that a stroke never walks millions of cells beyond it.
QPointF held_near_map(QPointF p)
{
    constexpr double kMargin = 2 * TerrainMap::width;
    return QPointF(std::clamp(p.x(), -kMargin, TerrainMap::width + kMargin),
                   std::clamp(p.y(), -kMargin, TerrainMap::height + kMargin));
}

// One bit a cell of the map, for the fill's region.
class CellBits {
public:
    CellBits() : words_(TerrainMap::cell_count / 64 + 1, 0) {}
    static std::size_t index(int x, int y)
    {
        return static_cast<std::size_t>(y - 1) * TerrainMap::width + static_cast<std::size_t>(x - 1);
    }
    bool test(int x, int y) const
    {
        const std::size_t i = index(x, y);
        return (words_[i / 64] >> (i % 64) & 1u) != 0;
    }
    void set(int x, int y)
    {
        const std::size_t i = index(x, y);
        words_[i / 64] |= std::uint64_t{1} << (i % 64);
    }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace

MapTools::MapTools(EditorState& state, EditHistory& history) : state_(state), history_(history) {}

void MapTools::start(bool heights)
{
    heights_ = heights;
    changed_ = false;
    stroke_.emplace(state_, heights ? CellParts{.heights = HeightBytes::Both} : CellParts{.terrain = true});
}

void MapTools::note(int x, int y)
{
    if (!changed_) {
        changed_ = true;
        if (heights_)
            state_.elevation_saved = 0;
        else
            state_.map_saved = 0;
    }
    stroke_->note(x, y);
}

bool MapTools::paint_cell(int x, int y)
{
    if (!on_map(x, y))
        return false;
    if (heights_) {
        const auto h = static_cast<std::uint8_t>(std::clamp(choice_.height, 0, 255));
        if (state_.elevation.first(x, y) == h && state_.elevation.second(x, y) == h)
            return false;
        note(x, y);
        state_.set_cell_height(x, y, h);
        return true;
    }
    // The panel's boxes are written by this program only; a value outside the catalogue would
    // index past it, so such a choice paints nothing.
    if (choice_.element < 1 || choice_.element > ElementCatalogue::element_count || choice_.direction < 1
        || choice_.direction > ElementCatalogue::direction_count)
        return false;
    const CellWord word(state_.catalogue.entry(choice_.direction, choice_.element));
    TerrainCell& cell = state_.terrain.cell(x, y);
    if (word_of(cell) == word.value())
        return false;
    note(x, y);
    word.store(cell);
    return true;
}

QRect MapTools::paint_line(QPointF from, QPointF to)
{
    // Every cell the segment passes through, in order, each a side's neighbour of the one before
    // (a corner passed exactly takes one of the two cells beside it too).
    from = held_near_map(from);
    to = held_near_map(to);
    int x = static_cast<int>(std::floor(from.x()));
    int y = static_cast<int>(std::floor(from.y()));
    const int end_x = static_cast<int>(std::floor(to.x()));
    const int end_y = static_cast<int>(std::floor(to.y()));
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const int step_x = dx > 0 ? 1 : -1;
    const int step_y = dy > 0 ? 1 : -1;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // How far along the segment (0 to 1) the next column and the next row begin.
    double next_x = dx == 0 ? kNever : (step_x > 0 ? x + 1 - from.x() : from.x() - x) / std::abs(dx);
    double next_y = dy == 0 ? kNever : (step_y > 0 ? y + 1 - from.y() : from.y() - y) / std::abs(dy);
    const double delta_x = dx == 0 ? kNever : 1.0 / std::abs(dx);
    const double delta_y = dy == 0 ? kNever : 1.0 / std::abs(dy);

    QRect changed;
    const auto paint = [&](int cx, int cy) {
        if (paint_cell(cx, cy))
            changed |= QRect(cx, cy, 1, 1);
    };
    paint(x, y);
    // One step a column or row crossed: exactly as many as lie between the two cells.
    while (x != end_x || y != end_y) {
        if (y == end_y || (x != end_x && next_x < next_y)) {
            x += step_x;
            next_x += delta_x;
        } else {
            y += step_y;
            next_y += delta_y;
        }
        paint(x, y);
    }
    return changed;
}

QRect MapTools::begin_stroke(QPointF point, bool heights)
{
    start(heights);
    last_point_ = point;
    return paint_line(point, point);
}

QRect MapTools::extend_stroke(QPointF point)
{
    if (!stroke_)
        return {};
    const QRect changed = paint_line(last_point_, point);
    last_point_ = point;
    return changed;
}

void MapTools::end_stroke()
{
    if (stroke_)
        finish(heights_ ? QStringLiteral("Height brush") : QStringLiteral("Brush"));
}

void MapTools::finish(const QString& caption)
{
    history_.push_stroke(caption, *stroke_);
    stroke_.reset();
}

QRect MapTools::apply_rectangle(QPoint corner1, QPoint corner2, bool heights)
{
    const QRect cells = cells_between(corner1, corner2) & QRect(1, 1, TerrainMap::width, TerrainMap::height);
    if (cells.isEmpty() || stroke_)
        return {};
    start(heights);
    QRect changed;
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x)
            if (paint_cell(x, y))
                changed |= QRect(x, y, 1, 1);
    finish(heights ? QStringLiteral("Height rectangle") : QStringLiteral("Rectangle"));
    return changed;
}

QRect MapTools::fill(int x, int y)
{
    if (!on_map(x, y) || stroke_)
        return {};
    const std::uint8_t code = state_.terrain.cell(x, y).code;
    const auto same = [&](int cx, int cy) { return state_.terrain.cell(cx, cy).code == code; };
    // The region first, a row's stretch at a time; then its cells in map order, so that the
    // step's cells need no sorting.
    CellBits region;
    QRect bounds(x, y, 1, 1);
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (region.test(sx, sy))
            continue;
        int left = sx;
        while (left > 1 && !region.test(left - 1, sy) && same(left - 1, sy))
            --left;
        int right = sx;
        while (right < TerrainMap::width && !region.test(right + 1, sy) && same(right + 1, sy))
            ++right;
        for (int cx = left; cx <= right; ++cx)
            region.set(cx, sy);
        bounds |= QRect(QPoint(left, sy), QPoint(right, sy));
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 1 || ny > TerrainMap::height)
                continue;
            // One seed for each stretch of the region beside this one.
            bool in_stretch = false;
            for (int cx = left; cx <= right; ++cx) {
                const bool open = !region.test(cx, ny) && same(cx, ny);
                if (open && !in_stretch)
                    seeds.emplace_back(cx, ny);
                in_stretch = open;
            }
        }
    }
    start(false);
    QRect changed;
    for (int cy = bounds.top(); cy <= bounds.bottom(); ++cy)
        for (int cx = bounds.left(); cx <= bounds.right(); ++cx)
            if (region.test(cx, cy) && paint_cell(cx, cy))
                changed |= QRect(cx, cy, 1, 1);
    finish(QStringLiteral("Fill"));
    return changed;
}

MapTools::Pick MapTools::pick(int x, int y) const
{
    Pick pick;
    if (!on_map(x, y))
        return pick;
    pick.height = state_.elevation.first(x, y);
    if (const std::optional<CodeMatch> found = element_of_cell(state_.catalogue, state_.terrain.cell(x, y))) {
        const std::int16_t substitute = ElementCatalogue::alias_of(static_cast<std::int16_t>(found->element));
        pick.element = substitute != 0 ? substitute : found->element;
        pick.direction = found->direction;
    }
    return pick;
}

}  // namespace quarnel
