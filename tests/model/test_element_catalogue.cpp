/*
 * Holds the element catalogue to two kinds of evidence: its own static rows, read again here by
 * slower or simpler means, and answers written out by hand. A linear search over the rows is the
 * yardstick for the byte lookup, and a small naming rule with its exceptions is the yardstick for
 * the pictures. The hand-written values matter because a wrong table would agree with anything
 * derived from it. The tests share one catalogue, and none needs another to have run first.
 */
#include "model/ElementCatalogue.h"

#include <QSet>
#include <QTest>

#include <optional>
#include <string>

using namespace quarnel;

namespace {

// The plain search the byte lookup has to answer like: elements 1..68, each N..W, first match wins.
std::optional<CodeMatch> linear_search(std::uint8_t code)
{
    // The outer loop goes by element number, not row position, so the lowest element wins whatever
    // order the rows have. Byte 1 belongs to 10, 39 and 40; the search stops at element 10,
    // direction 1.
    for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e) {
        const ElementCatalogue::Row* row = nullptr;
        for (const auto& r : ElementCatalogue::rows())
            if (r.element == e)
                row = &r;
        if (row == nullptr)
            return CodeMatch{-1, -1};  // a missing element shows up as a mismatch for every byte
        for (Direction d = 1; d <= 4; ++d)
            if (row->codes[static_cast<std::size_t>(d - 1)] == code)
                return CodeMatch{e, d};
    }
    return std::nullopt;
}

// Element and direction are joined as text, not added: 25 and 1 give "251.gif".
std::string rule_name(int element, int direction)
{
    return std::to_string(element) + std::to_string(direction) + ".gif";
}

// A string_view need not end in a zero byte, so its length is passed along.
QString text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Qt Test runs a slot ending in _data before the slot of the same name, which then runs once for
// each row and fetches the columns by name.
class TestElementCatalogue : public QObject {
    Q_OBJECT

