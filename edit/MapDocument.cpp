/*
 * Carries out the edits of a map's cells, from single rectangles to strokes, fills, pastes and
 * replaces, on the terrain and heights in state_. An edit finds the cells it would really change,
 * has history_ keep their old values while it writes, measures the saved flags again and then
 * emits cells_changed. Set-based edits meet in tell_changes, which keeps that order for them;
 * strokes write dab by dab and become one step in end_stroke. Undo and redo come back through
 * values_put. A FilesWatch at the top of a change compares file names and flags when the change is
 * over.
 */
#include "edit/MapDocument.h"

#include "edit/CellShapes.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarnel {

namespace {

// HeightBytes has no value for the second byte alone, so a change kept as Both is told as a change
// of both bytes, even where just the second one moved.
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
    // Only the last run is looked at, so callers must bring cells in ascending order. After {5,
    // 6}, cell 6 lengthens the run to {5, 7}, while cell 8 starts {8, 9}.
    if (!runs.empty() && runs.back().end == begin)
        runs.back().end = end;
    else
        runs.push_back({begin, end});
}
void note_change(std::vector<CellSet::Run>& runs, std::uint32_t index) { note_change(runs, index, index + 1); }

// The set bits of `bits`, cell i + k in bit k, join the runs.
void note_bits(std::vector<CellSet::Run>& runs, std::uint32_t i, std::uint64_t bits)
{
    // Each turn takes the lowest stretch of ones. For bits 0110 start is 1, two ones follow, so
    // end is 3 and cells i + 1 to i + 2 join the runs.
    while (bits != 0) {
        const auto start = static_cast<std::uint32_t>(std::countr_zero(bits));
        const auto end = static_cast<std::uint32_t>(std::countr_one(bits >> start)) + start;
        note_change(runs, i + start, i + end);
        // Clears the stretch just noted and all below it. A stretch that reaches bit 63 has end
        // 64, and shifting a 64-bit value by 64 is undefined, so that case gives 0 directly.
        bits = end == 64 ? 0 : bits & (~std::uint64_t{0} << end);
    }
}

// Which of 64 cells from i `differs` holds for, cell i + k in bit k: a byte each, which the
// compiler widens where `differs` makes no branch, then eight bytes into eight bits by one
// multiplication.
template <typename Differs> std::uint64_t differing_bits(std::uint32_t i, Differs differs)
{
    std::uint8_t differ[64];
    for (std::uint32_t k = 0; k < 64; ++k)
        differ[k] = differs(i + k) ? 1 : 0;
    std::uint64_t bits = 0;
    for (std::uint32_t g = 0; g < 8; ++g) {
        std::uint64_t eight;
        std::memcpy(&eight, differ + 8 * g, sizeof eight);
        // Byte j, worth 0 or 1, lies at bit 8j and meets the factor's bit 56 - 7j, which puts it
        // at bit 56 + j; no two partial products share a bit, so nothing carries into the top
        // byte. Bytes 0 and 3 set give 0x09. This counts on the byte at the lowest address being
        // the word's lowest.
        bits |= (eight * 0x0102040810204080u) >> 56 << (8 * g);
    }
    return bits;
}

// The stretches of the run where `differs` holds join the runs: a whole map's cells are looked
// at on the path of every fill and replace, 64 at a time into bits (by `block`, given the first
// cell), whose stretches are found a word at a time.
template <typename Differs, typename Block>
void note_changes(std::vector<CellSet::Run>& runs, const CellSet::Run& run, Differs differs, Block block)
{
    // i never passes run.end, so the unsigned difference in the loop's test can't wrap round, and
    // `block` is called only where 64 whole cells remain in the run.
    std::uint32_t i = run.begin;
    for (; run.end - i >= 64; i += 64)
        note_bits(runs, i, block(i));
    // The last 0 to 63 cells are asked one by one, since a block would read past the run and, at
    // the end of the map, past the cells. A run of 150 cells takes two blocks and 22 single cells.
    std::uint64_t bits = 0;
    for (std::uint32_t k = 0; i + k < run.end; ++k)
        bits |= std::uint64_t{differs(i + k) ? 1u : 0u} << k;
    // A stretch cut by a border between blocks comes out whole, because note_change lengthens the
    // run that ends where the next stretch begins.
    note_bits(runs, i, bits);
}
template <typename Differs> void note_changes(std::vector<CellSet::Run>& runs, const CellSet::Run& run, Differs differs)
{
    note_changes(runs, run, differs, [&](std::uint32_t i) { return differing_bits(i, differs); });
}

