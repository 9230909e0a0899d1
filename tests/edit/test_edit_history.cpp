// The undo history on its own, without windows: what a step keeps and how small, the cells of a
// rectangle and of a stroke, undo and redo byte for byte, and the memory cap.

#include "edit/CellSet.h"
#include "edit/EditHistory.h"
#include "edit/PackedValues.h"
#include "edit/StrokeRecorder.h"
#include "model/EditorState.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Words = std::vector<std::uint32_t>;

const QRect kWholeMap(1, 1, 640, 320);

// A map of random catalogue entries over random heights: nothing in it repeats for long.
void scramble(EditorState& state, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x) {
            state.apply_element_to_cell(x, y, static_cast<Direction>(1 + random.bounded(4)),
                                        static_cast<ElementId>(1 + random.bounded(68)));
            state.elevation.first(x, y) = static_cast<std::uint8_t>(random.bounded(256));
            state.elevation.second(x, y) = static_cast<std::uint8_t>(random.bounded(256));
        }
}

QByteArray digest(const EditorState& state)
{
    return QCryptographicHash::hash(content_snapshot(state), QCryptographicHash::Sha1);
}

}  // namespace

Q_DECLARE_METATYPE(Words)

class TestEditHistory : public QObject {
    Q_OBJECT

private slots:
    void packed_values_data()
    {
        QTest::addColumn<Words>("values");
        // The most memory the values may take: a repeat kept once, a table and an index of a
        // byte or two a value, or the values as they are when nothing repeats; the allocator's
        // share of the two blocks comes on top. A whole map's values are kept as they are or in
        // long runs, which undo writes back as fast as a copy.
        QTest::addColumn<qsizetype>("at_most");
        const std::size_t n = 204800;
        const std::size_t part = 16000;  // a rectangle of 160 x 100 cells
        QRandomGenerator random(7);
        QTest::newRow("none") << Words{} << qsizetype{0};
        QTest::newRow("one") << Words{42} << qsizetype{8};
        QTest::newRow("one value everywhere") << Words(n, 0xC0FFEE) << qsizetype{8};
        Words stripes(n);
        for (std::size_t i = 0; i < n; ++i)
            stripes[i] = static_cast<std::uint32_t>(i / 640 % 3);
        QTest::newRow("a value a row") << stripes << qsizetype{320 * 8};
        Words few(part);
        for (std::uint32_t& v : few)
            v = 0x01000000u * random.bounded(200);
        QTest::newRow("200 values at random") << few << qsizetype{part + 200 * 4};
        Words some(part);
        for (std::uint32_t& v : some)
            v = random.bounded(5000);
        QTest::newRow("5000 values at random") << some << qsizetype{2 * part + 5000 * 4};
        Words patches(n);
        for (std::size_t i = 0; i < n; ++i)
            patches[i] = static_cast<std::uint32_t>(i / 8 % 7);
        QTest::newRow("a whole map of runs of 8") << patches << qsizetype{4 * n};
        Words all(n);
        for (std::uint32_t& v : all)
            v = random.generate();
        QTest::newRow("no repeats") << all << qsizetype{4 * n};
    }

    void packed_values()
    {
        QFETCH(Words, values);
        QFETCH(qsizetype, at_most);
        const auto packed = PackedValues<std::uint32_t>::pack(values);
        QCOMPARE(packed.size(), values.size());
        QVERIFY2(packed.memory() <= static_cast<std::size_t>(at_most) + 2 * 32,
                 qPrintable(QStringLiteral("%1 bytes").arg(packed.memory())));
        Words back(values.size(), 0xDEADBEEF);
        packed.unpack(back);
        QCOMPARE(back, values);
    }

