#include "edit/MapDocument.h"

#include "files/ElevationFile.h"
#include "files/MapFile.h"

#include <algorithm>
#include <utility>

namespace quarnel {

namespace {

ChangedParts changed_parts(CellParts parts)
{
    return {.terrain = parts.terrain,
            .first_heights = parts.heights != HeightBytes::None,
            .second_heights = parts.heights == HeightBytes::Both};
}

constexpr ChangedParts kHeights{.first_heights = true, .second_heights = true};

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
    state_.map_saved = 0;
    const QRect r = cells & whole_map;
    // Callers hold the element and the direction within the catalogue; anything else would index
    // past it, so it lays nothing.
    if (r.isEmpty() || !CellPaint::element(state_.catalogue, element, direction))
        return;
    const CellParts parts{.terrain = true, .heights = first_height ? HeightBytes::First : HeightBytes::None};
    history_.change_rectangle(QStringLiteral("Apply element"), r, parts, [&] {
        state_.apply_element_to_rectangle(r.left(), r.top(), r.right(), r.bottom(), direction, element);
        // The first height bytes are part of the heights file: a change there is unsaved work.
        if (first_height && state_.set_first_height_bytes(r.left(), r.top(), r.right(), r.bottom(), *first_height))
            state_.elevation_saved = 0;
    });
    ChangedParts told = changed_parts(parts);
    told.element_laid = true;
    emit cells_changed(r, told);
}

void MapDocument::apply_height(const QRect& cells, std::uint8_t height)
{
    const FilesWatch files(*this);
    state_.elevation_saved = 0;
    const QRect r = cells & whole_map;
    if (r.isEmpty())
        return;
    history_.change_rectangle(QStringLiteral("Apply height"), r, {.heights = HeightBytes::Both}, [&] {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                state_.set_cell_height(x, y, height);
    });
    emit cells_changed(r, kHeights);
}

void MapDocument::new_map(ProgressSink& progress)
{
    const FilesWatch files(*this);
    history_.change_rectangle(QStringLiteral("New map"), whole_map, {.terrain = true},
                              [&] { state_.fill_new_map(progress); });
    map_file_.clear();
    map_is_new_ = true;
    emit cells_changed(whole_map, {.terrain = true});
}

void MapDocument::replace_heights(const QString& caption, ElevationMap heights)
{
    const FilesWatch files(*this);
    history_.change_rectangle(caption, whole_map, {.heights = HeightBytes::Both}, [&] {
        state_.elevation = std::move(heights);
        state_.elevation_saved = 0;
    });
    emit cells_changed(whole_map, kHeights);
}

bool MapDocument::open_map(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    history_.begin_change(QStringLiteral("Open map"), whole_map, {.terrain = true});
    const bool done = read_map_file(path, state_, progress, messages);
    // A read that fails changes nothing, and is no step.
    history_.finish_change(done);
    if (!done)
        return false;
    history_.map_matches_file();
    map_file_ = path;
    map_is_new_ = false;
    emit cells_changed(whole_map, {.terrain = true});
    return true;
}

bool MapDocument::open_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    history_.begin_change(QStringLiteral("Open elevation"), whole_map, {.heights = HeightBytes::Both});
    const bool done = read_elevation_file(path, state_, progress, messages);
    history_.finish_change(done);
    if (!done)
        return false;
    history_.elevation_matches_file();
    heights_file_ = path;
    emit cells_changed(whole_map, kHeights);
    return true;
}

bool MapDocument::save_map(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    if (!write_map_file(path, state_, progress, messages))
        return false;
    history_.map_matches_file();
    map_file_ = path;
    map_is_new_ = false;
    return true;
}

bool MapDocument::save_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const FilesWatch files(*this);
    if (!write_elevation_file(path, state_, progress, messages))
        return false;
    history_.elevation_matches_file();
    heights_file_ = path;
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
        if (!stroke_->paint.differs(state_, index))
            continue;
        if (!stroke_->changed) {
            stroke_->changed = true;
            clear_saved(stroke_->paint.parts());
        }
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

QRect MapDocument::put_heights(std::span<const HeightPut> cells)
{
    if (!height_stroke_)
        return {};
    const FilesWatch files(*this);
    HeightStroke& stroke = *height_stroke_;
    const bool first = stroke.bytes != HeightByteChoice::second;
    const bool second = stroke.bytes != HeightByteChoice::first;
    std::uint8_t* bytes = state_.elevation.bytes().data();
    ChangedParts told;
    int left = TerrainMap::width + 1, right = 0, top = TerrainMap::height + 1, bottom = 0;
    for (const HeightPut& put : cells) {
        if (put.index >= static_cast<std::uint32_t>(TerrainMap::cell_count))
            continue;
        std::uint8_t* pair = bytes + 2 * std::size_t{put.index};
        const bool first_changes = first && pair[0] != put.heights.first;
        const bool second_changes = second && pair[1] != put.heights.second;
        if (!first_changes && !second_changes)
            continue;
        if (!stroke.changed) {
            stroke.changed = true;
            clear_saved({.heights = HeightBytes::Both});
        }
        const int x = static_cast<int>(put.index % TerrainMap::width) + 1;
        const int y = static_cast<int>(put.index / TerrainMap::width) + 1;
        stroke.recorder.note(x, y);
        if (first_changes)
            pair[0] = put.heights.first;
        if (second_changes)
            pair[1] = put.heights.second;
        told.first_heights = told.first_heights || first_changes;
        told.second_heights = told.second_heights || second_changes;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (right == 0)
        return {};
    const QRect changed(QPoint(left, top), QPoint(right, bottom));
    emit cells_changed(changed, told);
    return changed;
}

QRect MapDocument::paint_cells(const QString& caption, CellSet cells, const CellPaint& paint)
{
    const auto any_differs = [&] {
        for (const CellSet::Run& run : cells.runs())
            for (std::uint32_t i = run.begin; i < run.end; ++i)
                if (paint.differs(state_, i))
                    return true;
        return false;
    };
    if (!any_differs())
        return {};
    const FilesWatch files(*this);
    clear_saved(paint.parts());
    const QRect bounds = cells.bounds();
    const CellSet written = cells;
    history_.paint_cells(caption, std::move(cells), paint.parts(), [&] { paint.write(state_, written); });
    emit cells_changed(bounds, changed_parts(paint.parts()));
    return bounds;
}

void MapDocument::clear_saved(CellParts parts)
{
    if (parts.terrain)
        state_.map_saved = 0;
    if (parts.heights != HeightBytes::None)
        state_.elevation_saved = 0;
}

void MapDocument::values_put(const QRect& cells, CellParts parts)
{
    const FilesWatch files(*this);
    state_.map_saved = history_.map_as_in_file() ? 1 : 0;
    state_.elevation_saved = history_.elevation_as_in_file() ? 1 : 0;
    emit cells_changed(cells, changed_parts(parts));
}

}  // namespace quarnel