// Which of 64 cells hold one of four codes (given as they lie in a word) and a word other than
// `word`: four cells a compare where the processor has SSE2, for a replace over the whole map.
std::uint64_t replaced_bits(const TerrainCell* cells, const std::array<CellWord::Word, 4>& codes, CellWord::Word word)
{
    // The code is masked where it lies and not shifted down, which is why the codes given must
    // already be shifted up by code_shift.
    const CellWord::Word code_mask = CellWord::Word{0xFF} << CellWord::code_shift;
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(code_mask));
    const __m128i whole = _mm_set1_epi32(static_cast<int>(word));
    __m128i code[4];
    for (std::size_t c = 0; c < codes.size(); ++c)
        code[c] = _mm_set1_epi32(static_cast<int>(codes[c]));
    for (int g = 0; g < 4; ++g) {
        __m128i hit[4];
        for (int q = 0; q < 4; ++q) {
            // Cells are loaded without asking for alignment, as a run may start at any cell. Group
            // g and quarter q cover cells 16g + 4q to 16g + 4q + 3.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16 * g + 4 * q));
            const __m128i c = _mm_and_si128(v, mask);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(c, code[0]), _mm_cmpeq_epi32(c, code[1])),
                                             _mm_or_si128(_mm_cmpeq_epi32(c, code[2]), _mm_cmpeq_epi32(c, code[3])));
            // andnot inverts its first operand: a lane stays all ones where the code is one of the
            // four and the whole word isn't yet the new one.
            hit[q] = _mm_andnot_si128(_mm_cmpeq_epi32(v, whole), any);
        }
        // Lanes are 0 or -1, which signed saturation keeps as 0 or -1 through both packs, and the
        // order of the cells is kept too. So bit k of the byte mask is cell 16g + k.
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(hit[0], hit[1]), _mm_packs_epi32(hit[2], hit[3]));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << (16 * g);
    }
#else
    // The same answer a cell at a time, with the same bit order, for processors without SSE2.
    for (int k = 0; k < 64; ++k) {
        const CellWord::Word w = CellWord::of(cells[k]);
        const CellWord::Word c = w & code_mask;
        const bool hit = (c == codes[0] || c == codes[1] || c == codes[2] || c == codes[3]) && w != word;
        bits |= std::uint64_t{hit ? 1u : 0u} << k;
    }
#endif
    return bits;
}

}  // namespace

// Tells files_changed at the end of a change when the files named or the flags differ from what
// they were at its start.
class MapDocument::FilesWatch {
public:
    // The state is taken here, so the watch has to be declared before anything in the method
    // alters a name or a flag.
    explicit FilesWatch(MapDocument& document) : document_(document), before_(now()) {}
    // Runs as the method's scope ends, on early returns as well, and so after the cells_changed
    // the method emits itself. Listeners to files_changed then find names, flags and cells all in
    // their final state.
    ~FilesWatch()
    {
        if (now() != before_)
            emit document_.files_changed();
    }
    FilesWatch(const FilesWatch&) = delete;
    FilesWatch& operator=(const FilesWatch&) = delete;

private:
    // What counts as a change of files. The file stamps are left out: saving an already saved map
    // again under its own name leaves all five values equal and emits nothing.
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
    // Undo and redo write into the state from within the history, so this signal is what gets the
    // flags measured and the change told for them.
    connect(&history_, &EditHistory::values_put, this, &MapDocument::values_put);
}

MapDocument::~MapDocument() = default;

void MapDocument::start_up_flags()
{
    const FilesWatch files(*this);
    state_.elevation_saved = 0;
    state_.map_saved = 0;
}

