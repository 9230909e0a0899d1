#include "edit/MapDocument.h"

#include "files/ElevationFile.h"
#include "files/MapFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace quarnel {

namespace {

ChangedParts changed_parts(CellParts parts)
{
    return {.terrain = parts.terrain,
            .first_heights = parts.heights != HeightBytes::None,
            .second_heights = parts.heights == HeightBytes::Both};
}

constexpr ChangedParts kHeights{.first_heights = true, .second_heights = true};

// Cells begin to end - 1, in map order, join the runs.
void note_change(std::vector<CellSet::Run>& runs, std::uint32_t begin, std::uint32_t end)
{
    if (!runs.empty() && runs.back().end == begin)
        runs.back().end = end;
    else
        runs.push_back({begin, end});
}
void note_change(std::vector<CellSet::Run>& runs, std::uint32_t index) { note_change(runs, index, index + 1); }

// The stretches of the run where `differs` holds join the runs: a whole map's cells are looked
// at in loops of one test each, on the path of every fill and replace.
template <typename Differs> void note_changes(std::vector<CellSet::Run>& runs, const CellSet::Run& run, Differs differs)
{
    std::uint32_t i = run.begin;
    while (i < run.end) {
        while (i < run.end && !differs(i))
            ++i;
        const std::uint32_t start = i;
        while (i < run.end && differs(i))
            ++i;
        if (start < i)
            note_change(runs, start, i);
    }
}

}  // namespace

// Tells files_changed at the end of a change when the files named or the flags differ from what
// they were at its start.
class MapDocument::FilesWatch {
public:
    explicit FilesWatch(MapDocument& document) : document_(document), before_(now()) {}
    ~FilesWatch()
    {
        if (now() != before_)
            emit document_.files_changed();
    }
    FilesWatch(const FilesWatch&) = delete;
    FilesWatch& operator=(const FilesWatch&) = delete;

private:
    struct Files {
        QString map;
        QString heights;
        bool map_is_new;
        std::int16_t map_saved;
        std::int16_t elevation_saved;
        friend bool operator==(const Files&, const Files&) = default;
    };
    Files now() const
    {
        return {document_.map_file_, document_.heights_file_, document_.map_is_new_, document_.state_.map_saved,
                document_.state_.elevation_saved};
    }

    MapDocument& document_;
    Files before_;
};

MapDocument::MapDocument(QObject* parent) : QObject(parent)
{
    connect(&history_, &EditHistory::values_put, this, &MapDocument::values_put);
}

MapDocument::~MapDocument() = default;

void MapDocument::start_up_flags()
{
    const FilesWatch files(*this);
    state_.elevation_saved = 0;
    state_.map_saved = 0;
}

void MapDocument::start_up_map(ProgressSink& progress)
{
    state_.mark_map_empty(progress);
    state_.clear_elevation(progress);
}

void MapDocument::apply_element(const QRect& cells, Direction direction, ElementId element,
                                std::optional<std::uint8_t> first_height)
{
    const FilesWatch files(*this);
    const QRect r = cells & whole_map;
    // Callers hold the element and the direction within the catalogue; anything else would index
    // past it, so it lays nothing.
    if (r.isEmpty() || !CellPaint::element(state_.catalogue, element, direction))
        return;
    const CellParts parts{.terrain = true, .heights = first_height ? HeightBytes::First : HeightBytes::None};
    bool heights_changed = false;
    history_.change_rectangle(QStringLiteral("Apply element"), r, parts, [&] {
        state_.apply_element_to_rectangle(r.left(), r.top(), r.right(), r.bottom(), direction, element);
        if (first_height)
            heights_changed = state_.set_first_height_bytes(r.left(), r.top(), r.right(), r.bottom(), *first_height);
    });
    measure_saved({.terrain = true, .heights = heights_changed ? HeightBytes::First : HeightBytes::None}, r);
    ChangedParts told = changed_parts(parts);
    told.element_laid = true;
    emit cells_changed(r, told);
}