    void packed_bytes()
    {
        // Height bytes: runs where they repeat, the bytes as they are where they do not.
        std::vector<std::uint8_t> runs(409600, 9);
        std::fill(runs.begin() + 1000, runs.begin() + 5000, std::uint8_t{200});
        const auto packed_runs = PackedValues<std::uint8_t>::pack(runs);
        QVERIFY(packed_runs.memory() <= 3 * 5 + 2 * 32);
        std::vector<std::uint8_t> noise(409600);
        QRandomGenerator random(3);
        for (std::uint8_t& b : noise)
            b = static_cast<std::uint8_t>(random.bounded(256));
        const auto packed_noise = PackedValues<std::uint8_t>::pack(noise);
        QVERIFY(packed_noise.memory() <= noise.size() + 32);
        for (const auto& [packed, values] : {std::pair{&packed_runs, &runs}, std::pair{&packed_noise, &noise}}) {
            std::vector<std::uint8_t> back(values->size());
            packed->unpack(back);
            QVERIFY(back == *values);
        }
    }

    void rectangle_cells()
    {
        // Whole rows lie one after another in the map: one run for all of them.
        const CellSet rows = CellSet::rectangle(QRect(QPoint(1, 3), QPoint(640, 5)));
        QCOMPARE(rows.runs().size(), std::size_t{1});
        QCOMPARE(rows.runs()[0].begin, 2u * 640u);
        QCOMPARE(rows.runs()[0].end, 5u * 640u);
        QCOMPARE(rows.size(), std::size_t{3 * 640});
        // A run a row; what lies beyond the map is none of its cells.
        const CellSet box = CellSet::rectangle(QRect(QPoint(10, -4), QPoint(20, 11)));
        QCOMPARE(box.bounds(), QRect(QPoint(10, 1), QPoint(20, 11)));
        QCOMPARE(box.size(), std::size_t{11 * 11});
        QCOMPARE(box.runs().size(), std::size_t{11});
        QCOMPARE(box.runs()[10].begin, CellSet::index_of(10, 11));
        QCOMPARE(box.runs()[10].end, CellSet::index_of(20, 11) + 1);
        QCOMPARE(CellSet::rectangle(QRect(641, 1, 5, 5)).size(), std::size_t{0});
        const CellSet corner = CellSet::rectangle(QRect(640, 320, 1, 1));
        QCOMPARE(corner.size(), std::size_t{1});
        QCOMPARE(corner.runs()[0].begin, 204799u);
    }

    void stroke_cells()
    {
        // Cells far apart, one noted twice, one past a row's end joining the next row's first.
        const std::vector<std::uint32_t> indices{CellSet::index_of(639, 7), CellSet::index_of(640, 7),
                                                 CellSet::index_of(1, 8), CellSet::index_of(300, 200)};
        const CellSet set = CellSet::from_sorted_indices(indices);
        QCOMPARE(set.size(), std::size_t{4});
        QCOMPARE(set.runs().size(), std::size_t{2});
        QCOMPARE(set.bounds(), QRect(QPoint(1, 7), QPoint(640, 200)));
        const CellSet lone = CellSet::from_sorted_indices(std::vector<std::uint32_t>{CellSet::index_of(5, 9)});
        QCOMPARE(lone.bounds(), QRect(5, 9, 1, 1));
        // The same cells as runs, the touching ones joined, an empty one dropped.
        const std::vector<CellSet::Run> runs{{CellSet::index_of(639, 7), CellSet::index_of(640, 7) + 1},
                                             {CellSet::index_of(1, 8), CellSet::index_of(1, 8) + 1},
                                             {CellSet::index_of(2, 9), CellSet::index_of(2, 9)},
                                             {CellSet::index_of(300, 200), CellSet::index_of(300, 200) + 1}};
        const CellSet from_runs = CellSet::from_runs(runs);
        QCOMPARE(from_runs.size(), set.size());
        QCOMPARE(from_runs.runs().size(), std::size_t{2});
        QCOMPARE(from_runs.runs()[0].begin, set.runs()[0].begin);
        QCOMPARE(from_runs.runs()[0].end, set.runs()[0].end);
        QCOMPARE(from_runs.bounds(), set.bounds());
        QCOMPARE(CellSet::from_runs({}).size(), std::size_t{0});
    }

