// "Terrain from picture…" of the Edit menu through the real menu and dialogs: the legend, the
// picture and the preview shown before anything changes, compared with what the picture's pixels
// and the legend make; the change as one step of the history, kept to the map view's selection; a
// legend read from a file, kept for the next time, and set back to the default; a legend with a
// fault and a picture that cannot be read refused with the reason, nothing changed.

#include "edit/CellSelection.h"
#include "tests/support/ElementTable.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pictures.h"
#include "tests/support/UnreadablePictures.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/TerrainFromPictureDialog.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// What the dialog showed.
struct Shown {
    QString file_dialog;  // the picture's open dialog, by its name
    bool seen = false;
    QStringList rows;  // each "colour element direction cells"
    QImage picture;
    QImage preview;
    QString changes;
    QString legend;
    QByteArray state;  // the map as it was while the dialog showed
};

QStringList rows_of(QTableWidget& table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.item(r, c)->text();
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// Cell (x, y) of the test's picture, from 1: woods over the left half, water over the top right
// quarter, the rest sea; each a little off the overview's colour.
QRgb picture_colour(int x, int y)
{
    if (x <= 320)
        return qRgb(10, 0x80 - 6, 3);  // near #008000, element 39
    if (y <= 160)
        return qRgb(4, 9, 0xF0);  // near #0000FF, element 45
    return qRgb(0, 2, 0xC4);      // near #0000C0, element 68
}
// The lowest element of the colour each part is nearest to, facing N.
int element_at(int x, int y) { return x <= 320 ? 39 : y <= 160 ? 45 : 68; }

}  // namespace

class TerrainFromPictureTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    QAction& action(const char* name) { return child<QAction>(*window_, name); }

    // Terrain from picture on `picture`: what the dialog shows once `inside` has run in it, then
    // its `button` pressed.
    Shown run_dialog(const QString& picture, const std::function<void(TerrainFromPictureDialog&)>& inside,
                     QDialogButtonBox::StandardButton button)
    {
        Shown shown;
        {
            FileAnswer file(picture);
            ModalWatch<TerrainFromPictureDialog> watch([&](TerrainFromPictureDialog& dialog) {
                if (inside)
                    inside(dialog);
                shown.seen = true;
                shown.rows = rows_of(child<QTableWidget>(dialog, "legendRows"));
                shown.picture = child<QLabel>(dialog, "pictureShown").pixmap().toImage();
                shown.preview = child<QLabel>(dialog, "terrainPreview").pixmap().toImage();
                shown.changes = child<QLabel>(dialog, "changedCells").text();
                shown.legend = child<QLabel>(dialog, "legendName").text();
                shown.state = snapshot(window_->state());
                child<QDialogButtonBox>(dialog, "buttons").button(button)->click();
            });
            action("terrainfrompicture").trigger();
            shown.file_dialog = file.name;
        }
        return shown;
    }

    // The codes of the map.
    QByteArray codes()
    {
        QByteArray bytes(TerrainMap::cell_count, 0);
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x)
                bytes[640 * (y - 1) + x - 1] = static_cast<char>(window_->state().terrain.cell(x, y).code);
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Twice the map's size, each cell's 2 x 2 pixels of one colour.
        QImage picture(1280, 640, QImage::Format_RGB32);
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 1280; ++x)
                picture.setPixel(x, y, picture_colour(x / 2 + 1, y / 2 + 1));
        QVERIFY(picture.save(path("parts.png"), "PNG"));
        QVERIFY(write_file(path("two.leg"), "# two rows\n#0000C0 68 W\n#00FF00 23 E\n"));
    }

    // The map after "New map", its bottom half laid with sea facing N already, so that those
    // cells of the picture's sea change nothing.
    void init()
    {
        window_ = started_window_in(dir_.path());
        action("newmap").trigger();
        window_->state().apply_element_to_rectangle(1, 161, 640, 320, 1, 68);
    }
    void cleanup() { window_.reset(); }

    void the_dialog_shows_what_the_picture_makes_before_anything_changes()
    {
        const QByteArray before = snapshot(window_->state());
        const QByteArray codes_before = codes();
        const int steps = window_->history().stack().count();
        MessageBoxWatch boxes;
        const Shown shown = run_dialog(path("parts.png"), {}, QDialogButtonBox::Ok);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown.file_dialog, QStringLiteral("terrainPictureFile"));
        QVERIFY(shown.seen);
        QCOMPARE(shown.state, before);

        // The default legend: a row for each overview colour, and the cells each takes.
        const std::vector<int> defaults{1, 10, 23, 32, 39, 41, 45, 58, 68};
        QStringList rows;
        for (const int e : defaults) {
            const char* cells = e == 39 ? "102,400" : e == 45 || e == 68 ? "51,200" : "0";
            rows << QStringLiteral("#%1 %2 N %3")
                        .arg(colour_of(e) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .toUpper()
                        .arg(e)
                        .arg(QLatin1String(cells));
        }
        QCOMPARE(shown.rows, rows);
        QCOMPARE(shown.legend, QStringLiteral("Legend: the default one, a row for each overview colour"));

        // The picture at a pixel a cell, and the map it makes in overview colours.
        QImage picture(640, 320, QImage::Format_RGB32);
        QImage preview(640, 320, QImage::Format_RGB32);
        QByteArray expected(TerrainMap::cell_count, 0);
        int changing = 0;
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                picture.setPixel(x - 1, y - 1, picture_colour(x, y));
                preview.setPixel(x - 1, y - 1, colour_of(element_at(x, y)));
                expected[640 * (y - 1) + x - 1] = static_cast<char>(code_of(element_at(x, y), 1));
                changing += expected[640 * (y - 1) + x - 1] != codes_before[640 * (y - 1) + x - 1] ? 1 : 0;
            }
        QString difference = first_difference(shown.picture.convertToFormat(QImage::Format_RGB32), picture);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        difference = first_difference(shown.preview.convertToFormat(QImage::Format_RGB32), preview);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The left half of the bottom, the woods over the sea facing N, and the whole top half.
        QCOMPARE(changing, 320 * 160 + 640 * 160);
        QCOMPARE(shown.changes, QStringLiteral("Cells that change: 153,600 of 204,800"));

        // OK: the map the preview showed, as one step that undo takes back.
        QCOMPARE(codes(), expected);
        QCOMPARE(window_->history().stack().count(), steps + 1);
        QCOMPARE(action("undo").text(), QStringLiteral("Undo Terrain from picture"));
        QCOMPARE(window_->state().map_saved, 0);
        action("undo").trigger();
        QCOMPARE(snapshot(window_->state()), before);
        action("redo").trigger();
        QCOMPARE(codes(), expected);
    }

    // While cells are selected in the map view, the dialog shows what becomes of them alone, and
    // they alone change.
    void a_selection_confines_the_change()
    {
        action("mapview").trigger();
        const QRect woods_and_sea(301, 141, 40, 40);  // across all three parts of the picture
        const QRect water(500, 10, 20, 10);
        window_->document().select(woods_and_sea, CellSelection::Combine::Replace);
        window_->document().select(water, CellSelection::Combine::Add);
        const QByteArray codes_before = codes();
        const auto selected = [&](int x, int y) { return woods_and_sea.contains(x, y) || water.contains(x, y); };
        QByteArray expected = codes_before;
        QImage preview(640, 320, QImage::Format_RGB32);
        int changing = 0;
        int woods = 0, waters = 0, seas = 0;
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x) {
                char& code = expected[640 * (y - 1) + x - 1];
                if (selected(x, y)) {
                    const int e = element_at(x, y);
                    (e == 39 ? woods : e == 45 ? waters : seas) += 1;
                    changing += code != static_cast<char>(code_of(e, 1)) ? 1 : 0;
                    code = static_cast<char>(code_of(e, 1));
                }
                // The sea of New map and of the bottom half has the same colour.
                preview.setPixel(x - 1, y - 1, selected(x, y) ? colour_of(element_at(x, y)) : colour_of(68));
            }
        const Shown shown = run_dialog(path("parts.png"), {}, QDialogButtonBox::Ok);
        QVERIFY(shown.seen);
        const QString difference = first_difference(shown.preview.convertToFormat(QImage::Format_RGB32), preview);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(woods + waters + seas, 1800);
        QCOMPARE(changing, 800 + 400 + 200);  // the sea of the bottom half faces N already
        QCOMPARE(shown.changes, QStringLiteral("Cells that change: %1 of the 1,800 selected; the cells outside the "
                                               "selection stay as they are")
                                    .arg(QLocale(QLocale::English).toString(changing)));
        QCOMPARE(shown.rows.filter(QStringLiteral("#008000 39 N ")),
                 QStringList{QStringLiteral("#008000 39 N %1").arg(woods)});
        QCOMPARE(shown.rows.filter(QStringLiteral("#0000FF 45 N ")),
                 QStringList{QStringLiteral("#0000FF 45 N %1").arg(waters)});
        QCOMPARE(codes(), expected);
        action("undo").trigger();
        QCOMPARE(codes(), codes_before);
    }

    // A legend read from a file shows its rows and what they make; it is kept for the next time,
    // when "Default legend" sets the default one back, and Cancel changes nothing.
    void a_legend_file_is_read_kept_and_set_back()
    {
        const QString legend = path("two.leg");
        QString legend_dialog;
        const Shown shown = run_dialog(
            path("parts.png"),
            [&](TerrainFromPictureDialog& dialog) {
                FileAnswer file(legend);
                click(child<QPushButton>(dialog, "chooseLegend"));
                legend_dialog = file.name;
            },
            QDialogButtonBox::Ok);
        QCOMPARE(legend_dialog, QStringLiteral("legendFile"));
        // The woods are nearer to #00FF00 than to #0000C0, the water and the sea nearer to #0000C0.
        QCOMPARE(shown.rows, (QStringList{"#0000C0 68 W 102,400", "#00FF00 23 E 102,400"}));
        QCOMPARE(shown.legend, "Legend: " + QDir::toNativeSeparators(legend));
        QByteArray expected(TerrainMap::cell_count, 0);
        for (int y = 1; y <= 320; ++y)
            for (int x = 1; x <= 640; ++x)
                expected[640 * (y - 1) + x - 1] = static_cast<char>(x <= 320 ? code_of(23, 2) : code_of(68, 4));
        QCOMPARE(codes(), expected);
        const int steps = window_->history().stack().count();

        const QByteArray before = snapshot(window_->state());
        QStringList kept_rows;
        const Shown again = run_dialog(
            path("parts.png"),
            [&](TerrainFromPictureDialog& dialog) {
                kept_rows = rows_of(child<QTableWidget>(dialog, "legendRows"));
                click(child<QPushButton>(dialog, "defaultLegend"));
            },
            QDialogButtonBox::Cancel);
        QCOMPARE(kept_rows, shown.rows);
        QCOMPARE(again.rows.size(), 9);
        QCOMPARE(again.legend, QStringLiteral("Legend: the default one, a row for each overview colour"));
        QCOMPARE(snapshot(window_->state()), before);
        QCOMPARE(window_->history().stack().count(), steps);
    }

    // A legend with a fault is refused in an error box naming its line, and the legend shown stays.
    void a_legend_with_a_fault_is_refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a bad colour") << QByteArray("#0000C0 68 N\n#0000G0 68 N\n")
                                      << "line 2: \"#0000G0\" is not a colour written #RRGGBB (a comment begins with "
                                         "\"# \")";
        QTest::newRow("element 69") << QByteArray("# one\n\n#0000C0 69 N\n")
                                    << "line 3: the element \"69\" is not a number from 1 to 68";
        QTest::newRow("a direction that is none")
            << QByteArray("#0000C0 68 Q\n") << "line 1: the direction \"Q\" is not one of N, E, S and W";
        QTest::newRow("a line of 1 MiB") << QByteArray(1 << 20, '#') + "\n"
                                         << "line 1: it is longer than the 1,000 bytes a line may be";
        QByteArray rows;
        for (int i = 0; i < 100000; ++i)
            rows += "#000000 1 N\n";
        QTest::newRow("100,000 rows") << rows << "line 1,025: a legend holds at most 1,024 rows";
    }
    void a_legend_with_a_fault_is_refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const QString legend = path("fault.leg");
        QVERIFY(write_file(legend, text));
        const QByteArray before = snapshot(window_->state());
        const int steps = window_->history().stack().count();
        MessageBoxWatch boxes;
        QStringList rows_before;
        const Shown shown = run_dialog(
            path("parts.png"),
            [&](TerrainFromPictureDialog& dialog) {
                rows_before = rows_of(child<QTableWidget>(dialog, "legendRows"));
                FileAnswer file(legend);
                click(child<QPushButton>(dialog, "chooseLegend"));
            },
            QDialogButtonBox::Ok);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Cannot read the legend \"%1\": %2").arg(QDir::toNativeSeparators(legend), reason));
        QCOMPARE(shown.rows, rows_before);
        QCOMPARE(shown.legend, QStringLiteral("Legend: the default one, a row for each overview colour"));
        // OK then lays what the default legend makes: one step, as if the file had not been tried.
        QCOMPARE(window_->history().stack().count(), steps + 1);
        action("undo").trigger();
        QCOMPARE(snapshot(window_->state()), before);
    }

    // A picture that cannot be read, or may not be, is refused with the reason before any dialog
    // shows; nothing changes.
    void a_picture_that_cannot_be_read_changes_nothing_data()
    {
        // In a folder of their own, which the open dialog does not start in, as a user would find them.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("bad")));
        QVERIFY(add_unreadable_picture_rows(path("bad"), read_file(path("parts.png")), 200));
    }
    void a_picture_that_cannot_be_read_changes_nothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
#ifndef _WIN32
        QFile::remove(path("bad/fifo.png"));
        const UnwrittenFifo fifo(path("bad/fifo.png"));
        QVERIFY(fifo.made());
#endif
        const QByteArray before = snapshot(window_->state());
        const int steps = window_->history().stack().count();
        MessageBoxWatch boxes;
        const QString picture = path("bad/" + name);
        const Shown shown = run_dialog(picture, {}, QDialogButtonBox::Ok);
        QVERIFY(!shown.seen);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(picture), reason));
#ifndef _WIN32
        QVERIFY(!fifo.reader_was_waiting());
#endif
        QCOMPARE(snapshot(window_->state()), before);
        QCOMPARE(window_->history().stack().count(), steps);
    }
};

QTEST_MAIN(TerrainFromPictureTest)
#include "test_terrain_from_picture.moc"