void MapDocument::apply_height(const QRect& cells, std::uint8_t height)
{
    const FilesWatch files(*this);
    const QRect r = cells & whole_map;
    if (r.isEmpty())
        return;
    history_.change_rectangle(QStringLiteral("Apply height"), r, {.heights = HeightBytes::Both}, [&] {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                state_.set_cell_height(x, y, height);
    });
    measure_saved({.heights = HeightBytes::Both}, r);
    emit cells_changed(r, kHeights);
}

void MapDocument::new_map(ProgressSink& progress)
{
    const FilesWatch files(*this);
    history_.change_rectangle(QStringLiteral("New map"), whole_map, {.terrain = true},
                              [&] { state_.fill_new_map(progress); });
    map_file_.clear();
    map_is_new_ = true;
    measure_saved({.terrain = true});
    emit cells_changed(whole_map, {.terrain = true});
}

void MapDocument::replace_heights(const QString& caption, ElevationMap heights)
{
    const FilesWatch files(*this);
    history_.change_rectangle(caption, whole_map, {.heights = HeightBytes::Both},
                              [&] { state_.elevation = std::move(heights); });
    measure_saved({.heights = HeightBytes::Both});
    emit cells_changed(whole_map, kHeights);
}

QRect MapDocument::replace_terrain(const QString& caption, const TerrainMap& terrain, const CellSet* within)
{
    const TerrainCell* now = state_.terrain.cells().data();
    const TerrainCell* next = terrain.cells().data();
    const auto differs = [&](std::uint32_t i) { return CellWord::of(now[i]) != CellWord::of(next[i]); };
    Changes changes;
    if (within == nullptr)
        note_changes(changes.runs, {0, TerrainMap::cell_count}, differs);
    else
        for (const CellSet::Run& run : within->runs())
            note_changes(changes.runs, run, differs);
    changes.parts.terrain = true;
    return make_changes(caption, std::move(changes), [&](const auto& runs, const auto&) {
        TerrainCell* into = state_.terrain.cells().data();
        for (const CellSet::Run& run : runs)
            std::memcpy(static_cast<void*>(into + run.begin), next + run.begin,
                        (run.end - run.begin) * sizeof(TerrainCell));
    });
}

bool MapDocument::open_map(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    history_.begin_change(QStringLiteral("Open map"), whole_map, {.terrain = true});
    const bool done = read_map_file(path, state_, progress, messages, map_stamp_);
    // A read that fails changes nothing, and is no step.
    history_.finish_change(done);
    if (!done)
        return false;
    history_.map_matches_file();
    map_file_ = path;
    map_is_new_ = false;
    measure_saved({.terrain = true});
    emit cells_changed(whole_map, {.terrain = true});
    return true;
}

bool MapDocument::open_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    history_.begin_change(QStringLiteral("Open elevation"), whole_map, {.heights = HeightBytes::Both});
    const bool done = read_elevation_file(path, state_, progress, messages, heights_stamp_);
    history_.finish_change(done);
    if (!done)
        return false;
    history_.elevation_matches_file();
    heights_file_ = path;
    measure_saved({.heights = HeightBytes::Both});
    emit cells_changed(whole_map, kHeights);
    return true;
}

bool MapDocument::save_map(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    if (!write_map_file(path, state_, progress, messages, map_stamp_))
        return false;
    history_.map_matches_file();
    map_file_ = path;
    map_is_new_ = false;
    measure_saved({.terrain = true});
    return true;
}

bool MapDocument::save_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    if (!write_elevation_file(path, state_, progress, messages, heights_stamp_))
        return false;
    history_.elevation_matches_file();
    heights_file_ = path;
    measure_saved({.heights = HeightBytes::Both});
    return true;
}

bool MapDocument::begin_stroke(const QString& caption, const CellPaint& paint)
{
    if (in_stroke())
        return false;
    stroke_.emplace(Stroke{caption, paint, StrokeRecorder(state_, paint.parts())});
    return true;
}