    // Cells known before the change, not a rectangle: one step, undone and redone, and told to
    // the windows as a stroke is; no cells are no step.
    void painted_cells_step()
    {
        auto state = std::make_unique<EditorState>();
        scramble(*state, 13);
        EditHistory history(*state);
        QSignalSpy terrain(&history, &EditHistory::terrain_changed);
        const QByteArray before = content_snapshot(*state);
        const std::vector<CellSet::Run> runs{{CellSet::index_of(630, 3), CellSet::index_of(10, 4)},
                                             {CellSet::index_of(5, 9), CellSet::index_of(8, 9)}};
        history.paint_cells(QStringLiteral("Fill"), CellSet::from_runs(runs), {.terrain = true}, [&] {
            for (int x = 630; x <= 640; ++x)
                state->apply_element_to_cell(x, 3, 2, 61);
            for (int x = 1; x <= 9; ++x)
                state->apply_element_to_cell(x, 4, 2, 61);
            for (int x = 5; x <= 7; ++x)
                state->apply_element_to_cell(x, 9, 2, 61);
        });
        const QByteArray after = content_snapshot(*state);
        QCOMPARE(history.stack().count(), 1);
        QCOMPARE(history.stack().undoText(), QStringLiteral("Fill"));
        QCOMPARE(terrain.count(), 1);
        QCOMPARE(terrain.last().at(0).toRect(), QRect(QPoint(1, 3), QPoint(640, 9)));
        history.undo();
        QCOMPARE(content_snapshot(*state), before);
        history.redo();
        QCOMPARE(content_snapshot(*state), after);
        history.paint_cells(QStringLiteral("Fill"), CellSet(), {.terrain = true}, [] {});
        QCOMPARE(history.stack().count(), 1);
    }

    void rectangle_step_undone_and_redone()
    {
        auto state = std::make_unique<EditorState>();
        scramble(*state, 11);
        EditHistory history(*state);
        QSignalSpy terrain(&history, &EditHistory::terrain_changed);
        QSignalSpy heights(&history, &EditHistory::elevation_changed);
        const QByteArray before = content_snapshot(*state);
        const std::uint8_t second = state->elevation.second(620, 100);
        const QRect box(QPoint(600, 2), QPoint(640, 300));
        history.change_rectangle(QStringLiteral("Apply element"), box, {.terrain = true, .heights = HeightBytes::First},
                                 [&] {
                                     state->apply_element_to_rectangle(600, 2, 640, 300, 3, 12);
                                     state->set_first_height_bytes(600, 2, 640, 300, 77);
                                 });
        const QByteArray after = content_snapshot(*state);
        QVERIFY(after != before);
        // The edit itself tells the windows as it always has; only undo and redo come from here.
        QCOMPARE(terrain.count(), 0);
        QCOMPARE(history.stack().undoText(), QStringLiteral("Apply element"));

        history.undo();
        QCOMPARE(content_snapshot(*state), before);
        QCOMPARE(terrain.count(), 1);
        QCOMPARE(terrain.last().at(0).toRect(), box);
        QCOMPARE(heights.count(), 1);
        history.redo();
        QCOMPARE(content_snapshot(*state), after);
        QCOMPARE(state->elevation.first(620, 100), std::uint8_t{77});
        QCOMPARE(state->elevation.second(620, 100), second);
        QCOMPARE(terrain.count(), 2);
    }

    void stroke_step_undone_and_redone()
    {
        auto state = std::make_unique<EditorState>();
        scramble(*state, 12);
        EditHistory history(*state);
        const QByteArray before = content_snapshot(*state);
        StrokeRecorder stroke(*state, {.terrain = true, .heights = HeightBytes::Both});
        // A stroke that crosses a cell twice: the second pass must not take the first one's
        // paint for what the cell held.
        const std::vector<QPoint> path{{1, 1}, {2, 1}, {640, 320}, {2, 1}, {320, 160}, {0, 5}, {641, 1}};
        int painted = 0;
        for (const QPoint& p : path) {
            stroke.note(p.x(), p.y());
            if (p.x() < 1 || p.x() > 640)
                continue;
            state->apply_element_to_cell(p.x(), p.y(), 1 + painted % 4, 20 + painted);
            state->set_cell_height(p.x(), p.y(), static_cast<std::uint8_t>(100 + painted));
            ++painted;
        }
        QSignalSpy terrain(&history, &EditHistory::terrain_changed);
        QSignalSpy heights(&history, &EditHistory::elevation_changed);
        history.push_stroke(QStringLiteral("Brush"), stroke);
        const QByteArray after = content_snapshot(*state);
        QCOMPARE(history.stack().count(), 1);
        // The stroke is told to the windows as its undo will be: the cells it painted, (1, 1) to
        // (640, 320), in both parts.
        QCOMPARE(terrain.count(), 1);
        QCOMPARE(terrain.last().at(0).toRect(), QRect(QPoint(1, 1), QPoint(640, 320)));
        QCOMPARE(heights.count(), 1);
        history.undo();
        QCOMPARE(content_snapshot(*state), before);
        history.redo();
        QCOMPARE(content_snapshot(*state), after);
        // A stroke that touched nothing is no step.
        history.push_stroke(QStringLiteral("Brush"), StrokeRecorder(*state, {.terrain = true}));
        QCOMPARE(history.stack().count(), 1);
        // Four cells of the whole map: the step keeps bytes, not a map.
        QVERIFY2(history.memory_used() < 4096, qPrintable(QString::number(history.memory_used())));
    }

