#pragma once

#include "edit/CellClip.h"
#include "edit/CellPaint.h"
#include "edit/CellSelection.h"
#include "edit/CellSet.h"
#include "edit/EditHistory.h"
#include "edit/HeightSculpt.h"
#include "edit/StrokeRecorder.h"
#include "files/FileStamp.h"
#include "files/MessageReporter.h"
#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarnel {

// Which values of its cells a change wrote.
struct ChangedParts {
    bool terrain = false;  // codes, pictures and colours
    bool first_heights = false;
    bool second_heights = false;
    // "Apply element" laid one element over every cell of the rectangle: the overview paints the
    // rectangle in the element's colour over whatever it showed, as that command always has.
    bool element_laid = false;

    bool heights() const { return first_heights || second_heights; }
    friend bool operator==(const ChangedParts&, const ChangedParts&) = default;
};

// The map being edited: the EditorState, its undo history, the files it was last read from or
// saved to, and their saved flags. One per run, below every window, which each get it by
// reference.
//
// Every change of cells or heights goes through it: the rectangle panel's and the zoomed
// editor's apply, the map view's tools, New map, the file reads, heights and terrain from a
// picture, undo and redo (also undo and redo run on the history's own stack). Each change tells, from inside the
// write and once, cells_changed with the cells it wrote (a rectangle round them) and what of them;
// a change that writes no cell tells nothing. files_changed tells that the files named or their
// saved flags changed. A view subscribes itself when it is given the document and reads the
// state when told; it never relies on another view having heard first.
//
// The saved flags are decided here, in measure_saved, after every change and every read or save:
// each is 1 exactly when its data is what its file held when last read or saved, so that the
// status line's mark and the exit's warning say "unsaved" of all work that no file holds and of
// nothing else. A read or a save that is done makes its flag 1; an edit that changes nothing
// leaves it as it was, and one that puts back what the file holds (undo, redo, a stroke over the
// old values) makes it 1 again; so for a paste, a replace and laying the sea too. Until a file was read or saved, and
// after New map, the data belongs to no file: unsaved.
//
// It also holds the cells selected in the map view, which are no part of the map: selecting is no
// step and clears no flag, and selection_changed tells it.
//
// Start-up's steps prepare the state before any view shows it, and tell nothing.
class MapDocument : public QObject {
    Q_OBJECT
public:
    static constexpr QRect whole_map{1, 1, TerrainMap::width, TerrainMap::height};

    explicit MapDocument(QObject* parent = nullptr);
    ~MapDocument() override;

