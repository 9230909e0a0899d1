#pragma once

#include "edit/EditStep.h"

#include <QUndoCommand>

#include <memory>

namespace quarnel {

class EditHistory;

// A step on the undo stack. The step is already done when it is pushed, so the redo that the
// push runs does nothing; every later undo and redo puts the step's values back through the
// history, which tells the document.
class HistoryCommand final : public QUndoCommand {
public:
    HistoryCommand(EditHistory& history, std::shared_ptr<const EditStep> step);
    ~HistoryCommand() override;
    HistoryCommand(const HistoryCommand&) = delete;
    HistoryCommand& operator=(const HistoryCommand&) = delete;

    void undo() override;
    void redo() override;

    const std::shared_ptr<const EditStep>& step() const { return step_; }

    // What a step costs on the stack: its own heap and its command's, which is this object, the
    // QUndoCommand's private part (a list and two texts) and its place in the stack's list.
    static std::size_t memory_of(const EditStep& step);

private:
    EditHistory& history_;
    std::shared_ptr<const EditStep> step_;
    bool pushed_ = false;
};

}  // namespace quarnel
