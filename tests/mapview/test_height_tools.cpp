// The height tools through the real map view, chosen by their keys, sized by the brush box and set
// by the height tools' bar: each stroke's heights byte for byte against values worked out here from
// the grid (at the map's edges and corners, with each byte choice, held to 0..255 and, for a height
// laid in both bytes, to 1..255), one step of the history a stroke, only selected cells changed
// while cells are selected, and a ramp given up with Escape leaving nothing.

#include "tests/support/MapViewSession.h"

#include <QComboBox>
#include <QSpinBox>

#include <algorithm>
#include <functional>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

constexpr QRect kMap(1, 1, 640, 320);

// The height bytes as the file lays them out: cell (x, y) owns bytes 2x - 1 and 2x of row y.
struct Heights {
    std::vector<int> bytes = std::vector<int>(1280 * 320);

    explicit Heights(const ElevationMap& map)
    {
        for (int y = 1; y <= 320; ++y)
            for (int b = 1; b <= 1280; ++b)
                at_byte(b, y) = map.byte(b, y);
    }
    int& at_byte(int b, int y) { return bytes[static_cast<std::size_t>((y - 1) * 1280 + b - 1)]; }
    // Byte 0 the first of the cell, 1 the second.
    int& at(int x, int y, int byte) { return at_byte(2 * x - 1 + byte, y); }
    int at(int x, int y, int byte) const { return bytes[static_cast<std::size_t>((y - 1) * 1280 + 2 * x - 2 + byte)]; }
    bool operator==(const Heights&) const = default;
};

Heights heights_of(const EditorState& state) { return Heights(state.elevation); }

// Where they first differ, for the failure message.
QString first_difference(const Heights& got, const Heights& want)
{
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            for (int b = 0; b < 2; ++b)
                if (got.at(x, y, b) != want.at(x, y, b))
                    return QStringLiteral("cell (%1, %2), byte %3: %4, not %5")
                        .arg(x)
                        .arg(y)
                        .arg(b + 1)
                        .arg(got.at(x, y, b))
                        .arg(want.at(x, y, b));
    return {};
}

// The brush's square at a cell, on the map: `size` cells a side, the cell at its middle (left of
// and above it for an even size).
QRect square_at(QPoint cell, int size)
{
    return QRect(cell - QPoint((size - 1) / 2, (size - 1) / 2), QSize(size, size)) & kMap;
}

// The bytes of the byte choice: 0 first bytes, 1 second bytes, 2 both.
std::vector<int> chosen_bytes(int choice)
{
    if (choice == 2)
        return {0, 1};
    return {choice};
}

// What each tool makes of the heights, from its definition.
using Expect = std::function<void(Heights&, const std::vector<QPoint>& path, int brush, int choice, int step)>;

void each_covered(const std::vector<QPoint>& path, int brush, const std::function<void(int, int)>& f)
{
    std::vector<bool> seen(640 * 320, false);
    for (const QPoint& c : path) {
        const QRect r = square_at(c, brush);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!seen[static_cast<std::size_t>((y - 1) * 640 + x - 1)]) {
                    seen[static_cast<std::size_t>((y - 1) * 640 + x - 1)] = true;
                    f(x, y);
                }
    }
}

// Each covered cell once, however often the brush passed over it.
Expect shifted(int sign)
{
    return [sign](Heights& h, const std::vector<QPoint>& path, int brush, int choice, int step) {
        each_covered(path, brush, [&](int x, int y) {
            for (int b : chosen_bytes(choice))
                h.at(x, y, b) = std::clamp(h.at(x, y, b) + sign * step, 0, 255);
        });
    };
}

