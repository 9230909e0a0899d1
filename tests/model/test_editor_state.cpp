/*
 * Runs the editor state through start-up, filling, laying single cells and setting heights, then
 * reads back the terrain cells, the height bytes, the two saved flags and the two found fields.
 * Columns run from 1 to 640 and rows from 1 to 320, with two height bytes to a cell. A picture
 * text of "0" in column 1 marks a row as not yet laid, and the questions whether the map is empty
 * or filled rest on those marks. The last test records the progress values that the three long
 * operations report.
 */
#include "model/EditorState.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Operation = void (EditorState::*)(ProgressSink&);

// Looks at column 1 of row y, the column that carries the marks. The picture text has to be
// exactly "0"; an empty text does not count.
bool row_one_is_marked(const EditorState& s, int y) { return s.terrain.cell(1, y).picture == std::string_view("0"); }

}  // namespace

// Lets Qt Test carry the member pointer in a data column and hand it back through QFETCH. The
// macro has to stand at global scope, so it comes after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Operation)

class TestEditorState : public QObject {
    Q_OBJECT

private slots:
    void initial_contents_are_zero()
    {
        auto s = std::make_unique<EditorState>();
        for (const TerrainCell& c : s->terrain.cells()) {
            QCOMPARE(c.colour(), Colour{0});
            QCOMPARE(c.code, std::uint8_t{0});
            QVERIFY(c.picture == std::string_view(""));
        }
        for (std::uint8_t b : s->elevation.bytes())
            QCOMPARE(b, std::uint8_t{0});
        // One cell for each place, 640 * 320 = 204800, and twice as many height bytes, 1280 * 320
        // = 409600.
        QCOMPARE(s->terrain.cells().size(), std::size_t{204800});
        QCOMPARE(s->elevation.bytes().size(), std::size_t{409600});
        QCOMPARE(s->map_saved, std::int16_t{0});
        QCOMPARE(s->elevation_saved, std::int16_t{0});
        QCOMPARE(s->found_element, std::int16_t{0});
        QCOMPARE(s->found_direction, std::int16_t{0});
    }