    const EditorState& state() const { return state_; }
    // The state itself, for setting up a map outside the user's work (tests and benchmarks):
    // what is written through it is no step, clears no flag and is told to no view.
    EditorState& unrecorded_state() { return state_; }
    // For the Edit menu's actions and their texts; changes go through the document.
    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }

    // Start-up: the first step, both saved flags 0; and after the palette, the map marked empty
    // and the heights zeroed, with progress.
    void start_up_flags();
    void start_up_map(ProgressSink& progress);

    // "Apply element": every cell of `cells` (clipped to the map) takes the element facing the
    // direction, and, when given, `first_height` in its first height byte. One step, also when
    // nothing changes. An element or a direction beyond the catalogue lays nothing.
    void apply_element(const QRect& cells, Direction direction, ElementId element,
                       std::optional<std::uint8_t> first_height);
    // "Apply height": both height bytes of every cell of `cells` become `height`. One step.
    void apply_height(const QRect& cells, std::uint8_t height);
    // "New map": sea everywhere, with progress; the map is a new one of no file.
    void new_map(ProgressSink& progress);
    // Every height byte from elsewhere (a picture read), one step.
    void replace_heights(const QString& caption, ElevationMap heights);
    // The terrain of `terrain` (a picture read) on every cell, or, given `within`, on those cells
    // alone: one step for the cells whose terrain it changes, told once for exactly those; none
    // when it changes nothing. Returns the bounds of the cells changed.
    QRect replace_terrain(const QString& caption, const TerrainMap& terrain, const CellSet* within = nullptr);

    // The file layer's reads and saves of the two files, with its result. A read is one step; a
    // read or save that is done names the file, and is what the saved flags are measured against
    // from then on.
    bool open_map(const QString& path, ProgressSink& progress, MessageReporter& messages);
    bool open_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages);
    bool save_map(const QString& path, ProgressSink& progress, MessageReporter& messages);
    bool save_elevation(const QString& path, ProgressSink& progress, MessageReporter& messages);

    // The map view's tools write through these alone, so that whatever is to limit where a tool
    // writes has one place to do it: while any cells are selected, they change selected cells
    // alone. A stroke of a tool: cells painted as the pointer moves, one step when it ends.
    // Begins nothing while another stroke is open.
    bool begin_stroke(const QString& caption, const CellPaint& paint);
    bool in_stroke() const { return stroke_.has_value() || height_stroke_.has_value(); }
    // The stroke's paint on these cells where they hold something else; cells beyond the map are
    // none. Returns the cells it changed (a rectangle round them; empty for none).
    QRect paint_stroke(std::span<const QPoint> cells);
    // The step of what the stroke changed; a stroke that changed nothing is none.
    void end_stroke();

    // A stroke of a height tool, whose cells take heights worked out from what they hold (raised,
    // smoothed, levelled) in the bytes chosen; one step when it ends (end_stroke). Begins nothing
    // while another stroke is open.
    bool begin_height_stroke(const QString& caption, HeightByteChoice bytes);
    // The stroke's chosen bytes of the cells (on the map) take the values given for them, row by
    // row, where they differ; the other byte is left as it is. Returns the cells it changed (a
    // rectangle round them; empty for none), told once with the bytes that changed.
    QRect put_heights(const QRect& cells, std::span<const HeightPair> values);

    // The paint on a set of cells known at once (a dragged rectangle, a filled region), one step
    // when any of them holds something else. Returns the bounds of the cells it changed, or
    // nothing when none changed.
    QRect paint_cells(const QString& caption, const CellSet& cells, const CellPaint& paint);

    // The fill tool from `cell`: the paint on the 4-connected cells holding its code (within the
    // selection, connected through it, while cells are selected) that hold something else. One
    // step, none when no cell changes. Returns the bounds of the cells changed.
    QRect fill(const QString& caption, QPoint cell, const CellPaint& paint);

    // The changes of the map view's edit commands, given their cells whatever is selected. Each
    // is one step for the cells it changes, told once for exactly those; one that changes
    // nothing is no step.
    // A clip laid with its top-left cell at `corner`: each of its cells on the map takes the
    // clip's word and both height bytes. Returns the bounds of the cells changed.
    QRect paste(const QString& caption, const CellClip& clip, QPoint corner);
    // New map's sea on the cells, their heights kept. Returns the bounds of the cells changed.
    QRect lay_sea(const QString& caption, const CellSet& cells);
    // Every cell of `cells` whose code is one marked in `codes` takes the paint, which lays an
    // element. Returns how many cells changed.
    std::size_t replace(const QString& caption, const CellSet& cells, const std::array<bool, 256>& codes,
                        const CellPaint& paint);

    // The cells selected, empty for none. Each change tells selection_changed with a rectangle
    // round every cell whose selection may have changed.
    const CellSelection& selection() const { return selection_; }
    void select(const QRect& cells, CellSelection::Combine how);
    void select(const CellSet& cells, CellSelection::Combine how);
    void select_all();
    void select_none();

    void undo() { history_.undo(); }
    void redo() { history_.redo(); }

    // The files last read or saved; empty for none. map_is_new after "New map" until the map is
    // read or saved.
    const QString& map_file() const { return map_file_; }
    const QString& heights_file() const { return heights_file_; }
    bool map_is_new() const { return map_is_new_; }
    // What the map file (the height file) last read or saved was then: its stamp, to tell whether
    // another program changed it since. New map leaves it.
    const FileStamp& map_stamp() const { return map_stamp_; }
    const FileStamp& heights_stamp() const { return heights_stamp_; }
    // Whether the saved flags say that the file holds all the work.
    bool map_saved() const { return state_.map_saved == 1; }
    bool elevation_saved() const { return state_.elevation_saved == 1; }

signals:
    void cells_changed(const QRect& cells, quarnel::ChangedParts parts);
    void files_changed();
    void selection_changed(const QRect& cells);

private:
    class FilesWatch;
    struct Stroke {
        QString caption;
        CellPaint paint;
        StrokeRecorder recorder;
    };

    struct HeightStroke {
        QString caption;
        HeightByteChoice bytes;
        StrokeRecorder recorder;
    };
    // The cells of `candidates` that change, in map order, each with its place among the
    // candidates.
    struct Changes {
        std::vector<CellSet::Run> runs;
        std::vector<std::uint32_t> places;
        ChangedParts parts;
    };
    // One step for the changes: `write` writes them (given their runs and their places), and
    // they are told once.
    template <typename Write> QRect make_changes(const QString& caption, Changes changes, Write write);
    // One step for cells that take one word: `write` writes it over `cells` (given their runs)
    // and returns their words from before, packed; the history reads none of them.
    template <typename Write> QRect lay_word(const QString& caption, CellSet cells, CellWord::Word word, Write write);
    // The cells told once around `push`, which makes their step (given them and their parts).
    template <typename Push> QRect tell_changes(CellSet cells, const ChangedParts& told, Push push);
    bool may_paint(std::uint32_t index) const { return selection_.empty() || selection_.contains_index(index); }
    void selection_after(const QRect& before);

    void values_put(const QRect& cells, CellParts parts);
    // The flags of the parts just written (in the cells `written`, when known), measured against
    // the files.
    void measure_saved(CellParts parts, const QRect& written = {});

    EditorState state_;
    EditHistory history_{state_};
    QString map_file_;
    QString heights_file_;
    FileStamp map_stamp_;
    FileStamp heights_stamp_;
    bool map_is_new_ = false;
    std::optional<Stroke> stroke_;
    std::optional<HeightStroke> height_stroke_;
    CellSelection selection_;
};

}  // namespace quarnel