QRect MapDocument::paint_stroke(std::span<const QPoint> cells)
{
    if (!stroke_)
        return {};
    const FilesWatch files(*this);
    int left = TerrainMap::width + 1, right = 0, top = TerrainMap::height + 1, bottom = 0;
    for (const QPoint& cell : cells) {
        if (!whole_map.contains(cell))
            continue;
        const std::uint32_t index = CellSet::index_of(cell.x(), cell.y());
        if (!may_paint(index) || !stroke_->paint.differs(state_, index))
            continue;
        stroke_->recorder.note(cell.x(), cell.y());
        stroke_->paint.write(state_, index);
        left = std::min(left, cell.x());
        right = std::max(right, cell.x());
        top = std::min(top, cell.y());
        bottom = std::max(bottom, cell.y());
    }
    if (right == 0)
        return {};
    const QRect changed(QPoint(left, top), QPoint(right, bottom));
    measure_saved(stroke_->paint.parts(), changed);
    emit cells_changed(changed, changed_parts(stroke_->paint.parts()));
    return changed;
}

void MapDocument::end_stroke()
{
    if (stroke_) {
        history_.push_stroke(stroke_->caption, stroke_->recorder);
        stroke_.reset();
    }
    if (height_stroke_) {
        history_.push_stroke(height_stroke_->caption, height_stroke_->recorder);
        height_stroke_.reset();
    }
}

bool MapDocument::begin_height_stroke(const QString& caption, HeightByteChoice bytes)
{
    if (in_stroke())
        return false;
    // Only the first bytes are kept for a stroke of them alone; the second alone keeps both.
    const CellParts parts{.heights = bytes == HeightByteChoice::first ? HeightBytes::First : HeightBytes::Both};
    height_stroke_.emplace(HeightStroke{caption, bytes, StrokeRecorder(state_, parts)});
    return true;
}

QRect MapDocument::put_heights(const QRect& cells, std::span<const HeightPair> values)
{
    const std::size_t area = cells.isEmpty() ? 0 : static_cast<std::size_t>(cells.width()) * cells.height();
    if (!height_stroke_ || area == 0 || !whole_map.contains(cells) || values.size() != area)
        return {};
    const FilesWatch files(*this);
    HeightStroke& stroke = *height_stroke_;
    // The bytes written, as a pair lies in memory: each pair is compared, noted and written as one
    // value, a row of up to 64 cells at a time.
    const std::uint8_t chosen[2] = {std::uint8_t(stroke.bytes != HeightByteChoice::second ? 0xFF : 0),
                                    std::uint8_t(stroke.bytes != HeightByteChoice::first ? 0xFF : 0)};
    std::uint16_t mask = 0;
    std::memcpy(&mask, chosen, sizeof mask);
    std::uint8_t* map = state_.elevation.bytes().data();
    std::uint16_t changed_bytes = 0;
    int left = TerrainMap::width + 1, right = 0, top = TerrainMap::height + 1, bottom = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const HeightPair* row = values.data() + static_cast<std::size_t>(y - cells.top()) * cells.width();
        for (int x = cells.left(); x <= cells.right(); x += 64) {
            const int n = std::min(64, cells.right() - x + 1);
            const std::uint32_t first = CellSet::index_of(x, y);
            std::uint8_t* pairs = map + 2 * std::size_t{first};
            const HeightPair* wanted = row + (x - cells.left());
            // While cells are selected, only they change.
            const std::uint64_t allowed
                = selection_.empty() ? ~std::uint64_t{0} : bits_from(selection_.row(y), x - 1, n);
            if (allowed == 0)
                continue;
            std::uint64_t changed = 0;
            for (int i = 0; i < n; ++i) {
                std::uint16_t old = 0, want = 0;
                std::memcpy(&old, pairs + 2 * i, sizeof old);
                std::memcpy(&want, wanted + i, sizeof want);
                const auto differ = static_cast<std::uint16_t>((old ^ want) & mask & -(allowed >> i & 1));
                changed |= std::uint64_t{differ != 0} << i;
                changed_bytes |= differ;
            }
            if (changed == 0)
                continue;
            stroke.recorder.note_run(first, changed);
            for (int i = 0; i < n; ++i) {
                std::uint16_t old = 0, want = 0;
                std::memcpy(&old, pairs + 2 * i, sizeof old);
                std::memcpy(&want, wanted + i, sizeof want);
                const auto now = static_cast<std::uint16_t>(old ^ ((old ^ want) & mask & -(allowed >> i & 1)));
                std::memcpy(pairs + 2 * i, &now, sizeof now);
            }
            left = std::min(left, x + std::countr_zero(changed));
            right = std::max(right, x + 63 - std::countl_zero(changed));
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right == 0)
        return {};
    std::uint8_t told_bytes[2];
    std::memcpy(told_bytes, &changed_bytes, sizeof told_bytes);
    const QRect changed(QPoint(left, top), QPoint(right, bottom));
    measure_saved(stroke.recorder.parts(), changed);
    emit cells_changed(changed, {.first_heights = told_bytes[0] != 0, .second_heights = told_bytes[1] != 0});
    return changed;
}

