#pragma once

#include "edit/CellSnapshot.h"
#include "edit/EditStep.h"
#include "edit/FileContents.h"
#include "edit/StrokeRecorder.h"
#include "model/EditorState.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace quarnel {

class HistoryCommand;

// The editing session's undo history: one step for each user action that changes terrain cells
// or height bytes. Owned by the MapDocument beside the EditorState, which makes every step.
//
// An edit joins the history in one of four ways, each one step:
//  - change_rectangle: the history runs the edit's writes on a rectangle of cells;
//  - begin_change / finish_change: around writes that run elsewhere (a file read, an import);
//  - a StrokeRecorder that notes each cell before a stroke changes it, then push_stroke;
//  - paint_cells: the history runs the writes of a stroke whose cells are known before it starts
//    (a flood fill, a dragged rectangle); given the one value the writes leave, they give back the
//    values the cells held, noted as they were found or written over, and the history reads none.
// Undo and redo put back every value the step changed and say so through values_put. The
// history writes no saved flag: it keeps what the files held when last saved or read (learnt
// through map_matches_file and elevation_matches_file) and answers whether the map's codes and
// all height bytes are again as they were then, for MapDocument, which decides the flags.
//
// The steps keep at most memory_cap bytes: beyond it the oldest steps are dropped. A step keeps
// one side of its values (EditStep), so that its size changes as it is undone and redone; the
// steps are counted again, and the oldest dropped, at every new step.
class EditHistory : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t memory_cap = std::size_t{64} << 20;

    explicit EditHistory(EditorState& state, QObject* parent = nullptr);
    ~EditHistory() override;

    // One step for `change`, run at once, which writes the `parts` of the rectangle of map cells
    // and nothing else. The rectangle is QRect(QPoint(x1, y1), QPoint(x2, y2)) with x1 <= x2 and
    // y1 <= y2, corners included; cells beyond the map (x 1..640, y 1..320) are none of it.
    void change_rectangle(const QString& caption, const QRect& cells, CellParts parts,
                          const std::function<void()>& change);

    // The same in two halves. begin_change takes the rectangle's values; finish_change makes the
    // step from what they hold then. A change that did not complete becomes a step only when it
    // changed something. A change begun while another is still open replaces that one.
    void begin_change(const QString& caption, const QRect& cells, CellParts parts);
    void finish_change(bool completed);

    // One step for the cells that the recorder noted, from their noted values to what they hold
    // now, told as undo and redo are (terrain_changed, elevation_changed). A recorder that noted
    // nothing makes no step.
    void push_stroke(const QString& caption, const StrokeRecorder& recorder);
    // One step for `change`, run at once, which writes the `parts` of `cells` and nothing else;
    // told to the windows as a stroke is. No cells make no step.
    void paint_cells(const QString& caption, CellSet cells, CellParts parts, const std::function<void()>& change);
    // The same for a `change` that returns the values the cells held before it, and leaves
    // `after` in them, which holds one value a part: the history reads none of the cells.
    void paint_cells(const QString& caption, CellSet cells, CellSnapshot after,
                     const std::function<CellSnapshot()>& change);

    // The map (the heights) is now what its file holds: just saved or read.
    void map_matches_file();
    void elevation_matches_file();
    // Whether the map's codes (all height bytes) are as the file held them when last saved or
    // read; false while no file was. The cells `first` (those just written) are looked at first.
    bool map_as_in_file(const QRect& first = {}) const { return contents_.map_matches(state_.terrain, first); }
    bool elevation_as_in_file(const QRect& first = {}) const
    {
        return contents_.elevation_matches(state_.elevation, first);
    }

    void undo() { stack_.undo(); }
    void redo() { stack_.redo(); }
    // For the Edit menu's actions, whose texts and states follow it.
    const QUndoStack& stack() const { return stack_; }

    // The bytes the steps and the saved contents take.
    std::size_t memory_used() const { return steps_memory_ + contents_.memory(); }

signals:
    // Undo or redo put back the `parts` of these cells (a rectangle of map cells round them).
    void values_put(const QRect& cells, CellParts parts);
    // Undo, redo or a stroke changed these cells (a rectangle of map cells round them) of the
    // terrain, of the heights: for whoever works on the history itself. The windows hear of every
    // change through MapDocument.
    void terrain_changed(const QRect& cells);
    void elevation_changed(const QRect& cells);

private:
    friend class HistoryCommand;
    enum class Side { Before, After };

    struct Pending {
        QString caption;
        CellSet cells;
        CellSnapshot before;
    };

    // A step from the values before it and the map as the change left it.
    std::shared_ptr<EditStep> make_step(QString caption, CellSet cells, CellParts parts, CellSnapshot before) const;
    void push(std::shared_ptr<EditStep> step);
    // A stroke's cells to the windows that show undo's.
    void tell_painted(CellParts parts, const QRect& bounds);
    void put(EditStep& step, Side side);
    void count_in(std::size_t bytes) { steps_memory_ += bytes; }
    void count_out(std::size_t bytes) { steps_memory_ -= bytes; }
    void drop_oldest_beyond_cap();

    EditorState& state_;
    FileContents contents_;
    std::optional<Pending> pending_;
    std::size_t steps_memory_ = 0;
    // Last, so that its commands go while the tally they count themselves out of still exists.
    QUndoStack stack_;
};

}  // namespace quarnel
