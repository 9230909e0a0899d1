// What a cell holds, as the status line, the map view's readout and its picker all tell it.

#include "model/CellDescription.h"
#include "tests/support/Fixtures.h"

#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

class TestCellDescription : public QObject {
    Q_OBJECT

private slots:
    void a_cell_names_the_element_it_holds_data()
    {
        QTest::addColumn<int>("laid_element");  // 0: none laid
        QTest::addColumn<int>("laid_direction");
        QTest::addColumn<int>("code");  // written over the cell's code when not -1
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("direction");  // 0 with element 0: none
        QTest::addColumn<bool>("laid");
        // 47 and 48 are the same in code, picture and colour; 48 has no substitute and names them.
        QTest::newRow("47 is 48") << 47 << 1 << -1 << 48 << 1 << true;
        QTest::newRow("48") << 48 << 3 << -1 << 48 << 3 << true;
        QTest::newRow("62 is 63") << 62 << 2 << -1 << 63 << 2 << true;
        // 10, 39 and 40 share codes and pictures; their colours tell them apart.
        QTest::newRow("10") << 10 << 1 << -1 << 10 << 1 << true;
        QTest::newRow("40") << 40 << 4 << -1 << 40 << 4 << true;
        // 25 and 27 share codes; their pictures tell them apart.
        QTest::newRow("25") << 25 << 2 << -1 << 25 << 2 << true;
        // A picture and colour with another code: the code names it, as the game reads the map.
        QTest::newRow("a code read over 39") << 39 << 1 << 72 << 25 << 2 << true;
        QTest::newRow("a code of no element") << 39 << 1 << 60 << 0 << 0 << true;
        // Nothing laid: code 0 is element 30 facing N, but no element was laid.
        QTest::newRow("nothing laid") << 0 << 0 << -1 << 30 << 1 << false;
    }
    void a_cell_names_the_element_it_holds()
    {
        QFETCH(int, laid_element);
        QFETCH(int, laid_direction);
        QFETCH(int, code);
        QFETCH(int, element);
        QFETCH(int, direction);
        QFETCH(bool, laid);
        auto state = std::make_unique<EditorState>();
        if (laid_element != 0)
            state->apply_element_to_cell(7, 9, laid_direction, laid_element);
        if (code >= 0)
            state->terrain.cell(7, 9).code = static_cast<std::uint8_t>(code);
        state->elevation.first(7, 9) = 12;
        state->elevation.second(7, 9) = 200;
        const CellDescription cell = describe_cell(*state, 7, 9);
        QCOMPARE(cell.element.value_or(CodeMatch{}), (CodeMatch{element, direction}));
        QCOMPARE(cell.laid, laid);
        QCOMPARE(int{cell.first_height}, 12);
        QCOMPARE(int{cell.second_height}, 200);
    }

    void start_up_and_new_map()
    {
        auto state = std::make_unique<EditorState>();
        start_up(*state);
        // The empty mark of column 1 is nothing laid.
        const CellDescription marked = describe_cell(*state, 1, 5);
        QCOMPARE(marked.picture, std::string_view("0"));
        QVERIFY(!marked.laid);
        NullProgressSink progress;
        state->fill_new_map(progress);
        // Sea: element 68's N picture with its S code, which names it.
        const CellDescription sea = describe_cell(*state, 320, 160);
        QCOMPARE(sea.element.value_or(CodeMatch{}), (CodeMatch{68, 3}));
        QCOMPARE(sea.code, std::uint8_t{130});
        QCOMPARE(sea.picture, std::string_view("681.gif"));
        QVERIFY(sea.laid);
    }

    void directions_have_their_letters()
    {
        QCOMPARE(direction_letter(1), std::string_view("N"));
        QCOMPARE(direction_letter(2), std::string_view("E"));
        QCOMPARE(direction_letter(3), std::string_view("S"));
        QCOMPARE(direction_letter(4), std::string_view("W"));
        QCOMPARE(direction_letter(0), std::string_view());
        QCOMPARE(direction_letter(5), std::string_view());
    }
};

QTEST_MAIN(TestCellDescription)
#include "test_cell_description.moc"