    void start_up_state()
    {
        auto s = std::make_unique<EditorState>();
        // Heights left from before are what clear_elevation has to remove.
        for (std::uint8_t& b : s->elevation.bytes())
            b = 0x5A;
        start_up(*s);
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                const TerrainCell& c = s->terrain.cell(x, y);
                // Start-up puts the mark in column 1 of every row and leaves the other 639
                // pictures empty; codes and colours stay zero throughout.
                QVERIFY(c.picture == std::string_view(x == 1 ? "0" : ""));
                QCOMPARE(c.colour(), Colour{0});
                QCOMPARE(c.code, std::uint8_t{0});
            }
        for (std::uint8_t b : s->elevation.bytes())
            QCOMPARE(b, std::uint8_t{0});
        QVERIFY(s->map_is_empty());
        QVERIFY(!s->map_is_filled());
        QCOMPARE(s->map_saved, std::int16_t{0});
        QCOMPARE(s->elevation_saved, std::int16_t{0});
    }

    // Start-up's marks on a map not yet written are kept apart from the cells until a write or a
    // look at all of them: however the map is read, and when copied, it reads as marked.
    void marks_read_the_same_however_the_map_is_read()
    {
        // An empty span means that cells are fetched by coordinates; otherwise they are taken from
        // the span, where (1, 2) is at index 1 * 640 + 0 = 640. QFAIL returns from this lambda
        // only, so the test goes on to the later checks but is still recorded as failed.
        const auto check = [](const TerrainMap& map, std::span<const TerrainCell> cells, const char* how) {
            for (int y = 1; y <= TerrainMap::height; ++y)
                for (int x = 1; x <= TerrainMap::width; ++x) {
                    const TerrainCell& c
                        = cells.empty() ? map.cell(x, y) : cells[std::size_t(y - 1) * 640 + std::size_t(x - 1)];
                    if (c.picture != PictureRef(x == 1 ? PictureRef::empty_mark() : PictureRef()) || c.code != 0
                        || c.colour() != 0)
                        QFAIL(qPrintable(QStringLiteral("%1: cell %2, %3").arg(QLatin1String(how)).arg(x).arg(y)));
                }
        };
        auto s = std::make_unique<EditorState>();
        NullProgressSink none;
        s->mark_map_empty(none);
        // Reading through a const reference keeps these calls off the overload of cell() that
        // hands out a writable cell.
        const EditorState& state = *s;
        // This has to run before the first call of cells() on this state, because afterwards the
        // marks would no longer be kept apart and this way of reading them would go untested.
        check(state.terrain, {}, "one by one");
        QVERIFY(state.map_is_empty());
        QVERIFY(!state.map_is_filled());
        // Copied and assigned while the marks are still apart from the cells, so both have to
        // bring the marks along.
        const EditorState copy = state;
        EditorState assigned;
        // Gives the target contents of its own at (1, 1). The assignment has to replace them, as
        // the check below expects the mark there with code 0 and colour 0.
        assigned.apply_element_to_cell(1, 1, 1, 5);
        assigned = state;
        // Several readers at once, each looking at all the cells.
        std::vector<std::thread> readers;
        // No thread has asked for all the cells yet, so the four compete for the first look. They
        // only read; the result is checked after all have been joined.
        for (int i = 0; i < 4; ++i)
            readers.emplace_back([&state] { (void)state.terrain.cells(); });
        for (std::thread& reader : readers)
            reader.join();
        check(state.terrain, state.terrain.cells(), "all together");
        check(copy.terrain, {}, "a copy, one by one");
        check(copy.terrain, copy.terrain.cells(), "a copy, all together");
        check(assigned.terrain, assigned.terrain.cells(), "assigned");
        // A write keeps them.
        s->apply_element_to_cell(300, 100, 1, 5);
        QVERIFY(row_one_is_marked(*s, 100));
        QVERIFY(s->terrain.cell(1, 320).picture == PictureRef::empty_mark());
    }

    void mark_map_empty_touches_only_the_picture()
    {
        auto s = std::make_unique<EditorState>();
        // Two neighbours get the same element, so that the marked one in column 1 can be told from
        // the untouched one in column 2. Element 45 in direction 2 gives the picture "452.gif".
        s->apply_element_to_cell(1, 7, 2, 45);
        s->apply_element_to_cell(2, 7, 2, 45);
        NullProgressSink none;
        s->mark_map_empty(none);
        QVERIFY(row_one_is_marked(*s, 7));
        // Code and colour outlive the mark, so a marked cell is not necessarily a blank one.
        QCOMPARE(s->terrain.cell(1, 7).code, s->catalogue.entry(2, 45).code);
        QCOMPARE(s->terrain.cell(1, 7).colour(), Colour{0xFF0000});
        QVERIFY(s->terrain.cell(2, 7).picture == std::string_view("452.gif"));
    }

    void fill_new_map_lays_sea_everywhere()
    {
        auto s = std::make_unique<EditorState>();
        start_up(*s);
        // Heights, saved flags and found fields are all set to something other than zero first; if
        // filling reset any of them, the comparisons at the end would show it. The two height
        // bytes are the first and the last of the grid.
        s->elevation.byte(1, 1) = 9;
        s->elevation.byte(1280, 320) = 250;
        s->map_saved = 1;
        s->elevation_saved = 1;
        s->found_element = 12;
        s->found_direction = 3;
        NullProgressSink none;
        s->fill_new_map(none);
        for (const TerrainCell& c : s->terrain.cells()) {
            QCOMPARE(c.colour(), Colour{0xC00000});
            // Picture and colour are those of element 68 in direction 1, but the code is not:
            // laying that element on a single cell gives 2, while filling gives 130.
            QCOMPARE(c.code, std::uint8_t{130});
            QVERIFY(c.picture == std::string_view("681.gif"));
        }
        QVERIFY(!s->map_is_empty());
        QVERIFY(s->map_is_filled());
        QCOMPARE(s->elevation.byte(1, 1), std::uint8_t{9});
        QCOMPARE(s->elevation.byte(1280, 320), std::uint8_t{250});
        QCOMPARE(s->map_saved, std::int16_t{1});
        QCOMPARE(s->elevation_saved, std::int16_t{1});
        QCOMPARE(s->found_element, std::int16_t{12});
        QCOMPARE(s->found_direction, std::int16_t{3});
    }

    // Empty and filled are not opposites: a partly laid map answers no to both, so both are asked
    // at each stage.
    void emptiness_through_the_three_states()
    {
        auto s = std::make_unique<EditorState>();
        start_up(*s);
        QVERIFY(s->map_is_empty());
        QVERIFY(!s->map_is_filled());

        // Cells outside column 1 change nothing.
        s->apply_element_to_cell(2, 1, 1, 30);
        s->apply_element_to_cell(640, 320, 1, 30);
        QVERIFY(s->map_is_empty());

        s->apply_element_to_cell(1, 1, 1, 30);  // Partly laid
        QVERIFY(!s->map_is_empty());
        QVERIFY(!s->map_is_filled());
        // Stops at row 319, leaving the mark in row 320 as the last one. That single mark is
        // enough to keep the map from counting as filled.
        for (int y = 2; y <= 319; ++y)
            s->apply_element_to_cell(1, y, 3, 68);
        QVERIFY(!s->map_is_empty());
        QVERIFY(!s->map_is_filled());
        s->apply_element_to_cell(1, 320, 4, 1);  // Filled
        QVERIFY(!s->map_is_empty());
        QVERIFY(s->map_is_filled());
    }

    void emptiness_reads_only_column_one()
    {
        auto s = std::make_unique<EditorState>();
        NullProgressSink none;
        s->fill_new_map(none);
        // Only the mark in column 1 counts, and only as the exact text "0".
        s->terrain.cell(2, 1).picture = PictureRef::empty_mark();
        s->terrain.cell(640, 5).picture = PictureRef::empty_mark();
        QVERIFY(!s->map_is_empty());
        QVERIFY(s->map_is_filled());
        // Takes the picture away without setting a mark, and the map still counts as filled.
        s->terrain.cell(1, 1).picture = PictureRef();  // empty text is not the mark
        QVERIFY(!s->map_is_empty());
        QVERIFY(s->map_is_filled());
        s->terrain.cell(1, 320).picture = PictureRef::empty_mark();
        QVERIFY(!s->map_is_empty());
        QVERIFY(!s->map_is_filled());
        // Rows 2 to 319 still hold pictures, yet the map now counts as empty: marks in rows 1 and
        // 320 are enough for that answer.
        s->terrain.cell(1, 1).picture = PictureRef::empty_mark();
        QVERIFY(s->map_is_empty());
    }

    // Qt calls this before the test of the same name and runs that test once for each row. The
    // rows take in both ends of the grid, where a wrong offset would leave it or reach another
    // row.
    void heights_of_one_cell_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("first cell") << 1 << 1;
        QTest::newRow("last column, row 5") << 640 << 5;
        QTest::newRow("last cell") << 640 << 320;
        QTest::newRow("middle") << 321 << 160;
    }
    void heights_of_one_cell()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        auto s = std::make_unique<EditorState>();
        s->set_cell_height(x, y, 200);
        // Cell x owns bytes 2x - 1 and 2x of its row, so column 640 has bytes 1279 and 1280.
        // Setting the cell's height writes both; the other setter writes the first alone.
        QCOMPARE(s->elevation.byte(2 * x - 1, y), std::uint8_t{200});
        QCOMPARE(s->elevation.byte(2 * x, y), std::uint8_t{200});
        s->set_first_height_byte(x, y, 7);
        QCOMPARE(s->elevation.byte(2 * x - 1, y), std::uint8_t{7});
        QCOMPARE(s->elevation.byte(2 * x, y), std::uint8_t{200});
        s->set_first_height_byte(x, y, 0);
        QCOMPARE(s->elevation.first(x, y), std::uint8_t{0});
        // Ends with both bytes other than zero, which the count of changed bytes below depends on.
        s->set_cell_height(x, y, 255);
        QCOMPARE(s->elevation.first(x, y), std::uint8_t{255});
        QCOMPARE(s->elevation.second(x, y), std::uint8_t{255});
        // Nothing else moved.
        int changed = 0;
        for (std::uint8_t b : s->elevation.bytes())
            changed += b != 0 ? 1 : 0;
        QCOMPARE(changed, 2);
        // The same place counted from 0 in the flat array: for x = 640, y = 5 it is 4 * 1280 +
        // 1278 = 5120 + 1278 = 6398, and the second byte follows at 6399.
        const std::size_t offset = static_cast<std::size_t>(y - 1) * 1280 + static_cast<std::size_t>(2 * x - 2);
        QCOMPARE(s->elevation.bytes()[offset], std::uint8_t{255});
        QCOMPARE(s->elevation.bytes()[offset + 1], std::uint8_t{255});
    }

    // A copy of the heights holds bytes of its own, made from another map or written over one.
    void heights_copied_are_their_own()
    {
        ElevationMap heights;
        heights.first(3, 4) = 9;
        heights.second(640, 320) = 250;
        const ElevationMap made(heights);
        ElevationMap assigned;
        // An old value in the target, which has to be zero after the assignment.
        assigned.first(1, 1) = 77;
        assigned = heights;
        // Changed after both copies were made; a copy sharing its bytes with the source would read
        // 1 here instead of 9.
        heights.first(3, 4) = 1;
        for (const ElevationMap* copy : std::initializer_list<const ElevationMap*>{&made, &assigned}) {
            QCOMPARE(copy->first(3, 4), std::uint8_t{9});
            QCOMPARE(copy->second(640, 320), std::uint8_t{250});
            QCOMPARE(copy->first(1, 1), std::uint8_t{0});
            QCOMPARE(std::count(copy->bytes().begin(), copy->bytes().end(), std::uint8_t{0}),
                     std::ptrdiff_t{ElevationMap::byte_count - 2});
        }
    }

    void cells_lie_row_by_row()
    {
        auto s = std::make_unique<EditorState>();
        s->apply_element_to_cell(640, 1, 1, 12);
        s->apply_element_to_cell(1, 2, 1, 13);
        // Index 639 is the last cell of row 1 and index 640 the first of row 2. The two elements
        // have different codes, so swapped or shifted cells would be noticed.
        QCOMPARE(s->terrain.cells()[639].code, std::uint8_t{5});
        QCOMPARE(s->terrain.cells()[640].code, std::uint8_t{4});
    }

    void apply_element_to_cell_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("colour");
        // The picture name is usually the element followed by the direction, as 39 and 2 give
        // "392.gif". Some elements borrow: 40 shows the picture of 39, and 32 that of 33, so
        // direction 4 gives "334.gif".
        QTest::newRow("39 E") << 2 << 39 << 65 << "392.gif" << 0x008000;
        QTest::newRow("40 E uses 39's picture, keeps its colour") << 2 << 40 << 65 << "392.gif" << 0x000000;
        QTest::newRow("32 W") << 4 << 32 << 219 << "334.gif" << 0x004000;
        QTest::newRow("68 N") << 1 << 68 << 2 << "681.gif" << 0xC00000;
        QTest::newRow("25 S") << 3 << 25 << 136 << "253.gif" << 0xC0FFC0;
    }
    void apply_element_to_cell()
    {
        QFETCH(int, direction);
        QFETCH(int, element);
        QFETCH(int, code);
        QFETCH(QString, picture);
        QFETCH(int, colour);
        auto s = std::make_unique<EditorState>();
        // Both bytes become 33 and then the first becomes 44, so that they differ; in the other
        // order the 44 would be lost. Laying an element must leave both as they are.
        s->set_cell_height(17, 9, 33);
        s->set_first_height_byte(17, 9, 44);
        s->apply_element_to_cell(17, 9, direction, element);
        const TerrainCell& c = s->terrain.cell(17, 9);
        QCOMPARE(int(c.code), code);
        QCOMPARE(QString::fromLatin1(c.picture.text().data(), qsizetype(c.picture.text().size())), picture);
        QCOMPARE(c.colour(), colour);
        QCOMPARE(s->elevation.first(17, 9), std::uint8_t{44});
        QCOMPARE(s->elevation.second(17, 9), std::uint8_t{33});
        QCOMPARE(s->map_saved, std::int16_t{0});
        // The neighbours to the left and below stay without a picture.
        QVERIFY(s->terrain.cell(16, 9).picture == std::string_view(""));
        QVERIFY(s->terrain.cell(17, 10).picture == std::string_view(""));
    }

    void progress_values_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rising");  // 1, 2, 3, ... or 1 every time
        // Marking reports once for each of the 320 rows, with the value 1 each time. The other two
        // count up once for each byte or cell and stop short of their maximum, at 409600 of 410000
        // and 204800 of 205000.
        QTest::newRow("mark_map_empty") << &EditorState::mark_map_empty << 205000.0 << 320 << false;
        QTest::newRow("clear_elevation") << &EditorState::clear_elevation << 410000.0 << 409600 << true;
        QTest::newRow("fill_new_map") << &EditorState::fill_new_map << 205000.0 << 204800 << true;
    }
    void progress_values()
    {
        QFETCH(Operation, operation);
        QFETCH(double, maximum);
        QFETCH(int, count);
        QFETCH(bool, rising);

        std::vector<double> expected;
        for (int n = 1; n <= count; ++n)
            expected.push_back(rising ? n : 1);

        auto s = std::make_unique<EditorState>();
        // The operation runs twice on the same state, once with a recorder that takes whole runs
        // and once with one that takes single values. Both have to end up with the same reports,
        // although the second starts from what the first left behind.
        ProgressRecorder batched(ProgressRecorder::Takes::Runs);
        ((*s).*operation)(batched);
        ProgressRecorder one_by_one(ProgressRecorder::Takes::OneByOne);
        ((*s).*operation)(one_by_one);

        for (const ProgressRecorder* r : {&batched, &one_by_one}) {
            QCOMPARE(r->maximum_count(), 1);
            QVERIFY(!std::isnan(r->operations().front().maximum));  // the maximum comes before any value
            QCOMPARE(double(r->operations().front().maximum), maximum);
            std::vector<double> got;
            // The announcement of the maximum is among the reports too and is left out, so that
            // only progress values are compared.
            for (const ProgressRecorder::Report& report : r->reports())
                if (!report.maximum)
                    got.push_back(report.number);
            QCOMPARE(got.size(), expected.size());
            QVERIFY(got == expected);
            // Evenly spaced throughout: one run after the maximum.
            QCOMPARE(r->operations().front().runs.size(), std::size_t{1});
        }
    }
};

// Supplies a main without an application object. The moc output is included after it because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestEditorState)
#include "test_editor_state.moc"