    // A step keeps one side of its values: the old ones while it is done, the new ones while it is
    // undone, each taken from the map as undo or redo writes over it; a side that is one value
    // everywhere costs a few bytes throughout. Undone and redone twice, byte for byte, the map and
    // the heights as their files held them after each undo and, for the part changed, not after
    // each redo.
    void steps_keep_one_side_data()
    {
        QTest::addColumn<int>("change");
        // The most the step may keep, done and undone: 1.1 times the values of the side it keeps.
        QTest::addColumn<qsizetype>("done_at_most");
        QTest::addColumn<qsizetype>("undone_at_most");
        const qsizetype cells = 204800;
        const qsizetype little = 4096;
        QTest::newRow("an apply over a varied map: one new word and height")
            << 0 << qsizetype{(4 + 1) * cells * 11 / 10} << little;
        QTest::newRow("new random heights over random heights")
            << 1 << qsizetype{2 * cells * 11 / 10} << qsizetype{2 * cells * 11 / 10};
        QTest::newRow("new random heights over one height") << 2 << little << qsizetype{2 * cells * 11 / 10};
        QTest::newRow("a fill of two stretches over a varied map: one new word")
            << 3 << qsizetype{4 * 900 * 11 / 10 + little} << little;
    }
    void steps_keep_one_side()
    {
        QFETCH(int, change);
        QFETCH(qsizetype, done_at_most);
        QFETCH(qsizetype, undone_at_most);
        auto state = std::make_unique<EditorState>();
        scramble(*state, 21);
        if (change == 2)
            std::memset(state->elevation.bytes().data(), 40, ElevationMap::byte_count);
        EditHistory history(*state);
        history.map_matches_file();
        history.elevation_matches_file();
        const std::size_t contents = history.memory_used();
        const QByteArray before = content_snapshot(*state);
        const QByteArray noise = random_bytes(5, ElevationMap::byte_count);
        const auto random_heights
            = [&] { std::memcpy(state->elevation.bytes().data(), noise.constData(), ElevationMap::byte_count); };
        switch (change) {
        case 0:
            history.change_rectangle(QStringLiteral("Apply element"), kWholeMap,
                                     {.terrain = true, .heights = HeightBytes::First}, [&] {
                                         state->apply_element_to_rectangle(1, 1, 640, 320, 2, 39);
                                         state->set_first_height_bytes(1, 1, 640, 320, 9);
                                     });
            break;
        case 1:
        case 2:
            history.change_rectangle(QStringLiteral("Open elevation"), kWholeMap, {.heights = HeightBytes::Both},
                                     random_heights);
            break;
        default: {
            const std::vector<CellSet::Run> runs{{CellSet::index_of(100, 7), CellSet::index_of(100, 8)},
                                                 {CellSet::index_of(3, 300), CellSet::index_of(263, 300)}};
            history.paint_cells(QStringLiteral("Fill"), CellSet::from_runs(runs), {.terrain = true}, [&] {
                for (const CellSet::Run& run : runs)
                    for (std::uint32_t i = run.begin; i < run.end; ++i)
                        state->apply_element_to_cell(static_cast<int>(i % 640) + 1, static_cast<int>(i / 640) + 1, 4,
                                                     45);
            });
        }
        }
        const QByteArray after = content_snapshot(*state);
        QVERIFY(after != before);
        const bool terrain = change == 0 || change == 3;
        const auto kept = [&] { return static_cast<qsizetype>(history.memory_used() - contents); };
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY2(kept() <= done_at_most, qPrintable(QStringLiteral("done: %1 bytes").arg(kept())));
            history.undo();
            QCOMPARE(content_snapshot(*state), before);
            QVERIFY(history.map_as_in_file());
            QVERIFY(history.elevation_as_in_file());
            QVERIFY2(kept() <= undone_at_most, qPrintable(QStringLiteral("undone: %1 bytes").arg(kept())));
            history.redo();
            QCOMPARE(content_snapshot(*state), after);
            QCOMPARE(history.map_as_in_file(), !terrain);
            QCOMPARE(history.elevation_as_in_file(), change == 3);
        }
    }

    void unfinished_change_is_a_step_only_when_it_changed_something()
    {
        auto state = std::make_unique<EditorState>();
        start_up(*state);
        EditHistory history(*state);
        history.begin_change(QStringLiteral("Open map"), kWholeMap, {.terrain = true});
        history.finish_change(false);
        QCOMPARE(history.stack().count(), 0);
        history.begin_change(QStringLiteral("Open map"), kWholeMap, {.terrain = true});
        state->apply_element_to_cell(9, 9, 1, 39);
        history.finish_change(false);
        QCOMPARE(history.stack().count(), 1);
        // A completed change that changed nothing is still what the user did.
        history.change_rectangle(QStringLiteral("Apply height"), QRect(3, 3, 1, 1), {.heights = HeightBytes::Both},
                                 [] {});
        QCOMPARE(history.stack().count(), 2);
        QCOMPARE(history.stack().undoText(), QStringLiteral("Apply height"));
    }

    void oldest_steps_go_beyond_the_cap()
    {
        // 200 whole-map steps of random heights, as opening one height file of noise after another
        // would: nothing in them can be packed, and each keeps the heights of one side.
        constexpr int steps = 200;
        auto state = std::make_unique<EditorState>();
        scramble(*state, 1);
        EditHistory history(*state);
        std::vector<QByteArray> digests{digest(*state)};
        for (quint32 i = 0; i < steps; ++i) {
            history.change_rectangle(QStringLiteral("Open elevation"), kWholeMap, {.heights = HeightBytes::Both}, [&] {
                const QByteArray noise = random_bytes(100 + i, ElevationMap::byte_count);
                std::memcpy(state->elevation.bytes().data(), noise.constData(), ElevationMap::byte_count);
            });
            digests.push_back(digest(*state));
            QVERIFY2(history.memory_used() <= EditHistory::memory_cap,
                     qPrintable(QStringLiteral("%1 bytes after step %2").arg(history.memory_used()).arg(i)));
        }
        const int kept = history.stack().count();
        qInfo("%d steps kept in %zu bytes", kept, history.memory_used());
        // A step of random heights keeps their bytes once, and little beside them.
        QVERIFY2(kept * std::size_t{ElevationMap::byte_count} * 11 / 10 >= history.memory_used(),
                 qPrintable(QString::number(kept)));
        QVERIFY2(kept >= 100 && kept < steps, qPrintable(QString::number(kept)));
        // Every kept step undoes to the map it followed; there undo stops.
        for (int k = 1; k <= kept; ++k) {
            QVERIFY(history.stack().canUndo());
            history.undo();
            QCOMPARE(digest(*state), digests[static_cast<std::size_t>(steps - k)]);
        }
        QVERIFY(!history.stack().canUndo());
        history.undo();
        QCOMPARE(digest(*state), digests[static_cast<std::size_t>(steps - kept)]);
        // And redo runs all the way back up.
        for (int k = 0; k < kept; ++k)
            history.redo();
        QCOMPARE(digest(*state), digests.back());
        QVERIFY(history.memory_used() <= EditHistory::memory_cap);
    }
};

QTEST_MAIN(TestEditHistory)
#include "test_edit_history.moc"
