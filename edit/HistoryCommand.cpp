#include "edit/HistoryCommand.h"

#include "edit/EditHistory.h"

namespace quarnel {

HistoryCommand::HistoryCommand(EditHistory& history, std::shared_ptr<EditStep> step)
    : QUndoCommand(step->caption), history_(history), step_(std::move(step))
{
    history_.count_in(memory_of(*step_));
}

HistoryCommand::~HistoryCommand() { history_.count_out(memory_of(*step_)); }

std::size_t HistoryCommand::memory_of(const EditStep& step)
{
    constexpr std::size_t undo_command_private = 3 * 24 + 8;
    return step.memory() + heap_bytes(sizeof(HistoryCommand)) + heap_bytes(undo_command_private) + 2 * sizeof(void*);
}

void HistoryCommand::undo() { put(EditHistory::Side::Before); }

void HistoryCommand::redo()
{
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    put(EditHistory::Side::After);
}

void HistoryCommand::put(EditHistory::Side side)
{
    // The step keeps the other side from now on: counted out as it was and in as it is.
    history_.count_out(memory_of(*step_));
    history_.put(*step_, side);
    history_.count_in(memory_of(*step_));
}

}  // namespace quarnel