    ElementCatalogue catalogue;

private slots:
    void rows_are_the_elements_in_order()
    {
        const auto& rows = ElementCatalogue::rows();
        QCOMPARE(rows.size(), std::size_t{68});
        for (std::size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].element, static_cast<int>(i) + 1);
    }

    void entries_carry_the_table()
    {
        for (const auto& row : ElementCatalogue::rows())
            for (Direction d = 1; d <= 4; ++d) {
                const CatalogueEntry& e = catalogue.entry(d, row.element);
                const auto i = static_cast<std::size_t>(d - 1);
                QCOMPARE(e.code, row.codes[i]);
                QCOMPARE(text(e.picture.text()), text(row.pictures[i]));
                QCOMPARE(e.colour, row.colour);
            }
    }

    void lookup_code_answers_as_the_linear_search()
    {
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int c = 0; c < 256; ++c) {
            const auto code = static_cast<std::uint8_t>(c);
            const std::optional<CodeMatch> expected = linear_search(code);
            const std::optional<CodeMatch> got = catalogue.lookup_code(code);
            // QVERIFY2 leaves the slot on failure, so both optionals are known to agree before
            // either is dereferenced.
            QVERIFY2(got.has_value() == expected.has_value(), qPrintable(QString::number(c)));
            if (expected) {
                QVERIFY2(got->element == expected->element, qPrintable(QString::number(c)));
                QVERIFY2(got->direction == expected->direction, qPrintable(QString::number(c)));
            }
        }
    }

    void lookup_code_known_bytes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("direction");
        // A byte splits into 64 * (direction - 1) plus a base code: 130 is 2 * 64 + 2, so
        // direction 3 with base 2.
        QTest::newRow("130 sea facing S") << 130 << 68 << 3;
        QTest::newRow("0") << 0 << 30 << 1;
        QTest::newRow("234") << 234 << 5 << 4;
        // Where elements share a byte the lowest number wins, whether or not it is the one with a
        // substitute: 10 beats its substitute 39, while 28, itself the substitute, beats 31.
        QTest::newRow("1 goes to 10, not 39 or 40") << 1 << 10 << 1;
        QTest::newRow("72 goes to 25, not 27") << 72 << 25 << 2;
        QTest::newRow("111 goes to 28, not 31") << 111 << 28 << 2;
        QTest::newRow("81 goes to 47, not 48") << 81 << 47 << 2;
        QTest::newRow("227 goes to 59, not 60") << 227 << 59 << 4;
        QTest::newRow("164 goes to 62, not 63") << 164 << 62 << 3;
        QTest::newRow("39 goes to 64, not 65") << 39 << 64 << 1;
        QTest::newRow("58 highest base code") << 58 << 20 << 1;
        QTest::newRow("250") << 250 << 20 << 4;
    }
    void lookup_code_known_bytes()
    {
        QFETCH(int, code);
        QFETCH(int, element);
        QFETCH(int, direction);
        const auto m = catalogue.lookup_code(static_cast<std::uint8_t>(code));
        QVERIFY(m.has_value());
        QCOMPARE(m->element, element);
        QCOMPARE(m->direction, direction);
    }

    void lookup_code_no_match_for_the_twenty_unused_bytes()
    {
        int unmatched = 0;
        for (int c = 0; c < 256; ++c) {
            // The remainder drops the direction and leaves the base code. Bases 59 to 63 belong to
            // no element, which makes 5 * 4 = 20 bytes.
            const bool unused = c % 64 >= 59;
            // On two bools != means exactly one holds: a byte is either matched or unused.
            QVERIFY2(catalogue.lookup_code(static_cast<std::uint8_t>(c)).has_value() != unused,
                     qPrintable(QString::number(c)));
            unmatched += unused ? 1 : 0;
        }
        QCOMPARE(unmatched, 20);
    }

    void codes_follow_the_code_rule()
    {
        QSet<int> bases;
        for (const auto& row : ElementCatalogue::rows()) {
            const int base = row.codes[0];
            // With bases up to 58 the largest code is 58 + 3 * 64 = 250, which still fits a byte.
            QVERIFY2(base <= 58, qPrintable(QString::number(row.element)));
            for (int d = 1; d <= 4; ++d)
                QVERIFY2(row.codes[static_cast<std::size_t>(d - 1)] == base + 64 * (d - 1),
                         qPrintable(QStringLiteral("element %1 direction %2").arg(row.element).arg(d)));
            bases.insert(base);
        }
        // 68 elements less the nine that share a substitute's code leave 59.
        QCOMPARE(bases.size(), 59);  // 0..58, every one taken
    }

    void alias_of_pairs_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("substitute");
        QTest::newRow("6") << 6 << 5;
        QTest::newRow("10") << 10 << 39;
        QTest::newRow("25") << 25 << 27;
        QTest::newRow("31") << 31 << 28;
        QTest::newRow("40") << 40 << 39;
        QTest::newRow("47") << 47 << 48;
        QTest::newRow("60") << 60 << 59;
        QTest::newRow("62") << 62 << 63;
        QTest::newRow("64") << 64 << 65;
    }
    void alias_of_pairs()
    {
        QFETCH(int, element);
        QFETCH(int, substitute);
        QCOMPARE(ElementCatalogue::alias_of(static_cast<std::int16_t>(element)), substitute);
        // Laying either writes the same byte, and a substitute has none of its own.
        for (Direction d = 1; d <= 4; ++d)
            QCOMPARE(catalogue.entry(d, element).code, catalogue.entry(d, substitute).code);
        // Substitutes do not chain, so one call of alias_of is enough.
        QCOMPARE(ElementCatalogue::alias_of(static_cast<std::int16_t>(substitute)), 0);
    }

    void alias_of_zero_elsewhere()
    {
        // These are the elements of alias_of_pairs_data; a new pair has to be added in both
        // places.
        const QSet<int> replaced{6, 10, 25, 31, 40, 47, 60, 62, 64};
        for (int e = 1; e <= 68; ++e)
            if (!replaced.contains(e))
                QVERIFY2(ElementCatalogue::alias_of(static_cast<std::int16_t>(e)) == 0, qPrintable(QString::number(e)));
        // Numbers outside 1..68 must answer 0 too, including negated element numbers and both ends
        // of std::int16_t.
        for (int e : {0, 69, 70, 100, -1, -6, -10, -32768, 32767})
            QVERIFY2(ElementCatalogue::alias_of(static_cast<std::int16_t>(e)) == 0, qPrintable(QString::number(e)));
    }

    void pictures_follow_the_rule_and_its_exceptions()
    {
        // Element 25 is left out although it has a substitute.
        const QSet<int> use_substitute_names{6, 10, 31, 40, 47, 60, 62, 64};
        for (int e = 1; e <= 68; ++e)
            for (int d = 1; d <= 4; ++d) {
                std::string expected = rule_name(e, d);
                if (use_substitute_names.contains(e))
                    expected = rule_name(ElementCatalogue::alias_of(static_cast<std::int16_t>(e)), d);
                // Element 32 borrows the west picture of 33, so this replaces the "324.gif" that
                // the rule gives.
                if (e == 32 && d == 4)
                    expected = "334.gif";
                QCOMPARE(text(catalogue.entry(d, e).picture.text()), QString::fromStdString(expected));
            }
        // Spelled out, since the loop above derives them: 25 keeps its own names.
        QCOMPARE(text(catalogue.entry(1, 25).picture.text()), QStringLiteral("251.gif"));
        QCOMPARE(text(catalogue.entry(1, 27).picture.text()), QStringLiteral("271.gif"));
        QCOMPARE(text(catalogue.entry(4, 32).picture.text()), QStringLiteral("334.gif"));
        QCOMPARE(text(catalogue.entry(4, 33).picture.text()), QStringLiteral("334.gif"));
        QCOMPARE(text(catalogue.entry(2, 10).picture.text()), QStringLiteral("392.gif"));
    }

    void picture_names_are_the_239_distinct_names()
    {
        const auto& names = ElementCatalogue::picture_names();
        // 68 * 4 = 272 pairs, less 32 for the eight elements using substitute names and one for 32
        // facing west, leave 239. The set below then shows that no name is listed twice.
        QCOMPARE(names.size(), std::size_t{239});
        QSet<QString> distinct;
        for (std::string_view n : names)
            distinct.insert(text(n));
        QCOMPARE(distinct.size(), 239);

        QSet<QString> used;
        for (int e = 1; e <= 68; ++e)
            for (int d = 1; d <= 4; ++d)
                used.insert(text(catalogue.entry(d, e).picture.text()));
        // Equal sets rule out both a listed name no entry uses and a used name missing from the
        // list.
        QCOMPARE(used, distinct);
        QVERIFY(!distinct.contains(QStringLiteral("324.gif")));  // element 32 has no W picture of its own
        QVERIFY(!distinct.contains(QStringLiteral("61.gif")));
        QVERIFY(distinct.contains(QStringLiteral("254.gif")));

        // The text table behind the compact cell reference: empty text, the empty mark, the names.
        const auto& texts = ElementCatalogue::picture_texts();
        QCOMPARE(text(texts[PictureRef::empty_index]), QString());
        QCOMPARE(text(texts[PictureRef::empty_mark_index]), QStringLiteral("0"));
        for (std::size_t i = 0; i < names.size(); ++i)
            QCOMPARE(text(texts[i + 2]), text(names[i]));
    }

    void picture_refs_read_as_their_text()
    {
        for (int e = 1; e <= 68; ++e)
            for (int d = 1; d <= 4; ++d) {
                const PictureRef p = catalogue.entry(d, e).picture;
                // Indexes below 2 are not picture names, so a real element must never carry one.
                QVERIFY(p.index() >= 2);
                QVERIFY(p == PictureRef::from_index(p.index()));
                QVERIFY(p == p.text());
            }
        QVERIFY(PictureRef() == std::string_view(""));
        QVERIFY(PictureRef::empty_mark() == std::string_view("0"));
        QVERIFY(!(PictureRef::empty_mark() == PictureRef()));
    }

    void colours_are_the_same_in_all_directions()
    {
        for (int e = 1; e <= 68; ++e)
            for (int d = 2; d <= 4; ++d)
                QCOMPARE(catalogue.entry(d, e).colour, catalogue.entry(1, e).colour);
        // Blue sits in the high byte and red in the low one. Elements 39, 40 and 10 share their
        // codes but not their colours, so a colour cannot be derived from the code.
        QCOMPARE(catalogue.entry(3, 39).colour, Colour{0x008000});
        QCOMPARE(catalogue.entry(2, 40).colour, Colour{0x000000});
        QCOMPARE(catalogue.entry(1, 10).colour, Colour{0x80FFFF});
        QCOMPARE(catalogue.entry(4, 68).colour, Colour{0xC00000});
        QCOMPARE(catalogue.entry(1, 45).colour, Colour{0xFF0000});
    }

    void the_empty_entry()
    {
        // Direction 0 with element 0 is a valid request. Its code 0 is also that of element 30,
        // direction 1, so the code alone does not tell an empty entry.
        const CatalogueEntry& e = catalogue.entry(0, 0);
        QCOMPARE(e.code, std::uint8_t{0});
        QVERIFY(e.picture == std::string_view(""));
        QCOMPARE(e.colour, Colour{0});
    }
};

QTEST_APPLESS_MAIN(TestElementCatalogue)
#include "test_element_catalogue.moc"