// Works on the state directly: the history gets no step to undo, and no signal is emitted from
// here.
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
    // First heights are kept in the step whenever a height is asked for, since whether any byte
    // really changes is known only after the write.
    const CellParts parts{.terrain = true, .heights = first_height ? HeightBytes::First : HeightBytes::None};
    bool heights_changed = false;
    history_.change_rectangle(QStringLiteral("Apply element"), r, parts, [&] {
        state_.apply_element_to_rectangle(r.left(), r.top(), r.right(), r.bottom(), direction, element);
        if (first_height)
            heights_changed = state_.set_first_height_bytes(r.left(), r.top(), r.right(), r.bottom(), *first_height);
    });
    // The height flag is measured again only if set_first_height_bytes reported a change, whereas
    // the step and the signal name the first bytes whenever a height was given.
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
    // The rectangle must already be clipped to the map, as the history reads its old values before
    // the lambda writes. The loops include right() and bottom(), which are a QRect's last cells
    // and not one past them.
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
    // The name goes before the flags are measured: with no file named, measure_saved sets
    // map_saved to 0 whatever the cells hold.
    map_file_.clear();
    map_is_new_ = true;
    measure_saved({.terrain = true});
    emit cells_changed(whole_map, {.terrain = true});
}

void MapDocument::replace_heights(const QString& caption, ElevationMap heights)
{
    const FilesWatch files(*this);
    // The whole map is kept as the old value, not just the cells that differ, and the new heights
    // are moved in, so the caller's map is used up.
    history_.change_rectangle(caption, whole_map, {.heights = HeightBytes::Both},
                              [&] { state_.elevation = std::move(heights); });
    measure_saved({.heights = HeightBytes::Both});
    emit cells_changed(whole_map, kHeights);
}

// Only cells whose words differ enter the step, and with `within` given only those inside it. An
// equal map makes no step and gives an empty rectangle. No FilesWatch is needed here, because
// tell_changes has one.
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
    // Writes within this call, so `terrain` need only live until it returns. Each run is one
    // stretch of memory in both maps and is copied in one go.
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
    // The reader writes straight into state_, so the old terrain has to be kept before it runs.
    // finish_change then either makes the step or, given false, drops it.
    history_.begin_change(QStringLiteral("Open map"), whole_map, {.terrain = true});
    const bool done = read_map_file(path, state_, progress, messages, map_stamp_);
    // A read that fails changes nothing, and is no step.
    history_.finish_change(done);
    if (!done)
        return false;
    // Comes after finish_change, when the cells are those read from the file, and before
    // measure_saved, which compares against this mark. The name must be set by then as well, or
    // the flag would come out 0.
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
    // Follows open_map for the heights, with a file name and a stamp of its own; terrain and
    // map_is_new_ are left alone.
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

// Saving changes no cell, so there is no step and no cells_changed. A failed write returns before
// the name, the flag or the history's mark is touched, leaving the document tied to its earlier
// file.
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
    // Refused while a stroke of either kind is open; the caller must end that one first, or its
    // cells would be lost to the history.
    if (in_stroke())
        return false;
    stroke_.emplace(Stroke{caption, paint, StrokeRecorder(state_, paint.parts())});
    return true;
}

