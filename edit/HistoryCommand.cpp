/*
 * Ties a shared step to the undo stack: construction adds the step's cost to the history's tally,
 * destruction takes it off, and undo and redo hand the step back to the history to write.
 */
#include "edit/HistoryCommand.h"

#include "edit/EditHistory.h"

namespace quarnel {

HistoryCommand::HistoryCommand(EditHistory& history, std::shared_ptr<const EditStep> step)
    : QUndoCommand(step->caption), history_(history), step_(std::move(step))
{
    // Measured through step_, since the parameter has been moved from.
    history_.count_in(memory_of(*step_));
}

HistoryCommand::~HistoryCommand() { history_.count_out(memory_of(*step_)); }

std::size_t HistoryCommand::memory_of(const EditStep& step)
{
    constexpr std::size_t undo_command_private = 3 * 24 + 8;
    return step.memory() + heap_bytes(sizeof(HistoryCommand)) + heap_bytes(undo_command_private) + 2 * sizeof(void*);
}

void HistoryCommand::undo() { history_.put(*step_, EditHistory::Side::Before); }

void HistoryCommand::redo()
{
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    history_.put(*step_, EditHistory::Side::After);
}

}  // namespace quarnel
