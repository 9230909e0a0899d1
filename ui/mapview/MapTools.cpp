#include "ui/mapview/MapTools.h"

#include "ui/mapview/CellReadout.h"
#include "ui/mapview/MapViewport.h"

#include <algorithm>
#include <array>
#include <bit>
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

// One bit a cell of a row, column x in bit x - 1: the fill works on 64 cells at a time.
constexpr int kRowWords = (TerrainMap::width + 63) / 64;
using RowBits = std::array<std::uint64_t, kRowWords>;

// The first column from c (0-based) whose bit is set (or, for set false, clear); the row's
// width when none is.
int first_with(const RowBits& row, int c, bool set)
{
    for (int w = c / 64; w < kRowWords; ++w) {
        std::uint64_t bits = set ? row[static_cast<std::size_t>(w)] : ~row[static_cast<std::size_t>(w)];
        if (w == c / 64)
            bits &= ~std::uint64_t{0} << (c % 64);
        if (bits != 0)
            return std::min(w * 64 + std::countr_zero(bits), TerrainMap::width);
    }
    return TerrainMap::width;
}
int first_clear(const RowBits& row, int c) { return first_with(row, c, false); }
int first_set(const RowBits& row, int c) { return first_with(row, c, true); }

// The last column up to c whose bit is clear; -1 when none is.
int last_clear(const RowBits& row, int c)
{
    for (int w = c / 64; w >= 0; --w) {
        std::uint64_t clear = ~row[static_cast<std::size_t>(w)];
        if (w == c / 64 && c % 64 != 63)
            clear &= (std::uint64_t{1} << (c % 64 + 1)) - 1;
        if (clear != 0)
            return w * 64 + 63 - std::countl_zero(clear);
    }
    return -1;
}

void set_columns(RowBits& row, int first, int last)
{
    for (int w = first / 64; w <= last / 64; ++w) {
        const int from = w == first / 64 ? first % 64 : 0;
        const int to = w == last / 64 ? last % 64 : 63;
        const std::uint64_t upto = to == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
        row[static_cast<std::size_t>(w)] |= upto & (~std::uint64_t{0} << from);
    }
}

}  // namespace

MapTools::MapTools(EditorState& state, EditHistory& history) : state_(state), history_(history) {}

bool MapTools::start(bool heights)
{
    heights_ = heights;
    changed_ = false;
    height_ = static_cast<std::uint8_t>(std::clamp(choice_.height, 0, 255));
    // The panel's boxes are written by this program only; a value outside the catalogue would
    // index past it, so such a choice lays nothing.
    if (heights)
        return true;
    if (choice_.element < 1 || choice_.element > ElementCatalogue::element_count || choice_.direction < 1
        || choice_.direction > ElementCatalogue::direction_count)
        return false;
    word_ = CellWord(state_.catalogue.entry(choice_.direction, choice_.element)).value();
    return true;
}

bool MapTools::differs(std::uint32_t index) const
{
    if (heights_) {
        const std::uint8_t* pair = state_.elevation.bytes().data() + 2 * std::size_t{index};
        return pair[0] != height_ || pair[1] != height_;
    }
    return word_of(state_.terrain.cells()[index]) != word_;
}

