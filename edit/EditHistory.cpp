#include "edit/EditHistory.h"

#include "edit/HistoryCommand.h"

#include <utility>
#include <vector>

namespace quarnel {

EditHistory::EditHistory(EditorState& state, QObject* parent) : QObject(parent), state_(state) {}

EditHistory::~EditHistory() = default;

void EditHistory::change_rectangle(const QString& caption, const QRect& cells, CellParts parts,
                                   const std::function<void()>& change)
{
    begin_change(caption, cells, parts);
    change();
    finish_change(true);
}

void EditHistory::begin_change(const QString& caption, const QRect& cells, CellParts parts)
{
    CellSet set = CellSet::rectangle(cells);
    CellSnapshot before = CellSnapshot::take(state_, set, parts);
    pending_ = Pending{caption, std::move(set), std::move(before)};
}

void EditHistory::finish_change(bool completed)
{
    if (!pending_)
        return;
    Pending pending = std::move(*pending_);
    pending_.reset();
    const CellParts parts = pending.before.parts();
    if (!completed) {
        CellSnapshot after = CellSnapshot::take(state_, pending.cells, parts);
        if (after.same_values(pending.before))
            return;
    }
    push(make_step(std::move(pending.caption), std::move(pending.cells), parts, std::move(pending.before)));
}

void EditHistory::push_stroke(const QString& caption, const StrokeRecorder& recorder)
{
    if (recorder.empty())
        return;
    auto [cells, before] = recorder.take_before();
    const QRect bounds = cells.bounds();
    push(make_step(caption, std::move(cells), recorder.parts(), std::move(before)));
    tell_painted(recorder.parts(), bounds);
}

void EditHistory::paint_cells(const QString& caption, CellSet cells, CellParts parts,
                              const std::function<void()>& change)
{
    if (cells.size() == 0)
        return;
    CellSnapshot before = CellSnapshot::take(state_, cells, parts);
    change();
    const QRect bounds = cells.bounds();
    push(make_step(caption, std::move(cells), parts, std::move(before)));
    tell_painted(parts, bounds);
}

void EditHistory::paint_cells(const QString& caption, CellSet cells, CellSnapshot after,
                              const std::function<CellSnapshot()>& change)
{
    if (cells.size() == 0)
        return;
    CellSnapshot before = change();
    const CellParts parts = after.parts();
    const QRect bounds = cells.bounds();
    push(std::make_shared<EditStep>(EditStep{caption, std::move(cells), parts, std::move(before), std::move(after)}));
    tell_painted(parts, bounds);
}

std::shared_ptr<EditStep> EditHistory::make_step(QString caption, CellSet cells, CellParts parts,
                                                 CellSnapshot before) const
{
    // The new values are in the map, which holds them until the step is undone; the step keeps
    // them only when they are one value everywhere, which costs a read of the cells here and saves
    // one at every undo.
    std::optional<CellSnapshot> after = CellSnapshot::take_uniform(state_, cells, parts);
    return std::make_shared<EditStep>(
        EditStep{std::move(caption), std::move(cells), parts, std::move(before), std::move(after)});
}

void EditHistory::tell_painted(CellParts parts, const QRect& bounds)
{
    // Told as what undo puts back is.
    if (parts.terrain)
        emit terrain_changed(bounds);
    if (parts.heights != HeightBytes::None)
        emit elevation_changed(bounds);
}

void EditHistory::map_matches_file() { contents_.take_map(state_.terrain); }

void EditHistory::elevation_matches_file() { contents_.take_elevation(state_.elevation); }

void EditHistory::push(std::shared_ptr<EditStep> step)
{
    stack_.push(new HistoryCommand(*this, std::move(step)));
    drop_oldest_beyond_cap();
}

void EditHistory::put(EditStep& step, Side side)
{
    // A change still begun here was never finished (its dialog went away during it); its values
    // from before no longer hold once a step is undone or redone.
    pending_.reset();
    std::optional<CellSnapshot>& wanted = side == Side::Before ? step.before : step.after;
    std::optional<CellSnapshot>& held = side == Side::Before ? step.after : step.before;
    // What the map holds now is the other side, which the step keeps from here on.
    if (!held)
        held = CellSnapshot::take(state_, step.cells, step.parts);
    wanted->put(state_, step.cells);
    if (!wanted->uniform())
        wanted.reset();
    emit values_put(step.cells.bounds(), step.parts);
    if (step.parts.terrain)
        emit terrain_changed(step.cells.bounds());
    if (step.parts.heights != HeightBytes::None)
        emit elevation_changed(step.cells.bounds());
}

void EditHistory::drop_oldest_beyond_cap()
{
    if (memory_used() <= memory_cap)
        return;
    // QUndoStack drops its oldest commands only by count, and only with a limit set while it is
    // empty: so it is built again from the steps that stay. That happens right after a push,
    // when no step waits to be redone. Down to an eighth below the cap, so that a stack of small
    // steps is not rebuilt on every push.
    const std::size_t target = memory_cap - memory_cap / 8;
    const int count = stack_.count();
    std::size_t used = memory_used();
    int first_kept = 0;
    while (first_kept < count - 1 && used > target) {
        used -= HistoryCommand::memory_of(*static_cast<const HistoryCommand*>(stack_.command(first_kept))->step());
        ++first_kept;
    }
    std::vector<std::shared_ptr<EditStep>> kept;
    kept.reserve(static_cast<std::size_t>(count - first_kept));
    for (int i = first_kept; i < count; ++i)
        kept.push_back(static_cast<const HistoryCommand*>(stack_.command(i))->step());
    stack_.clear();
    for (std::shared_ptr<EditStep>& step : kept)
        stack_.push(new HistoryCommand(*this, std::move(step)));
}

}  // namespace quarnel