// A pass a dab, each of the values before it: the mean of the neighbours on the map, rounded, a
// half up.
void smoothed(Heights& h, const std::vector<QPoint>& path, int brush, int choice, int)
{
    for (const QPoint& c : path) {
        const Heights before = h;
        const QRect r = square_at(c, brush);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                for (int b : chosen_bytes(choice)) {
                    int sum = 0;
                    int count = 0;
                    for (int j = y - 1; j <= y + 1; ++j)
                        for (int i = x - 1; i <= x + 1; ++i)
                            if (kMap.contains(i, j)) {
                                sum += before.at(i, j, b);
                                ++count;
                            }
                    h.at(x, y, b) = (2 * sum + count) / (2 * count);
                }
    }
}

// A height laid in both bytes is at least 1.
int laid(int value, int choice) { return choice == 2 ? std::max(1, value) : value; }

void levelled(Heights& h, const std::vector<QPoint>& path, int brush, int choice, int)
{
    const QPoint press = path.front();
    const int target[2] = {laid(h.at(press.x(), press.y(), 0), choice), laid(h.at(press.x(), press.y(), 1), choice)};
    each_covered(path, brush, [&](int x, int y) {
        for (int b : chosen_bytes(choice))
            h.at(x, y, b) = target[b];
    });
}

// From the pressed cell's heights to the released one's, by where the foot of each cell's
// perpendicular falls on the line between them, held between them, rounded, a half up.
void ramped(Heights& h, const std::vector<QPoint>& path, int brush, int choice, int)
{
    const QPoint a = path.front();
    const QPoint z = path.back();
    const Heights before = h;
    const long long dx = z.x() - a.x(), dy = z.y() - a.y();
    const long long length = dx * dx + dy * dy;
    each_covered(path, brush, [&](int x, int y) {
        for (int b : chosen_bytes(choice)) {
            const long long from = laid(before.at(a.x(), a.y(), b), choice);
            const long long to = laid(before.at(z.x(), z.y(), b), choice);
            if (length == 0) {  // pressed and let go on one cell: its height
                h.at(x, y, b) = static_cast<int>(from);
                continue;
            }
            const long long reach = std::clamp((x - a.x()) * dx + (y - a.y()) * dy, 0LL, length);
            h.at(x, y, b) = static_cast<int>((2 * (from * length + (to - from) * reach) + length) / (2 * length));
        }
    });
}

// Every cell's heights differ from its neighbours', from 0 to 255, not on any plane (which a mean
// or a ramp would leave as it is), and its terrain too.
void lay_pattern(EditorState& state)
{
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            state.apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (3 * x + 7 * y) % 68);
            state.elevation.first(x, y) = static_cast<std::uint8_t>((x * x * 7 + y * y * 13 + x * y) % 256);
            state.elevation.second(x, y) = static_cast<std::uint8_t>((x * 31 + y * y * 5 + x * x * y) % 256);
        }
}

// The map view round cell (x, y), the tool of that key chosen with the brush size, the bytes and
// the step, the left button pressed on the path's first cell, moved cell by cell to its last and
// let go there.
void stroke(MapSession& s, Qt::Key key, int brush, int choice, int step, const std::vector<QPoint>& path)
{
    QTest::keyClick(&s.canvas(), key);
    child<QSpinBox>(*s.view, "brushSize").setValue(brush);
    child<QComboBox>(*s.view, "heightBytes").setCurrentIndex(choice);
    child<QSpinBox>(*s.view, "heightStep").setValue(step);
    const QPoint first = path.front();
    mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(first.x(), first.y()), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& c : path)
        mouse(s.surface(), QEvent::MouseMove, s.middle_of(c.x(), c.y()), Qt::NoButton, Qt::LeftButton);
    const QPoint last = path.back();
    mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(last.x(), last.y()), Qt::LeftButton, Qt::NoButton);
}

std::vector<QPoint> along_row(int x1, int x2, int y)
{
    std::vector<QPoint> cells;
    for (int x = x1; x <= x2; ++x)
        cells.emplace_back(x, y);
    return cells;
}

}  // namespace

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(std::vector<QPoint>)

class TestHeightTools : public QObject {
    Q_OBJECT

private slots:
    void each_tool_on_the_grid_and_its_undo_data();
    void each_tool_on_the_grid_and_its_undo();
    void only_selected_cells_change();
    void a_ramp_given_up_lays_nothing();
};