void MapTools::write(std::uint32_t index)
{
    if (heights_) {
        std::uint8_t* pair = state_.elevation.bytes().data() + 2 * std::size_t{index};
        pair[0] = pair[1] = height_;
    } else {
        CellWord::store(word_, state_.terrain.cells()[index]);
    }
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
    const std::uint32_t index = CellSet::index_of(x, y);
    if (!differs(index))
        return false;
    note(x, y);
    write(index);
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

    int left = TerrainMap::width + 1, right = 0, top = TerrainMap::height + 1, bottom = 0;
    const auto paint = [&](int cx, int cy) {
        if (!paint_cell(cx, cy))
            return;
        left = std::min(left, cx);
        right = std::max(right, cx);
        top = std::min(top, cy);
        bottom = std::max(bottom, cy);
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
    return right == 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect MapTools::begin_stroke(QPointF point, bool heights)
{
    last_point_ = point;
    if (stroke_ || !start(heights))
        return {};
    stroke_.emplace(state_, heights ? CellParts{.heights = HeightBytes::Both} : CellParts{.terrain = true});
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
    if (!stroke_)
        return;
    history_.push_stroke(heights_ ? QStringLiteral("Height brush") : QStringLiteral("Brush"), *stroke_);
    stroke_.reset();
}

bool MapTools::paint_set(const QString& caption, CellSet cells)
{
    // A stroke that would change nothing is no step and leaves the saved flags as they are.
    const auto any_differs = [&] {
        for (const CellSet::Run& run : cells.runs())
            for (std::uint32_t i = run.begin; i < run.end; ++i)
                if (differs(i))
                    return true;
        return false;
    };
    if (!any_differs())
        return false;
    // The writes, a run at a time.
    const auto write_runs = [this](const CellSet& set) {
        if (heights_) {
            std::uint8_t* bytes = state_.elevation.bytes().data();
            for (const CellSet::Run& run : set.runs())
                std::fill(bytes + 2 * std::size_t{run.begin}, bytes + 2 * std::size_t{run.end}, height_);
            return;
        }
        // A row's worth of the word, copied a block at a time.
        std::array<CellWord::Word, TerrainMap::width> words;
        words.fill(word_);
        TerrainCell* map = state_.terrain.cells().data();
        for (const CellSet::Run& run : set.runs())
            for (std::uint32_t i = run.begin; i < run.end; i += TerrainMap::width) {
                const std::uint32_t n = std::min<std::uint32_t>(run.end - i, TerrainMap::width);
                std::memcpy(static_cast<void*>(map + i), words.data(), n * sizeof(CellWord::Word));
            }
    };
    if (heights_)
        state_.elevation_saved = 0;
    else
        state_.map_saved = 0;
    const CellSet written = cells;
    history_.paint_cells(caption, std::move(cells),
                         heights_ ? CellParts{.heights = HeightBytes::Both} : CellParts{.terrain = true},
                         [&] { write_runs(written); });
    return true;
}

QRect MapTools::apply_rectangle(QPoint corner1, QPoint corner2, bool heights)
{
    const QRect cells = cells_between(corner1, corner2) & QRect(1, 1, TerrainMap::width, TerrainMap::height);
    if (cells.isEmpty() || stroke_ || !start(heights))
        return {};
    return paint_set(heights ? QStringLiteral("Height rectangle") : QStringLiteral("Rectangle"),
                     CellSet::rectangle(cells))
               ? cells
               : QRect();
}

QRect MapTools::fill(int x, int y)
{
    if (!on_map(x, y) || stroke_ || !start(false))
        return {};
    // Which cells hold the code, and which of them the region has taken so far, as bits a row.
    const std::uint8_t code = state_.terrain.cell(x, y).code;
    std::vector<RowBits> same(TerrainMap::height, RowBits{});
    std::vector<RowBits> region(TerrainMap::height, RowBits{});
    static_assert(TerrainMap::width % 64 == 0, "a row is whole words of bits");
    // A byte for each of 64 cells, from their words read whole so that the loop widens, then eight
    // of those bytes (each 0 or 1) into eight bits by one multiplication.
    const TerrainCell* cell = state_.terrain.cells().data();
    for (RowBits& row : same)
        for (std::uint64_t& word : row) {
            std::array<std::uint8_t, 64> equal;
            for (std::size_t b = 0; b < equal.size(); ++b) {
                CellWord::Word w;
                std::memcpy(&w, static_cast<const void*>(cell + b), sizeof w);
                equal[b] = static_cast<std::uint8_t>((w >> CellWord::code_shift & 0xFFu) == code);
            }
            std::uint64_t bits = 0;
            for (std::size_t g = 0; g < 8; ++g) {
                std::uint64_t eight;
                std::memcpy(&eight, equal.data() + 8 * g, sizeof eight);
                bits |= (eight * 0x0102040810204080u) >> 56 << (8 * g);
            }
            word = bits;
            cell += 64;
        }
    const auto open = [&](std::size_t r) {
        RowBits o;
        for (std::size_t w = 0; w < o.size(); ++w)
            o[w] = same[r][w] & ~region[r][w];
        return o;
    };
    // A row's stretch at a time, from seeds (0-based column, row) that the region does not hold.
    std::vector<std::pair<int, int>> seeds{{x - 1, y - 1}};
    int top = y - 1, bottom = y - 1;
    while (!seeds.empty()) {
        const auto [sc, sr] = seeds.back();
        seeds.pop_back();
        const RowBits row = open(static_cast<std::size_t>(sr));
        if ((row[static_cast<std::size_t>(sc / 64)] >> (sc % 64) & 1) == 0)
            continue;
        const int left = last_clear(row, sc) + 1;
        const int right = first_clear(row, sc) - 1;
        set_columns(region[static_cast<std::size_t>(sr)], left, right);
        top = std::min(top, sr);
        bottom = std::max(bottom, sr);
        for (const int nr : {sr - 1, sr + 1}) {
            if (nr < 0 || nr >= TerrainMap::height)
                continue;
            // One seed for each stretch of the region's cells beside this one.
            const RowBits beside = open(static_cast<std::size_t>(nr));
            for (int c = first_set(beside, left); c <= right; c = first_set(beside, first_clear(beside, c)))
                seeds.emplace_back(c, nr);
        }
    }
    // The region's stretches in map order.
    std::vector<CellSet::Run> runs;
    for (int r = top; r <= bottom; ++r) {
        const RowBits& row = region[static_cast<std::size_t>(r)];
        for (int c = first_set(row, 0); c < TerrainMap::width; c = first_set(row, c)) {
            const int end = first_clear(row, c);
            const auto first = static_cast<std::uint32_t>(r * TerrainMap::width);
            runs.push_back({first + static_cast<std::uint32_t>(c), first + static_cast<std::uint32_t>(end)});
            c = end;
        }
    }
    CellSet cells = CellSet::from_runs(runs);
    const QRect bounds = cells.bounds();
    return paint_set(QStringLiteral("Fill"), std::move(cells)) ? bounds : QRect();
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
