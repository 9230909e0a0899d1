// Cells copied from the map: what a clip keeps of a selection that is no rectangle, the clip
// turned by quarter turns with its cells' directions, and its bytes as another run of the editor
// reads them, refusing anything else.

#include "edit/CellClip.h"
#include "edit/CellSelection.h"
#include "tests/support/Fixtures.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// A map whose cells differ from their neighbours, with an L of cells selected: columns 10 to 14
// of row 20, and column 10 of rows 21 and 22; among them a cell of a code of no element (60) at
// (12, 20) and New map's sea (code 130, picture 681.gif) at (10, 22).
struct Fixture {
    Fixture()
    {
        for (int y = 18; y <= 24; ++y)
            for (int x = 8; x <= 16; ++x) {
                state->apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (x * 3 + y * 5) % 68);
                state->elevation.first(x, y) = static_cast<std::uint8_t>(x * 11 + y);
                state->elevation.second(x, y) = static_cast<std::uint8_t>(x + y * 13);
            }
        state->terrain.cell(12, 20).code = 60;
        state->new_map_sea().store(state->terrain.cell(10, 22));
        selection.combine(QRect(10, 20, 5, 1), CellSelection::Combine::Add);
        selection.combine(QRect(10, 21, 1, 2), CellSelection::Combine::Add);
    }
    std::unique_ptr<EditorState> state = std::make_unique<EditorState>();
    CellSelection selection;
};

std::uint32_t word_of(const TerrainCell& cell)
{
    std::uint32_t word = 0;
    std::memcpy(&word, static_cast<const void*>(&cell), sizeof word);
    return word;
}

// The place (i, j) of a w x h clip comes to after one clockwise quarter turn.
QPoint turned_once(QPoint p, int h) { return QPoint(h - 1 - p.y(), p.x()); }

}  // namespace