template <typename Write> QRect MapDocument::make_changes(const QString& caption, Changes changes, Write write)
{
    if (changes.runs.empty())
        return {};
    const FilesWatch files(*this);
    const ChangedParts told = changes.parts;
    const CellParts parts{.terrain = told.terrain,
                          .heights = told.second_heights  ? HeightBytes::Both
                                     : told.first_heights ? HeightBytes::First
                                                          : HeightBytes::None};
    CellSet cells = CellSet::from_runs(changes.runs);
    const QRect bounds = cells.bounds();
    history_.paint_cells(caption, std::move(cells), parts, [&] { write(changes.runs, changes.places); });
    measure_saved(parts, bounds);
    emit cells_changed(bounds, told);
    return bounds;
}

QRect MapDocument::paint_cells(const QString& caption, const CellSet& cells, const CellPaint& paint)
{
    Changes changes;
    const TerrainCell* map = state_.terrain.cells().data();
    const std::optional<std::uint32_t> word = paint.terrain_word();
    for (const CellSet::Run& run : cells.runs()) {
        if (!selection_.empty())
            note_changes(changes.runs, run, [&](std::uint32_t i) { return may_paint(i) && paint.differs(state_, i); });
        else if (word)
            note_changes(changes.runs, run, [&](std::uint32_t i) { return CellWord::of(map[i]) != *word; });
        else
            note_changes(changes.runs, run, [&](std::uint32_t i) { return paint.differs(state_, i); });
    }
    changes.parts = changed_parts(paint.parts());
    return make_changes(caption, std::move(changes), [&](const auto& runs, const auto&) { paint.write(state_, runs); });
}

QRect MapDocument::paste(const QString& caption, const CellClip& clip, QPoint corner)
{
    Changes changes;
    const std::uint8_t* heights = state_.elevation.bytes().data();
    const TerrainCell* map = state_.terrain.cells().data();
    for (int j = 0; j < clip.height(); ++j) {
        const int y = corner.y() + j;
        std::size_t k = clip.row_start(j);
        for (int i = 0; i < clip.width(); ++i) {
            if (!clip.holds(i, j))
                continue;
            const std::size_t at = k++;
            const int x = corner.x() + i;
            if (!whole_map.contains(x, y))
                continue;
            const std::uint32_t index = CellSet::index_of(x, y);
            const std::uint16_t pair = clip.heights(at);
            const bool word = CellWord::of(map[index]) != clip.word(at);
            const bool first = heights[2 * std::size_t{index}] != (pair & 0xFF);
            const bool second = heights[2 * std::size_t{index} + 1] != (pair >> 8);
            if (!word && !first && !second)
                continue;
            note_change(changes.runs, index);
            changes.places.push_back(static_cast<std::uint32_t>(at));
            changes.parts.terrain = changes.parts.terrain || word;
            changes.parts.first_heights = changes.parts.first_heights || first;
            changes.parts.second_heights = changes.parts.second_heights || second;
        }
    }
    return make_changes(caption, std::move(changes), [&](const auto& runs, const std::vector<std::uint32_t>& places) {
        TerrainCell* cells = state_.terrain.cells().data();
        std::uint8_t* bytes = state_.elevation.bytes().data();
        std::size_t n = 0;
        for (const CellSet::Run& run : runs)
            for (std::uint32_t i = run.begin; i < run.end; ++i, ++n) {
                const std::uint16_t pair = clip.heights(places[n]);
                CellWord::store(clip.word(places[n]), cells[i]);
                bytes[2 * std::size_t{i}] = static_cast<std::uint8_t>(pair & 0xFF);
                bytes[2 * std::size_t{i} + 1] = static_cast<std::uint8_t>(pair >> 8);
            }
    });
}

