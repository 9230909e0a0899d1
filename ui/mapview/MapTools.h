#pragma once

#include "edit/EditHistory.h"
#include "edit/StrokeRecorder.h"
#include "model/EditorState.h"

#include <QPointF>
#include <QRect>

#include <cstdint>
#include <optional>

namespace quarnel {

// The map view's tools at work on the map, apart from the window: each mouse stroke is one step of
// the history, made of the cells it changed. The element tools write terrain cells only; the
// height tools write both height bytes only. A stroke that changes nothing makes no step and
// leaves the saved flags alone; one that changes a cell clears the flag of what it changed.
class MapTools {
public:
    // What the tools lay: the element and direction chosen in the rectangle panel, and its height.
    struct Choice {
        ElementId element = 1;
        Direction direction = 1;
        int height = 0;
    };

    // What the picker found in a cell: its element (the substitute where the palette would give
    // one), the direction and its first height byte; no element for a code of none.
    struct Pick {
        std::optional<ElementId> element;
        Direction direction = 0;
        int height = 0;
    };

    MapTools(EditorState& state, EditHistory& history);

    const Choice& choice() const { return choice_; }
    void set_choice(const Choice& choice) { choice_ = choice; }

    // The brush: a stroke from a map point (in cells: cell x spans x to x + 1), painting the cell
    // there; each later point paints every cell that the straight line from the point before it
    // crosses, so that a fast drag leaves no gaps. Each returns the cells it changed (a rectangle
    // round them; empty for none); end_stroke makes the step.
    QRect begin_stroke(QPointF point, bool heights);
    QRect extend_stroke(QPointF point);
    void end_stroke();
    bool in_stroke() const { return stroke_.has_value(); }

    // The rectangle between two cells, in either order, in one step; cells beyond the map are
    // none of it. Returns what changed.
    QRect apply_rectangle(QPoint corner1, QPoint corner2, bool heights);

    // The 4-connected region of cells holding the code of cell (x, y) takes the chosen element, in
    // one step. Returns what changed.
    QRect fill(int x, int y);

    // What cell (x, y) holds, for the panel.
    Pick pick(int x, int y) const;

private:
    // Takes what the next stroke lays from the choice; false when the choice names no entry.
    bool start(bool heights);
    // Before a brush's cell is written: noted for the step, and the flag cleared at the stroke's
    // first change.
    void note(int x, int y);
    bool paint_cell(int x, int y);
    QRect paint_line(QPointF from, QPointF to);
    // A stroke whose cells are all known at once: one step if any of them changes.
    bool paint_set(const QString& caption, CellSet cells);
    bool differs(std::uint32_t index) const;
    void write(std::uint32_t index);

    EditorState& state_;
    EditHistory& history_;
    Choice choice_;
    std::optional<StrokeRecorder> stroke_;
    bool heights_ = false;
    bool changed_ = false;
    std::uint32_t word_ = 0;   // the cell word the element tools write
    std::uint8_t height_ = 0;  // the height the height tools write
    QPointF last_point_;
};

}  // namespace quarnel