class TestCellClip : public QObject {
    Q_OBJECT

private slots:
    void a_clip_keeps_the_selected_cells_alone()
    {
        Fixture f;
        const CellClip clip = CellClip::copy(*f.state, f.selection);
        QCOMPARE(clip.width(), 5);
        QCOMPARE(clip.height(), 3);
        QCOMPARE(clip.count(), std::size_t{7});
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i) {
                const int x = 10 + i, y = 20 + j;
                QCOMPARE(clip.holds(i, j), f.selection.contains(x, y));
                if (!clip.holds(i, j))
                    continue;
                const std::size_t k = clip.index_of(i, j);
                QCOMPARE(clip.word(k), word_of(f.state->terrain.cell(x, y)));
                QCOMPARE(clip.heights(k), static_cast<std::uint16_t>(f.state->elevation.first(x, y)
                                                                     | f.state->elevation.second(x, y) << 8));
            }
        // A cell and two height bytes a cell, a bit a cell of its rectangle and a start a row.
        QVERIFY(clip.memory() < 7 * 6 + 64 + 200);
        QVERIFY(CellClip::copy(*f.state, CellSelection()).empty());
    }

    void a_turned_clip_moves_its_cells_and_turns_their_directions_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("clockwise");  // the same as this many clockwise quarter turns
        QTest::newRow("once (X)") << 1 << 1;
        QTest::newRow("twice") << 2 << 2;
        QTest::newRow("back once (Z)") << -1 << 3;
        QTest::newRow("three times") << 3 << 3;
        QTest::newRow("four times: as it was") << 4 << 0;
        QTest::newRow("back five times") << -5 << 3;
    }
    void a_turned_clip_moves_its_cells_and_turns_their_directions()
    {
        QFETCH(int, turns);
        QFETCH(int, clockwise);
        Fixture f;
        const CellClip clip = CellClip::copy(*f.state, f.selection);
        const CellClip turned = clip.turned(turns, f.state->catalogue);
        QCOMPARE(turned.count(), clip.count());
        QCOMPARE(turned.width(), clockwise % 2 == 0 ? 5 : 3);
        QCOMPARE(turned.height(), clockwise % 2 == 0 ? 3 : 5);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i) {
                const int x = 10 + i, y = 20 + j;
                QPoint p(i, j);
                int h = 3, w = 5;
                for (int q = 0; q < clockwise; ++q) {
                    p = turned_once(p, h);
                    std::swap(w, h);
                }
                QCOMPARE(turned.holds(p.x(), p.y()), clip.holds(i, j));
                if (!clip.holds(i, j))
                    continue;
                const std::size_t k = turned.index_of(p.x(), p.y());
                const TerrainCell& from = f.state->terrain.cell(x, y);
                std::uint32_t expected = word_of(from);
                if (clockwise == 0 || (x == 12 && y == 20)) {
                    // Not turned at all; a code of no element turns with its place alone.
                } else if (x == 10 && y == 22) {
                    // New map's sea is element 68 facing S: it faces on from S.
                    expected = CellWord(f.state->catalogue.entry((2 + clockwise) % 4 + 1, 68)).value();
                } else {
                    const ElementId e = 1 + (x * 3 + y * 5) % 68;
                    const Direction d = 1 + (x + y) % 4;
                    expected = CellWord(f.state->catalogue.entry((d - 1 + clockwise) % 4 + 1, e)).value();
                }
                QCOMPARE(turned.word(k), expected);
                QCOMPARE(turned.heights(k), clip.heights(clip.index_of(i, j)));
            }
    }

    void bytes_read_back_as_the_same_clip()
    {
        Fixture f;
        const CellClip clip = CellClip::copy(*f.state, f.selection).turned(1, f.state->catalogue);
        const std::vector<std::uint8_t> bytes = clip.to_bytes();
        const std::optional<CellClip> read = CellClip::from_bytes(bytes);
        QVERIFY(read);
        QCOMPARE(read->width(), clip.width());
        QCOMPARE(read->height(), clip.height());
        QCOMPARE(read->count(), clip.count());
        for (int j = 0; j < clip.height(); ++j)
            for (int i = 0; i < clip.width(); ++i) {
                QCOMPARE(read->holds(i, j), clip.holds(i, j));
                if (clip.holds(i, j)) {
                    QCOMPARE(read->word(read->index_of(i, j)), clip.word(clip.index_of(i, j)));
                    QCOMPARE(read->heights(read->index_of(i, j)), clip.heights(clip.index_of(i, j)));
                }
            }
    }

    void bytes_not_written_by_the_editor_are_refused_data()
    {
        // The bytes of a clip of one cell: "QRNC", version 1, width 1, height 1, one word (code
        // 10, colour 0, picture "11.gif"), then the cell: word 0, heights 7 and 9.
        const std::vector<std::uint8_t> good{'Q', 'R', 'N', 'C', 1,   1,   0,   1,   0,   1, 0, 10, 0, 0,
                                             0,   0,   6,   '1', '1', '.', 'g', 'i', 'f', 0, 0, 7,  9};
        QTest::addColumn<std::vector<std::uint8_t>>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("the clip itself") << good << true;
        QTest::newRow("nothing") << std::vector<std::uint8_t>{} << false;
        const auto changed = [&](std::size_t at, std::uint8_t value) {
            std::vector<std::uint8_t> b = good;
            b[at] = value;
            return b;
        };
        QTest::newRow("another mark") << changed(0, 'X') << false;
        QTest::newRow("another version") << changed(4, 2) << false;
        QTest::newRow("no width") << changed(5, 0) << false;
        std::vector<std::uint8_t> wide = changed(5, 0x81);
        wide[6] = 2;  // 641 columns
        QTest::newRow("wider than the map") << wide << false;
        QTest::newRow("no words") << changed(9, 0) << false;
        QTest::newRow("a colour of no element") << changed(12, 0x12) << false;
        QTest::newRow("a picture of no element") << changed(19, 'x') << false;
        QTest::newRow("a word beyond the table") << changed(23, 1) << false;
        std::vector<std::uint8_t> shorter = good;
        shorter.pop_back();
        QTest::newRow("a byte short") << shorter << false;
        std::vector<std::uint8_t> longer = good;
        longer.push_back(0);
        QTest::newRow("a byte more") << longer << false;
        QTest::newRow("no cell held") << changed(23, 0xFF) << false;
    }
    void bytes_not_written_by_the_editor_are_refused()
    {
        QFETCH(std::vector<std::uint8_t>, bytes);
        QFETCH(bool, read);
        const std::optional<CellClip> clip = CellClip::from_bytes(bytes);
        QCOMPARE(clip.has_value(), read);
        if (read) {
            const EditorState state;
            QCOMPARE(clip->word(0), CellWord(state.catalogue.entry(1, 1)).value());
            QCOMPARE(clip->heights(0), std::uint16_t{7 | 9 << 8});
        }
    }
};

QTEST_MAIN(TestCellClip)
#include "test_cell_clip.moc"