void TestHeightTools::each_tool_on_the_grid_and_its_undo_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("brush");
    QTest::addColumn<int>("choice");  // 0 first bytes, 1 second, 2 both
    QTest::addColumn<int>("step");
    QTest::addColumn<std::vector<QPoint>>("path");
    // A cell whose heights are set first, and to what, for none (0, 0).
    QTest::addColumn<QPoint>("set_cell");
    QTest::addColumn<int>("set_to");
    QTest::addColumn<Expect>("expect");
    const QPoint none(0, 0);
    const auto row = [&](const char* name, Qt::Key key, const char* tool, int brush, int choice, int step,
                         std::vector<QPoint> path, QPoint set_cell, Expect expect, int set_to = 0) {
        QTest::newRow(name) << int(key) << QString::fromLatin1(tool) << brush << choice << step << path << set_cell
                            << set_to << expect;
    };
    row("Raise, both bytes, a click of 3 x 3", Qt::Key_U, "raise", 3, 2, 5, {{100, 50}}, none, shifted(1));
    row("Raise, first bytes, a drag: each cell once", Qt::Key_U, "raise", 3, 0, 7,
        {{100, 50}, {101, 50}, {102, 50}, {102, 51}}, none, shifted(1));
    row("Raise, second bytes, held at 255", Qt::Key_U, "raise", 3, 1, 32, {{100, 30}}, {101, 31}, shifted(1), 250);
    row("Lower, both bytes, the map's top-left corner, held at 0", Qt::Key_D, "lower", 4, 2, 32, {{1, 1}}, {2, 2},
        shifted(-1), 10);
    row("Lower, second bytes, along the top edge", Qt::Key_D, "lower", 2, 1, 9, along_row(96, 99, 1), none,
        shifted(-1));
    row("Smooth, both bytes, the top-left corner: 4 and 6 neighbours", Qt::Key_M, "smooth", 3, 2, 1, {{1, 1}}, none,
        smoothed);
    row("Smooth, first bytes, three dabs in turn", Qt::Key_M, "smooth", 3, 0, 1, along_row(100, 102, 50), none,
        smoothed);
    row("Smooth, second bytes, the bottom-right corner", Qt::Key_M, "smooth", 3, 1, 1, {{640, 320}}, none, smoothed);
    row("Smooth, both bytes, a 16-cell brush", Qt::Key_M, "smooth", 16, 2, 1, along_row(100, 103, 50), none, smoothed);
    row("Level, both bytes: a height of 0 is laid as 1", Qt::Key_L, "level", 3, 2, 1, along_row(100, 101, 50),
        {100, 50}, levelled);
    row("Level, first bytes: 0 is laid as it is", Qt::Key_L, "level", 3, 0, 1, along_row(100, 101, 50), {100, 50},
        levelled);
    row("Level, second bytes, the left edge", Qt::Key_L, "level", 5, 1, 1, {{1, 40}, {1, 41}}, none, levelled);
    row("Ramp, both bytes, along a row", Qt::Key_T, "ramp", 1, 2, 1, along_row(100, 108, 50), none, ramped);
    row("Ramp, second bytes, a brush of 3 down and across", Qt::Key_T, "ramp", 3, 1, 1,
        {{200, 100}, {201, 100}, {201, 101}, {202, 101}, {202, 102}}, none, ramped);
    row("Ramp, first bytes, from a height of 0", Qt::Key_T, "ramp", 2, 0, 1, along_row(1, 6, 320), {1, 320}, ramped);
    row("Ramp, both bytes: the same cell lays its height", Qt::Key_T, "ramp", 3, 2, 1, {{150, 60}}, none, ramped);
}

