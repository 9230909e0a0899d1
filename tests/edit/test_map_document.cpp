// The map's document and the shapes its tools write, without windows: the cells a line crosses,
// the region a fill takes (within a selection too), a stroke told as it paints and kept as one
// step, and terrain from a picture kept to the cells it may change.

#include "edit/CellPaint.h"
#include "edit/CellSelection.h"
#include "edit/CellShapes.h"
#include "edit/MapDocument.h"
#include "tests/support/Fixtures.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Cells = std::set<std::pair<int, int>>;

// The cells a straight line passes through, found by walking it in tiny steps.
Cells sampled_line(QPointF a, QPointF b)
{
    Cells cells;
    constexpr int kSteps = 200000;
    for (int i = 0; i <= kSteps; ++i) {
        const QPointF p = a + (b - a) * (static_cast<double>(i) / kSteps);
        cells.insert({static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))});
    }
    return cells;
}

Cells cells_of(const CellSet& set)
{
    Cells cells;
    for (const CellSet::Run& run : set.runs())
        for (std::uint32_t i = run.begin; i < run.end; ++i)
            cells.insert({static_cast<int>(i % TerrainMap::width) + 1, static_cast<int>(i / TerrainMap::width) + 1});
    return cells;
}

}  // namespace

class TestMapDocument : public QObject {
    Q_OBJECT

private slots:
    void a_line_takes_every_cell_it_crosses_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        // None of them meets a cell corner exactly, so the cells they pass through are one set.
        QTest::newRow("one cell") << QPointF(100.5, 50.5) << QPointF(100.7, 50.2);
        QTest::newRow("along a row") << QPointF(3.5, 7.5) << QPointF(40.2, 7.9);
        QTest::newRow("up and to the left") << QPointF(105.5, 49.5) << QPointF(95.5, 45.3);
        QTest::newRow("steep, down") << QPointF(10.25, 3.5) << QPointF(12.6, 90.3);
        QTest::newRow("across the map's edge") << QPointF(2.3, 2.6) << QPointF(-3.4, -1.2);
    }
    void a_line_takes_every_cell_it_crosses()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        const std::vector<QPoint> walked = cells_on_line(from, to);
        Cells set;
        for (const QPoint& c : walked)
            set.insert({c.x(), c.y()});
        QCOMPARE(set, sampled_line(from, to));
        QCOMPARE(set.size(), walked.size());
        // In order from the first cell, each beside the one before.
        QCOMPARE(walked.front(),
                 QPoint(static_cast<int>(std::floor(from.x())), static_cast<int>(std::floor(from.y()))));
        for (std::size_t i = 1; i < walked.size(); ++i)
            QCOMPARE((walked[i] - walked[i - 1]).manhattanLength(), 1);
    }

    void a_line_from_far_beyond_the_map_is_held_near_it()
    {
        const std::vector<QPoint> walked = cells_on_line(QPointF(-1e9, 10.5), QPointF(5.5, 10.5));
        QCOMPARE(walked.front(), QPoint(-2 * TerrainMap::width, 10));
        QCOMPARE(walked.back(), QPoint(5, 10));
        QCOMPARE(walked.size(), std::size_t{2 * TerrainMap::width + 6});
    }

    void a_rectangle_lies_between_two_cells_in_either_order()
    {
        const QRect box(QPoint(3, 5), QPoint(9, 8));
        QCOMPARE(cells_between(QPoint(3, 5), QPoint(9, 8)), box);
        QCOMPARE(cells_between(QPoint(9, 8), QPoint(3, 5)), box);
        QCOMPARE(cells_between(QPoint(9, 5), QPoint(3, 8)), box);
        QCOMPARE(cells_between(QPoint(4, 4), QPoint(4, 4)), QRect(4, 4, 1, 1));
    }

    void a_fill_takes_the_cells_of_the_code_joined_by_their_sides_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<QList<QRect>>("selected");  // the fill keeps to these cells when given
        QTest::newRow("one code everywhere") << 0 << QPoint(320, 160) << QList<QRect>{};
        // Stripes of two codes each ten cells wide, and a comb of teeth that join at the top:
        // several stretches a row, one region.
        QTest::newRow("a comb") << 1 << QPoint(15, 100) << QList<QRect>{};
        // A checkerboard: the cells of one colour touch at corners only.
        QTest::newRow("corners join nothing") << 2 << QPoint(10, 10) << QList<QRect>{};
        // The last cell of a row and the first of the next are no neighbours.
        QTest::newRow("a row's end") << 3 << QPoint(640, 7) << QList<QRect>{};
        // Down to the map's last row, and along it.
        QTest::newRow("the last row") << 1 << QPoint(25, 320) << QList<QRect>{};
        // Two selected rectangles that one code joins only through cells not selected; and the
        // comb's teeth cut off from their top by the selection.
        QTest::newRow("within the selection")
            << 0 << QPoint(12, 12) << QList<QRect>{QRect(10, 10, 20, 5), QRect(31, 10, 20, 5)};
        QTest::newRow("within the selection, teeth apart")
            << 1 << QPoint(15, 100) << QList<QRect>{QRect(1, 30, 640, 291), QRect(15, 25, 1, 5)};
        QTest::newRow("from a cell not selected") << 0 << QPoint(5, 5) << QList<QRect>{QRect(10, 10, 20, 5)};
    }
    void a_fill_takes_the_cells_of_the_code_joined_by_their_sides()
    {
        QFETCH(int, pattern);
        QFETCH(QPoint, seed);
        QFETCH(QList<QRect>, selected);
        auto state = std::make_unique<EditorState>();
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                int code = 0;
                if (pattern == 1)
                    code = y < 20 || (x / 10) % 2 == 1 ? 5 : 6;
                else if (pattern == 2)
                    code = (x + y) % 2;
                else if (pattern == 3)
                    code = (x == 640 && y == 7) || (x == 1 && y == 8) ? 9 : 3;
                state->terrain.cell(x, y).code = static_cast<std::uint8_t>(code);
            }
        CellSelection selection;
        Cells within;
        for (const QRect& r : selected) {
            selection.combine(r, CellSelection::Combine::Add);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    within.insert({x, y});
        }
        const CellSet region
            = same_code_region(state->terrain, seed.x(), seed.y(), selected.isEmpty() ? nullptr : &selection);
        const Cells expected
            = walked_region(state->terrain, seed.x(), seed.y(), selected.isEmpty() ? nullptr : &within);
        QCOMPARE(cells_of(region), expected);
        QCOMPARE(region.size(), expected.size());
    }

    // A fill and a replace through the document change exactly the cells worked out here from
    // the map before them (the same whichever way the document finds their old values), are one
    // step that undo and redo take back and forth byte for byte, and none when nothing changes.
    void a_fill_and_a_replace_change_the_cells_worked_out_here_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QPoint>("seed");         // the fill's cell
        QTest::addColumn<QList<int>>("from");     // the replace's elements
        QTest::addColumn<int>("from_direction");  // 0: any
        QTest::addColumn<int>("element");         // laid
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<QRect>>("selected");  // both keep to these cells when given
        // Patterns: 0 sea everywhere; 1 forest in every direction in stretches of three columns
        // between stripes of element 45; 2 sea, some cells of which hold the sea's code in the
        // colour of another element; 3 sea with a wall of element 45 across row 100.
        QTest::newRow("fill of the whole map")
            << true << 0 << QPoint(320, 160) << QList<int>{} << 0 << 39 << 1 << QList<QRect>{};
        QTest::newRow("fill of a stripe")
            << true << 1 << QPoint(4, 50) << QList<int>{} << 0 << 41 << 1 << QList<QRect>{};
        QTest::newRow("fill of one code in several words")
            << true << 2 << QPoint(320, 160) << QList<int>{} << 0 << 39 << 1 << QList<QRect>{};
        QTest::newRow("fill of its own code over other words")
            << true << 2 << QPoint(320, 160) << QList<int>{} << 0 << 68 << 3 << QList<QRect>{};
        QTest::newRow("fill over what it lays already")
            << true << 0 << QPoint(5, 5) << QList<int>{} << 0 << 68 << 3 << QList<QRect>{};
        QTest::newRow("fill above a wall")
            << true << 3 << QPoint(7, 3) << QList<int>{} << 0 << 39 << 1 << QList<QRect>{};
        QTest::newRow("fill within the selection")
            << true << 3 << QPoint(12, 120) << QList<int>{} << 0 << 39 << 1
            << QList<QRect>{QRect(10, 90, 30, 40), QRect(200, 150, 5, 5), QRect(41, 120, 3, 3)};
        QTest::newRow("replace of stretches, any direction")
            << false << 1 << QPoint() << QList<int>{39} << 0 << 41 << 1 << QList<QRect>{};
        QTest::newRow("replace of stretches, one direction")
            << false << 1 << QPoint() << QList<int>{39} << 2 << 41 << 1 << QList<QRect>{};
        QTest::newRow("replace of two elements' codes")
            << false << 1 << QPoint() << QList<int>{39, 45} << 0 << 41 << 1 << QList<QRect>{};
        QTest::newRow("replace of one code in several words")
            << false << 2 << QPoint() << QList<int>{68} << 0 << 68 << 3 << QList<QRect>{};
        QTest::newRow("replace within the selection") << false << 1 << QPoint() << QList<int>{39} << 0 << 41 << 1
                                                      << QList<QRect>{QRect(3, 3, 100, 7), QRect(600, 300, 41, 21)};
        QTest::newRow("replace of what is not there")
            << false << 0 << QPoint() << QList<int>{39} << 0 << 41 << 1 << QList<QRect>{};
    }
    void a_fill_and_a_replace_change_the_cells_worked_out_here()
    {
        QFETCH(bool, fill);
        QFETCH(int, pattern);
        QFETCH(QPoint, seed);
        QFETCH(QList<int>, from);
        QFETCH(int, from_direction);
        QFETCH(int, element);
        QFETCH(int, direction);
        QFETCH(QList<QRect>, selected);
        MapDocument document;
        EditorState& state = document.unrecorded_state();
        start_up(state);
        state.apply_element_to_rectangle(1, 1, 640, 320, 3, 68);
        const ColourRef other_colour = state.catalogue.entry(1, 39).colour_ref;
        QVERIFY(other_colour.index() != state.terrain.cell(1, 1).colour_ref.index());
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                if (pattern == 1)
                    state.apply_element_to_cell(x, y, 1 + (x + y) % 4, (x - 1) / 3 % 2 == 0 ? 39 : 45);
                else if (pattern == 2 && (x * 7 + y * 3) % 11 == 0)
                    state.terrain.cell(x, y).colour_ref = other_colour;
                else if (pattern == 3 && y == 100)
                    state.apply_element_to_cell(x, y, 1, 45);
            }
        CellSelection selection;
        Cells within;
        for (const QRect& r : selected) {
            selection.combine(r, CellSelection::Combine::Add);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    within.insert({x, y});
        }
        if (!selected.isEmpty())
            document.select(selection.cells(), CellSelection::Combine::Replace);
        const EditorState before = state;
        const std::optional<CellPaint> paint = CellPaint::element(state.catalogue, element, direction);
        QVERIFY(paint);
        const std::uint32_t word = *paint->terrain_word();

        // Which cells take the word, worked out from the map as it is.
        std::array<bool, 256> codes{};
        for (const int e : from)
            for (Direction d = 1; d <= 4; ++d)
                if (from_direction == 0 || from_direction == d)
                    codes[state.catalogue.entry(d, e).code] = true;
        const Cells region
            = fill ? walked_region(state.terrain, seed.x(), seed.y(), selected.isEmpty() ? nullptr : &within) : Cells{};
        std::size_t changing = 0;
        QRect bounds;
        std::vector<std::uint32_t> expected(TerrainMap::cell_count);
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                const TerrainCell& cell = state.terrain.cell(x, y);
                const bool in_scope = fill ? region.contains({x, y})
                                           : codes[cell.code] && (selected.isEmpty() || within.contains({x, y}));
                const bool changes = in_scope && CellWord::of(cell) != word;
                expected[CellSet::index_of(x, y)] = changes ? word : CellWord::of(cell);
                changing += changes ? 1 : 0;
                bounds |= changes ? QRect(x, y, 1, 1) : QRect();
            }

        int notices = 0;
        connect(&document, &MapDocument::cells_changed, this, [&](const QRect& cells, ChangedParts parts) {
            QCOMPARE(cells, bounds);
            QVERIFY(parts.terrain && !parts.heights() && !parts.element_laid);
            ++notices;
        });
        if (fill)
            QCOMPARE(document.fill(QStringLiteral("Fill"), seed, *paint), bounds);
        else
            QCOMPARE(
                document.replace(QStringLiteral("Replace"),
                                 selected.isEmpty() ? CellSet::rectangle(MapDocument::whole_map) : selection.cells(),
                                 codes, *paint),
                changing);
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                if (CellWord::of(state.terrain.cell(x, y)) != expected[CellSet::index_of(x, y)])
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
        QCOMPARE(document.history().stack().count(), changing == 0 ? 0 : 1);
        QCOMPARE(notices, changing == 0 ? 0 : 1);
        if (changing == 0)
            return;
        const QByteArray after = content_snapshot(state);
        // Back and forth twice: each side is kept, or read back from the map, as the step goes.
        for (int turn = 0; turn < 2; ++turn) {
            document.undo();
            QCOMPARE(content_snapshot(state), content_snapshot(before));
            document.redo();
            QCOMPARE(content_snapshot(state), after);
        }
    }

    // A stroke tells each stretch that changes as it paints it, leaves what it writes unsaved from
    // its first change, and is one step; one that changes nothing is none.
    void a_stroke_is_told_as_it_paints_and_kept_as_one_step()
    {
        MapDocument document;
        EditorState& state = document.unrecorded_state();
        start_up(state);
        state.map_saved = 1;
        state.elevation_saved = 1;
        const QByteArray before = content_snapshot(state);
        std::vector<QRect> told;
        int files_told = 0;
        connect(&document, &MapDocument::cells_changed, this, [&](const QRect& cells, ChangedParts parts) {
            QVERIFY(parts.terrain && !parts.heights() && !parts.element_laid);
            told.push_back(cells);
        });
        connect(&document, &MapDocument::files_changed, this, [&] { ++files_told; });

        const std::optional<CellPaint> forest = CellPaint::element(state.catalogue, 39, 2);
        QVERIFY(forest);
        QVERIFY(document.begin_stroke(QStringLiteral("Brush"), *forest));
        QVERIFY(!document.begin_stroke(QStringLiteral("Brush"), *forest));
        const std::vector<QPoint> first{{10, 10}, {11, 10}};
        QCOMPARE(document.paint_stroke(first), QRect(QPoint(10, 10), QPoint(11, 10)));
        // Cells painted already, and cells beyond the map, are none of what changes.
        const std::vector<QPoint> second{{11, 10}, {11, 11}, {0, 11}, {641, 11}};
        QCOMPARE(document.paint_stroke(second), QRect(11, 11, 1, 1));
        QCOMPARE(document.paint_stroke(second), QRect());
        document.end_stroke();
        QCOMPARE(told, (std::vector<QRect>{QRect(QPoint(10, 10), QPoint(11, 10)), QRect(11, 11, 1, 1)}));
        QCOMPARE(state.map_saved, std::int16_t{0});
        QCOMPARE(state.elevation_saved, std::int16_t{1});
        QCOMPARE(files_told, 1);
        QCOMPARE(document.history().stack().count(), 1);
        QCOMPARE(document.history().stack().undoText(), QStringLiteral("Brush"));
        QCOMPARE(state.terrain.cell(11, 11).code, state.catalogue.entry(2, 39).code);

        document.undo();
        QCOMPARE(content_snapshot(state), before);
        QCOMPARE(told.back(), QRect(QPoint(10, 10), QPoint(11, 11)));

        // Over what it lays already: no step, no notice, the flags as they were.
        state.map_saved = 1;
        told.clear();
        state.apply_element_to_cell(20, 20, 2, 39);
        QVERIFY(document.begin_stroke(QStringLiteral("Brush"), *forest));
        QCOMPARE(document.paint_stroke(std::vector<QPoint>{{20, 20}}), QRect());
        document.end_stroke();
        QCOMPARE(document.paint_cells(QStringLiteral("Fill"), CellSet::rectangle(QRect(20, 20, 1, 1)), *forest),
                 QRect());
        QVERIFY(told.empty());
        QCOMPARE(state.map_saved, std::int16_t{1});
        QCOMPARE(document.history().stack().count(), 1);
    }

    // Terrain read from a picture, on every cell or on some alone: one step and one notice for
    // exactly the cells that take other terrain, the rest as they were; nothing at all when no
    // cell would change.
    void terrain_from_a_picture_changes_the_cells_within_data()
    {
        QTest::addColumn<std::vector<QRect>>("within");  // none: every cell
        QTest::addColumn<QRect>("told");
        // The new terrain differs from the map on (101..640, 11..320) alone.
        QTest::newRow("every cell") << std::vector<QRect>{} << QRect(QPoint(101, 11), QPoint(640, 320));
        QTest::newRow("a rectangle across the edge of the change")
            << std::vector<QRect>{QRect(QPoint(50, 5), QPoint(150, 40))} << QRect(QPoint(101, 11), QPoint(150, 40));
        QTest::newRow("two pieces") << std::vector<QRect>{QRect(QPoint(1, 1), QPoint(640, 1)), QRect(600, 300, 3, 2)}
                                    << QRect(600, 300, 3, 2);
        QTest::newRow("where nothing changes") << std::vector<QRect>{QRect(QPoint(1, 1), QPoint(100, 320))} << QRect();
    }
    void terrain_from_a_picture_changes_the_cells_within()
    {
        QFETCH(std::vector<QRect>, within);
        QFETCH(QRect, told);
        const QRect told_cells = told;
        MapDocument document;
        EditorState& state = document.unrecorded_state();
        start_up(state);
        state.apply_element_to_rectangle(1, 1, 640, 320, 3, 68);
        state.map_saved = 1;
        const EditorState before = state;
        EditorState picture = state;
        picture.apply_element_to_rectangle(101, 11, 640, 320, 2, 39);

        std::vector<CellSet::Run> runs;
        for (const QRect& r : within) {
            const CellSet rectangle = CellSet::rectangle(r);
            runs.insert(runs.end(), rectangle.runs().begin(), rectangle.runs().end());
        }
        std::sort(runs.begin(), runs.end(), [](CellSet::Run a, CellSet::Run b) { return a.begin < b.begin; });
        const CellSet cells = CellSet::from_runs(runs);
        std::vector<QRect> notices;
        connect(&document, &MapDocument::cells_changed, this, [&](const QRect& c, ChangedParts parts) {
            QVERIFY(parts.terrain && !parts.heights() && !parts.element_laid);
            notices.push_back(c);
        });

        QCOMPARE(document.replace_terrain(QStringLiteral("Terrain from picture"), picture.terrain,
                                          within.empty() ? nullptr : &cells),
                 told_cells);
        const auto inside = [&](int x, int y) {
            if (within.empty())
                return true;
            for (const QRect& r : within)
                if (r.contains(x, y))
                    return true;
            return false;
        };
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                const TerrainCell& expected = (inside(x, y) ? picture : before).terrain.cell(x, y);
                if (state.terrain.cell(x, y).code != expected.code)
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
            }
        if (told_cells.isEmpty()) {
            QVERIFY(notices.empty());
            QCOMPARE(document.history().stack().count(), 0);
            QCOMPARE(state.map_saved, std::int16_t{1});
            return;
        }
        QCOMPARE(notices, std::vector<QRect>{told_cells});
        QCOMPARE(document.history().stack().count(), 1);
        QCOMPARE(document.history().stack().undoText(), QStringLiteral("Terrain from picture"));
        QCOMPARE(state.map_saved, std::int16_t{0});
        document.undo();
        QCOMPARE(content_snapshot(state), content_snapshot(before));
        QCOMPARE(notices.back(), told_cells);
    }
};

QTEST_MAIN(TestMapDocument)
#include "test_map_document.moc"