QRect MapDocument::lay_sea(const QString& caption, const CellSet& cells)
{
    const CellWord::Word word = state_.new_map_sea().value();
    const CellPaint sea = CellPaint::terrain(state_.new_map_sea());
    const TerrainCell* map = state_.terrain.cells().data();
    Changes changes;
    for (const CellSet::Run& run : cells.runs())
        note_changes(changes.runs, run, [&](std::uint32_t i) { return CellWord::of(map[i]) != word; });
    changes.parts.terrain = true;
    return make_changes(caption, std::move(changes), [&](const auto& runs, const auto&) { sea.write(state_, runs); });
}

std::size_t MapDocument::replace(const QString& caption, const CellSet& cells, const std::array<bool, 256>& codes,
                                 const CellPaint& paint)
{
    // One pass over the codes, the cell word compared only where the code is one of them.
    const std::optional<std::uint32_t> word = paint.terrain_word();
    if (!word)
        return 0;
    Changes changes;
    changes.runs.reserve(1024);
    const TerrainCell* map = state_.terrain.cells().data();
    for (const CellSet::Run& run : cells.runs())
        note_changes(changes.runs, run,
                     [&](std::uint32_t i) { return codes[map[i].code] && CellWord::of(map[i]) != *word; });
    std::size_t count = 0;
    for (const CellSet::Run& run : changes.runs)
        count += run.end - run.begin;
    changes.parts = changed_parts(paint.parts());
    make_changes(caption, std::move(changes), [&](const auto& runs, const auto&) { paint.write(state_, runs); });
    return count;
}

void MapDocument::selection_after(const QRect& before) { emit selection_changed(before | selection_.bounds()); }

void MapDocument::select(const QRect& cells, CellSelection::Combine how)
{
    const CellSelection before = selection_;
    selection_.combine(cells, how);
    if (!(selection_ == before))
        selection_after(before.bounds());
}

void MapDocument::select(const CellSet& cells, CellSelection::Combine how)
{
    const CellSelection before = selection_;
    selection_.combine(cells, how);
    if (!(selection_ == before))
        selection_after(before.bounds());
}

void MapDocument::select_all()
{
    if (selection_.count() == static_cast<std::size_t>(TerrainMap::cell_count))
        return;
    const QRect before = selection_.bounds();
    selection_.select_all();
    selection_after(before);
}

void MapDocument::select_none()
{
    if (selection_.empty())
        return;
    const QRect before = selection_.bounds();
    selection_.clear();
    selection_after(before);
}

void MapDocument::measure_saved(CellParts parts, const QRect& written)
{
    // The map of New map belongs to no file, whatever it holds, until it is saved.
    if (parts.terrain)
        state_.map_saved = !map_file_.isEmpty() && history_.map_as_in_file(written) ? 1 : 0;
    if (parts.heights != HeightBytes::None)
        state_.elevation_saved = !heights_file_.isEmpty() && history_.elevation_as_in_file(written) ? 1 : 0;
}

void MapDocument::values_put(const QRect& cells, CellParts parts)
{
    const FilesWatch files(*this);
    measure_saved(parts, cells);
    emit cells_changed(cells, changed_parts(parts));
}

}  // namespace quarnel