// Lays one dab and tells it at once, but pushes no step: the old values gather in the recorder
// until end_stroke. Gives the bounds of the cells written, empty if there were none.
QRect MapDocument::paint_stroke(std::span<const QPoint> cells)
{
    if (!stroke_)
        return {};
    const FilesWatch files(*this);
    // The bounds start inside out. Cells are numbered from 1, so right stays 0 only if no cell was
    // written, which is the test after the loop.
    int left = TerrainMap::width + 1, right = 0, top = TerrainMap::height + 1, bottom = 0;
    for (const QPoint& cell : cells) {
        if (!whole_map.contains(cell))
            continue;
        const std::uint32_t index = CellSet::index_of(cell.x(), cell.y());
        // A cell the stroke has already painted no longer differs, so dabs that overlap, or a cell
        // listed twice, write it once.
        if (!may_paint(index) || !stroke_->paint.differs(state_, index))
            continue;
        // Must come before the write, since the recorder reads the old value from the state.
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

// Turns all dabs since the beginning into a single undo step. Without an open stroke it does
// nothing, so it may be called at any time. The recorder is handed over before reset destroys it.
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

// Writes a dab of ready-made heights, row by row in the order the sculpting functions give them.
// Unlike apply_height it doesn't clip: a rectangle partly off the map, or a number of values other
// than its area, changes nothing, as each value's place follows from the rectangle.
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
    // The mask is built by copying bytes, as the pairs are below, so the first byte of the mask
    // meets the first height whatever the processor's byte order.
    std::uint16_t mask = 0;
    std::memcpy(&mask, chosen, sizeof mask);
    std::uint8_t* map = state_.elevation.bytes().data();
    // Gathers every differing bit of the dab, so that the signal can name just the height bytes
    // that moved.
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
                // The negated bit is all ones for an allowed cell and 0 for any other, which
                // spares a branch. With old 0x0510, wanted 0x0520 and both bytes chosen, differ is
                // 0x0030; for a cell outside the selection it is 0.
                const auto differ = static_cast<std::uint16_t>((old ^ want) & mask & -(allowed >> i & 1));
                changed |= std::uint64_t{differ != 0} << i;
                changed_bytes |= differ;
            }
            if (changed == 0)
                continue;
            // The recorder takes its old values here, before the second loop overwrites them. Bit
            // i of `changed` stands for cell first + i.
            stroke.recorder.note_run(first, changed);
            for (int i = 0; i < n; ++i) {
                std::uint16_t old = 0, want = 0;
                std::memcpy(&old, pairs + 2 * i, sizeof old);
                std::memcpy(&want, wanted + i, sizeof want);
                // Flipping the differing bits of old yields the wanted value in the chosen bytes
                // and leaves the rest as it was. Cells that don't change simply get their own
                // value back.
                const auto now = static_cast<std::uint16_t>(old ^ ((old ^ want) & mask & -(allowed >> i & 1)));
                std::memcpy(pairs + 2 * i, &now, sizeof now);
            }
            // The lowest and highest set bits are the outermost changed cells: bits 2 and 3 give x
            // + 2 and x + 3. `changed` isn't 0 here, so both counts stay below 64.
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
    // Measured by the parts the recorder keeps, which are both bytes for a stroke of the second
    // alone, while the signal names only bytes that did change.
    measure_saved(stroke.recorder.parts(), changed);
    emit cells_changed(changed, {.first_heights = told_bytes[0] != 0, .second_heights = told_bytes[1] != 0});
    return changed;
}

template <typename Push> QRect MapDocument::tell_changes(CellSet cells, const ChangedParts& told, Push push)
{
    // An edit that would change nothing ends here, with no undo step and no signal.
    if (cells.size() == 0)
        return {};
    const FilesWatch files(*this);
    const CellParts parts{.terrain = told.terrain,
                          .heights = told.second_heights  ? HeightBytes::Both
                                     : told.first_heights ? HeightBytes::First
                                                          : HeightBytes::None};
    // Taken before the set is moved into `push`. That call both writes the cells and makes the
    // step, so flags and signal must follow it.
    const QRect bounds = cells.bounds();
    push(std::move(cells), parts);
    measure_saved(parts, bounds);
    emit cells_changed(bounds, told);
    return bounds;
}

template <typename Write> QRect MapDocument::make_changes(const QString& caption, Changes changes, Write write)
{
    // Only the runs are moved out of `changes`; its places stay behind for `write`, which is
    // called before this returns.
    return tell_changes(
        CellSet::adopt_runs(std::move(changes.runs)), changes.parts, [&](CellSet cells, const CellParts& parts) {
            // The runs stay where they are as the set moves into the step.
            const std::span<const CellSet::Run> runs = cells.runs();
            history_.paint_cells(caption, std::move(cells), parts, [&] { write(runs, changes.places); });
        });
}