void TestHeightTools::each_tool_on_the_grid_and_its_undo()
{
    QFETCH(int, key);
    QFETCH(QString, tool);
    QFETCH(int, brush);
    QFETCH(int, choice);
    QFETCH(int, step);
    QFETCH(std::vector<QPoint>, path);
    QFETCH(QPoint, set_cell);
    QFETCH(int, set_to);
    QFETCH(Expect, expect);
    MapSession s;
    EditorState& state = s.document().unrecorded_state();
    lay_pattern(state);
    if (set_cell != QPoint(0, 0))
        state.set_cell_height(set_cell.x(), set_cell.y(), static_cast<std::uint8_t>(set_to));
    // Whichever part of the map the stroke is on shows.
    s.look_at(path.front().x(), path.front().y(), 16);
    const QByteArray terrain = content_snapshot(state).left(640 * 320 * 7);
    const Heights before = heights_of(state);
    Heights want = before;
    expect(want, path, brush, choice, step);
    QVERIFY(want != before);
    const int steps = s.document().history().stack().count();

    stroke(s, Qt::Key(key), brush, choice, step, path);

    QVERIFY(child<QAction>(*s.view, qPrintable(tool)).isChecked());
    QVERIFY2(heights_of(state) == want, qPrintable(first_difference(heights_of(state), want)));
    QCOMPARE(content_snapshot(state).left(640 * 320 * 7), terrain);
    // One step, which undo takes back whole and redo lays again.
    QCOMPARE(s.document().history().stack().count(), steps + 1);
    s.document().undo();
    QVERIFY2(heights_of(state) == before, qPrintable(first_difference(heights_of(state), before)));
    s.document().redo();
    QVERIFY2(heights_of(state) == want, qPrintable(first_difference(heights_of(state), want)));
}

void TestHeightTools::only_selected_cells_change()
{
    MapSession s;
    EditorState& state = s.document().unrecorded_state();
    lay_pattern(state);
    const QRect selected(100, 50, 2, 2);
    s.document().select(selected, CellSelection::Combine::Replace);
    const Heights before = heights_of(state);
    // The dab smooths from the values round it, selected or not; only selected cells take theirs.
    Heights smooth = before;
    smoothed(smooth, {{101, 51}}, 5, 2, 0);
    Heights want = before;
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            if (selected.contains(x, y))
                for (int b = 0; b < 2; ++b)
                    want.at(x, y, b) = smooth.at(x, y, b);
    QVERIFY(want != before);
    stroke(s, Qt::Key_M, 5, 2, 1, {{101, 51}});
    QVERIFY2(heights_of(state) == want, qPrintable(first_difference(heights_of(state), want)));

    Heights raised = want;
    for (int y = selected.top(); y <= selected.bottom(); ++y)
        for (int x = selected.left(); x <= selected.right(); ++x)
            raised.at(x, y, 0) = std::min(255, raised.at(x, y, 0) + 3);
    stroke(s, Qt::Key_U, 7, 0, 3, along_row(98, 104, 51));
    QVERIFY2(heights_of(state) == raised, qPrintable(first_difference(heights_of(state), raised)));
}

void TestHeightTools::a_ramp_given_up_lays_nothing()
{
    MapSession s;
    EditorState& state = s.document().unrecorded_state();
    lay_pattern(state);
    const Heights before = heights_of(state);
    const int steps = s.document().history().stack().count();
    QTest::keyClick(&s.canvas(), Qt::Key_T);
    mouse(s.surface(), QEvent::MouseButtonPress, s.middle_of(100, 50), Qt::LeftButton, Qt::LeftButton);
    mouse(s.surface(), QEvent::MouseMove, s.middle_of(104, 50), Qt::NoButton, Qt::LeftButton);
    QTest::keyClick(&s.canvas(), Qt::Key_Escape);
    mouse(s.surface(), QEvent::MouseButtonRelease, s.middle_of(104, 50), Qt::LeftButton, Qt::NoButton);
    QVERIFY(heights_of(state) == before);
    QCOMPARE(s.document().history().stack().count(), steps);
}

QTEST_MAIN(TestHeightTools)
#include "test_height_tools.moc"