template <typename Write>
QRect MapDocument::lay_word(const QString& caption, CellSet cells, CellWord::Word word, Write write)
{
    return tell_changes(std::move(cells), {.terrain = true}, [&](CellSet set, const CellParts&) {
        const std::span<const CellSet::Run> runs = set.runs();
        // One word stands for the new value of all the cells, and `write` hands back the old ones,
        // so the history gets both sides without reading the cells itself. Size and runs are taken
        // before the set moves.
        CellSnapshot after = CellSnapshot::of_words(PackedValues<std::uint32_t>::single(word, set.size()), state_);
        history_.paint_cells(caption, std::move(set), std::move(after),
                             [&] { return CellSnapshot::of_words(write(runs), state_); });
    });
}

QRect MapDocument::paint_cells(const QString& caption, const CellSet& cells, const CellPaint& paint)
{
    Changes changes;
    const TerrainCell* map = state_.terrain.cells().data();
    const std::optional<std::uint32_t> word = paint.terrain_word();
    for (const CellSet::Run& run : cells.runs()) {
        // With a selection each cell must pass may_paint too. Without one, a paint that comes down
        // to a single terrain word is told apart by comparing words, which is quicker than asking
        // the paint about each cell.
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

QRect MapDocument::fill(const QString& caption, QPoint cell, const CellPaint& paint)
{
    if (!whole_map.contains(cell))
        return {};
    const CellSelection* within = selection_.empty() ? nullptr : &selection_;
    const std::optional<std::uint32_t> word = paint.terrain_word();
    // Without a single word to lay, the region of equal codes is found first and paint_cells then
    // picks out the cells that differ.
    if (!word)
        return paint_cells(caption, same_code_region(state_.terrain, cell.x(), cell.y(), within), paint);
    FillCells fill = cells_to_fill(state_.terrain, cell.x(), cell.y(), *word, within);
    // Cells whose old words the region's pass could not tell are read again.
    if (!fill.old_word)
        return paint_cells(caption, fill.cells, paint);
    // Counted before the set is moved away. All cells of the region held the same old word, so one
    // value and this count are enough for undo.
    const std::size_t count = fill.cells.size();
    return lay_word(caption, std::move(fill.cells), *word, [&](std::span<const CellSet::Run> runs) {
        paint.write(state_, runs);
        return PackedValues<std::uint32_t>::single(*fill.old_word, count);
    });
}

QRect MapDocument::paste(const QString& caption, const CellClip& clip, QPoint corner)
{
    Changes changes;
    const std::uint8_t* heights = state_.elevation.bytes().data();
    const TerrainCell* map = state_.terrain.cells().data();
    for (int j = 0; j < clip.height(); ++j) {
        const int y = corner.y() + j;
        // k is the place among the cells the clip holds, not a column. If a row holds columns 0
        // and 2 only, they are row_start and row_start + 1.
        std::size_t k = clip.row_start(j);
        for (int i = 0; i < clip.width(); ++i) {
            if (!clip.holds(i, j))
                continue;
            // Steps on for cells that fall off the map as well; otherwise the held cells after
            // them would take their neighbours' values.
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
            // One place for each cell noted, in the same order, which lets the write below pair
            // the n-th changed cell with its value in the clip. The selection isn't consulted in a
            // paste.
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
                // All of the cell is written, though the step may keep fewer parts: a part missing
                // from changes.parts is equal in every cell here, so writing it again alters
                // nothing.
                const std::uint16_t pair = clip.heights(places[n]);
                CellWord::store(clip.word(places[n]), cells[i]);
                bytes[2 * std::size_t{i}] = static_cast<std::uint8_t>(pair & 0xFF);
                bytes[2 * std::size_t{i} + 1] = static_cast<std::uint8_t>(pair >> 8);
            }
    });
}

// Lays the same word that a new map's sea has, on the cells given that don't hold it yet. The
// selection plays no part.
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
    // Replacing needs one word to compare and to lay; a paint without one changes nothing and
    // counts 0.
    if (!word)
        return 0;
    std::vector<CellSet::Run> runs;
    runs.reserve(1024);
    const TerrainCell* map = state_.terrain.cells().data();
    const auto differs = [&](std::uint32_t i) {
        const CellWord::Word cell = CellWord::of(map[i]);
        // A plain & evaluates both sides and so makes no branch, which lets differing_bits run
        // over many cells at a time.
        return (codes[cell >> CellWord::code_shift & 0xFFu] & (cell != *word)) != 0;
    };
    // An element's codes are four at most, compared with each cell's code at once; more are
    // looked up a cell at a time.
    std::vector<CellWord::Word> marked;
    for (std::size_t c = 0; c < codes.size(); ++c)
        if (codes[c])
            marked.push_back(static_cast<CellWord::Word>(c) << CellWord::code_shift);
    if (marked.empty())
        return 0;
    if (marked.size() <= 4) {
        std::array<CellWord::Word, 4> four;
        // Spare places repeat the last code, so that all four compares are valid: codes 7 and 9
        // become 7, 9, 9, 9. `marked` must not be empty here, or size() - 1 would wrap.
        for (std::size_t c = 0; c < four.size(); ++c)
            four[c] = marked[std::min(c, marked.size() - 1)];
        // replaced_bits answers for whole blocks of 64; `differs` still decides the rest of each
        // run, so both must agree on what counts as a hit.
        for (const CellSet::Run& run : cells.runs())
            note_changes(runs, run, differs, [&](std::uint32_t i) { return replaced_bits(map + i, four, *word); });
    } else {
        for (const CellSet::Run& run : cells.runs())
            note_changes(runs, run, differs);
    }
    CellSet changed = CellSet::adopt_runs(std::move(runs));
    // Read before the set is moved, as it sizes the list of old words and is the result. With 0
    // cells lay_word makes no step.
    const std::size_t count = changed.size();
    // Each cell's word noted as the paint writes over it, in the one pass over the cells that
    // change.
    lay_word(caption, std::move(changed), *word, [&](std::span<const CellSet::Run> to_write) {
        std::vector<std::uint32_t> old(count);
        TerrainCell* into = state_.terrain.cells().data();
        std::size_t k = 0;
        for (const CellSet::Run& run : to_write) {
            const std::uint32_t n = run.end - run.begin;
            // A short run, as scattered cells leave many, a cell at a time rather than through a
            // call of memcpy.
            if (n < 16)
                for (std::uint32_t j = 0; j < n; ++j)
                    old[k + j] = CellWord::of(into[run.begin + j]);
            else
                std::memcpy(old.data() + k, static_cast<const void*>(into + run.begin), n * sizeof(std::uint32_t));
            // Writes only once the run's old words are copied. k then moves on by the run's
            // length, so `old` follows the order of the set's cells.
            for (std::uint32_t i = run.begin; i < run.end; ++i)
                CellWord::store(*word, into[i]);
            k += n;
        }
        return PackedValues<std::uint32_t>::pack(std::move(old));
    });
    return count;
}

// The signal covers the bounds before and after, so cells that left the selection are redrawn too:
// columns 1 to 4 becoming 3 to 6 give 1 to 6.
void MapDocument::selection_after(const QRect& before) { emit selection_changed(before | selection_.bounds()); }

void MapDocument::select(const QRect& cells, CellSelection::Combine how)
{
    // A copy is kept because combining may leave the selection as it was, for instance when adding
    // cells already in it; then no signal goes out.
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
    // Heights go by their own file and mark. A flag whose part isn't named keeps its value, so
    // callers must name each part they may have changed.
    if (parts.heights != HeightBytes::None)
        state_.elevation_saved = !heights_file_.isEmpty() && history_.elevation_as_in_file(written) ? 1 : 0;
}

// Undo and redo arrive here with the values already in the state. File names aren't put back:
// undoing New map returns the old cells, but map_file_ stays empty and map_saved stays 0.
void MapDocument::values_put(const QRect& cells, CellParts parts)
{
    const FilesWatch files(*this);
    measure_saved(parts, cells);
    emit cells_changed(cells, changed_parts(parts));
}

}  // namespace quarnel
