// Undo and redo through the real windows: every operation that changes the map or the heights,
// undone and redone byte for byte with the overview and the zoomed editor following; the saved
// flags, the status line's marks and the Exit warning after save, edit, undo and redo; the files
// the status line names; the Edit menu; its keys from every window.

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "model/TilePictureSet.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/Windows.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Operation = std::function<void()>;

// The main window in a fresh folder, which its file dialogs start in, over a map and heights in
// which neighbouring cells differ, so that a value put back in the wrong cell shows.
class Session {
public:
    Session()
    {
        window = started_window_in(dir.path());
        EditorState& s = state();
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                s.apply_element_to_cell(x, y, 1 + (x + y) % 4, 1 + (3 * x + 7 * y) % 68);
                s.elevation.first(x, y) = static_cast<std::uint8_t>(x * 3 + y);
                s.elevation.second(x, y) = static_cast<std::uint8_t>(x + y * 5);
            }
        s.found_element = 5;
        s.found_direction = 2;
        // A map file whose first bytes are codes of no entry (they take the last match) and
        // a height file of noise, for the Open dialogs to read.
        QByteArray map = random_bytes(21, map_file_size);
        map[0] = char(60);
        map[1] = char(251);
        write_file(dir.filePath("other.tm"), map);
        write_file(dir.filePath("other.hm"), random_bytes(22, elevation_file_size));
    }

    EditorState& state() { return window->state(); }
    QWidget& panel() { return window->panel(); }
    // Actions and widgets are looked up by name, so renaming one in the windows breaks the tests
    // that use it.
    QAction& action(const char* name) { return child<QAction>(*window, name); }

    void click_button(QWidget& parent, const char* name) { click(child<QPushButton>(parent, name)); }
    // Setting the bar moves it as the program would see it moved: QScrollBar clamps the value to
    // its range and signals only a real change.
    void set_bar(QWidget& parent, const char* name, int value) { child<QScrollBar>(parent, name).setValue(value); }

    // Apply element or Apply height of the panel over the corners (x1, y1) and (x2, y2).
    void panel_apply(const char* button, int x1, int y1, int x2, int y2)
    {
        // The bars are grouped by axis, not by corner: 1 and 2 take the two x values, 3 and 4 the
        // two y values. The values are passed on unsorted, so a caller can give the corners in
        // either order.
        set_bar(panel(), "VScroll1", x1);
        set_bar(panel(), "VScroll2", x2);
        set_bar(panel(), "VScroll3", y1);
        set_bar(panel(), "VScroll4", y2);
        click_button(panel(), button);
    }

    // Opens the zoomed editor through its menu action on first use and returns the same one
    // afterwards. The pointer is asked for again after the trigger, because the action is what
    // creates the editor.
    ZoomEditor& zoom_editor()
    {
        if (window->zoom_editor() == nullptr)
            action("mapzoom").trigger();
        return *window->zoom_editor();
    }

    // The zoomed editor's view centred on (100, 50), its cell (100, 50) selected.
    void select_zoom_cell()
    {
        // HScroll2 holds the centre's x and VScroll1 its y. Of the 25 boxes, counted from 0 in
        // rows of five, number 12 is the middle one (12 % 5 - 2 = 0 and 12 / 5 - 2 = 0), so the
        // click lands on the centre cell itself.
        ZoomEditor& editor = zoom_editor();
        set_bar(editor, "HScroll2", 100);
        set_bar(editor, "VScroll1", 50);
        click(child<QWidget>(editor, "Picture1_12"));
    }

    // A File menu dialog: the file chosen in its list when given, then OK.
    void file_dialog(const char* item, const char* dialog, const QString& file = {})
    {
        use_file_dialog(*window, item, dialog, file);
    }

    // The overview shows the map: every pixel in the colour of its cell, as the canvas's rule
    // written in the test paints the whole map.
    bool overview_shows_map()
    {
        const QImage& shown = window->overview().image();
        return shown == paint_cells_in_turn(shown, state().terrain, 1);
    }

    // The zoomed editor's 25 boxes show the tiles of the cells they stand for.
    bool zoom_view_shows_map()
    {
        ZoomEditor& editor = zoom_editor();
        const int h = child<QScrollBar>(editor, "HScroll2").value();
        const int v = child<QScrollBar>(editor, "VScroll1").value();
        for (int k = 0; k < ZoomEditor::box_count; ++k) {
            const std::string_view name = state().terrain.cell(h + k % 5 - 2, v + k / 5 - 2).picture.text();
            const QString expected = qt_path(window->pictures().tile_file(name));
            if (editor.tile_box(k).picture_file() != expected)
                return false;
        }
        return true;
    }

    QLabel& status_label(const char* name) { return child<QLabel>(window->status_line(), name); }
    // The two file labels of the status line, text then tooltip.
    QStringList status_files()
    {
        QLabel& map = status_label("mapfile");
        QLabel& heights = status_label("heightsfile");
        return {map.text(), map.toolTip(), heights.text(), heights.toolTip()};
    }
    // The path as the status line's tooltips write it, with the platform's own separators, so that
    // the comparisons hold on every system.
    QString native(const char* name) const { return QDir::toNativeSeparators(dir.filePath(QLatin1String(name))); }

    QStringList panel_texts()
    {
        // What the panel's text boxes hold, taken together so that a test can show that undo and
        // redo change the map and leave the user's input alone.
        QStringList texts;
        for (const char* name : {"EID", "xm1", "xm2", "ym1", "ym2", "wys"})
            texts << child<QLineEdit>(panel(), name).text();
        return texts;
    }

    // Declared before the window and so destroyed after it: the folder is there for as long as the
    // window may use its files.
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

// Lets a test table carry a callable as a column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Operation)

class TestUndoWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> session_;

private slots:
    // Qt Test calls this before each test function and again before each row of a table, so every
    // row starts with its own window, an empty history and both saved flags at 0.
    void init() { session_ = std::make_unique<Session>(); }
    void cleanup() { session_.reset(); }

    void operations_are_undone_and_redone_data()
    {
        QTest::addColumn<QString>("caption");
        // The operations are stored here and run later. Qt Test builds the table before init,
        // while session_ is empty, so the wrapper below may dereference it only when the operation
        // is called.
        QTest::addColumn<Operation>("operation");
        // The rows run on the session that init makes for each of them.
        auto on = [this](auto body) { return Operation([this, body] { body(*session_); }); };
        // The rectangles of both panel rows contain the cells 98 to 102 by 48 to 52, which the
        // zoomed editor shows during the test, so an apply that failed to reach it would not go
        // unnoticed.
        QTest::newRow("panel Apply element") << "Apply element" << on([](Session& w) {
            click(child<QWidget>(*w.window, "Picture1_38"));
            click(child<QRadioButton>(w.panel(), "Option2"));
            w.set_bar(w.panel(), "HScroll1", 7);
            // The corners the wrong way round: the apply puts them in order.
            w.panel_apply("apply", 600, 10, 20, 300);
        });
        QTest::newRow("panel Apply height") << "Apply height" << on([](Session& w) {
            w.set_bar(w.panel(), "HScroll1", 200);
            w.panel_apply("applyhill", 90, 40, 110, 60);
        });
        // The zoomed editor's edits are expected under the same captions as the panel's: the Edit
        // menu names what was done, not where.
        QTest::newRow("zoomed Apply element") << "Apply element" << on([](Session& w) {
            w.select_zoom_cell();
            click(child<QRadioButton>(w.zoom_editor(), "Option3"));
            w.set_bar(w.zoom_editor(), "VScroll2", 17);
            w.click_button(w.zoom_editor(), "app");
        });
        QTest::newRow("zoomed Apply height") << "Apply height" << on([](Session& w) {
            w.select_zoom_cell();
            w.set_bar(w.zoom_editor(), "HScroll1", 99);
            w.click_button(w.zoom_editor(), "aphill");
        });
        QTest::newRow("New map") << "New map" << on([](Session& w) { w.action("newmap").trigger(); });
        QTest::newRow("Open map") << "Open map" << on([](Session& w) {
            w.file_dialog("open", "dialog", QStringLiteral("other.tm"));
        });
        QTest::newRow("Open elevation") << "Open elevation" << on([](Session& w) {
            w.file_dialog("open_el", "Dialog2", QStringLiteral("other.hm"));
        });
    }

    void operations_are_undone_and_redone()
    {
        QFETCH(QString, caption);
        QFETCH(Operation, operation);
        Session& w = *session_;
        // The zoomed editor is opened before the operation. Were it first opened by the check
        // after undo, it would load the restored map afresh and the check would not show that an
        // open editor follows.
        w.select_zoom_cell();
        // The session filled the map behind the overview's back. Undo repaints what it changed, so
        // the rest of the picture must already match the map.
        w.window->refresh(1);
        QAction& undo = w.action("undo");
        QAction& redo = w.action("redo");
        QVERIFY(!undo.isEnabled());

        const QByteArray before = content_snapshot(w.state());
        operation();
        const QByteArray after = content_snapshot(w.state());
        // Guards the rest of the test: with an operation that did nothing, every comparison after
        // undo and redo would pass without proving anything.
        QVERIFY(after != before);
        const QStringList panel_after = w.panel_texts();
        QCOMPARE(undo.text(), QStringLiteral("Undo ") + caption);
        QVERIFY(undo.isEnabled());
        QVERIFY(!redo.isEnabled());

        undo.trigger();
        QVERIFY(content_snapshot(w.state()) == before);
        QVERIFY(w.overview_shows_map());
        QVERIFY(w.zoom_view_shows_map());
        QCOMPARE(w.panel_texts(), panel_after);
        QCOMPARE(redo.text(), QStringLiteral("Redo ") + caption);
        QVERIFY(redo.isEnabled());
        // One undo empties the stack, so the whole operation was a single step, even when it wrote
        // to both the map and the heights.
        QVERIFY(!undo.isEnabled());

        redo.trigger();
        QVERIFY(content_snapshot(w.state()) == after);
        QVERIFY(w.overview_shows_map());
        QVERIFY(w.zoom_view_shows_map());
        QCOMPARE(w.panel_texts(), panel_after);
        QCOMPARE(undo.text(), QStringLiteral("Undo ") + caption);
    }

    void undo_repaints_the_changed_cells_in_their_colours()
    {
        // Without a repaint from the map in between: what undo paints is all the overview shows.
        Session& w = *session_;
        w.window->refresh(1);
        const QImage before = w.window->overview().image().copy();
        QVERIFY(w.overview_shows_map());
        w.panel_apply("apply", 200, 100, 300, 200);
        QVERIFY(w.window->overview().image() != before);
        w.action("undo").trigger();
        // The cells are back in their colours as the canvas's rule paints them, and nothing beyond
        // them changed: the picture is the one from before the apply, to the pixel.
        QVERIFY(w.overview_shows_map());
        QVERIFY(w.window->overview().image() == before);
    }

    void a_step_that_changed_nothing_is_still_a_step()
    {
        Session& w = *session_;
        // The first apply changes the map and the second writes the same values again. Two undos
        // are then needed to get back: the first leaves the contents as they are with Undo still
        // enabled, the second brings the older map back.
        w.panel_apply("apply", 1, 1, 5, 5);
        const QByteArray once = content_snapshot(w.state());
        w.panel_apply("apply", 1, 1, 5, 5);
        QVERIFY(content_snapshot(w.state()) == once);
        QCOMPARE(w.action("undo").text(), QStringLiteral("Undo Apply element"));
        w.action("undo").trigger();
        QVERIFY(content_snapshot(w.state()) == once);
        QVERIFY(w.action("undo").isEnabled());
        w.action("undo").trigger();
        QVERIFY(content_snapshot(w.state()) != once);
    }

    void saved_flags_follow_undo_and_redo_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("map_saved");
        QTest::addColumn<int>("elevation_saved");
        auto row = [](const char* name, const QString& actions, int map, int heights) {
            QTest::newRow(name) << actions.split(QLatin1Char(' ')) << map << heights;
        };
        row("save, edit, undo", "save-map element undo", 1, 0);
        row("save, edit, undo, redo", "save-map element undo redo", 0, 0);
        row("edit, save, undo", "element save-map undo", 0, 0);
        row("edit, save, undo, redo", "element save-map undo redo", 1, 0);
        row("never saved", "element undo", 0, 0);
        row("an edit that changed nothing", "element save-map element undo", 1, 0);
        row("undone past the save", "element save-map element undo undo", 0, 0);
        row("both saved, height, undo", "save-map save-heights height undo", 1, 1);
        row("both saved, height", "save-map save-heights height", 1, 0);
        row("both saved, height, undo, redo", "save-map save-heights height undo redo", 1, 0);
        row("first height bytes", "save-heights element-high undo", 0, 1);
        row("first height bytes, redo", "save-heights element-high undo redo", 0, 0);
        // New map makes a map of no file, which its undo does not give back.
        row("New map", "save-map new-map undo", 0, 0);
        row("open map, undo", "open-map undo", 0, 0);
        row("open map, undo, redo", "open-map undo redo", 1, 0);
        row("open heights, undo, redo", "open-heights undo redo", 0, 1);
    }

    void saved_flags_follow_undo_and_redo()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, map_saved);
        QFETCH(int, elevation_saved);
        Session& w = *session_;
        // The height starts at 0 so that a plain element step concerns the map only; element-high
        // and height set their own value when they come up.
        w.set_bar(w.panel(), "HScroll1", 0);
        for (const QString& a : actions) {
            if (a == QLatin1String("element")) {
                // Always the same element over the same cells, so that a second element action in
                // a row is an edit that changes nothing.
                w.window->panel().set_element(39);
                w.panel_apply("apply", 10, 10, 20, 20);
            } else if (a == QLatin1String("element-high")) {
                w.window->panel().set_element(39);
                w.set_bar(w.panel(), "HScroll1", 7);
                w.panel_apply("apply", 10, 10, 20, 20);
            } else if (a == QLatin1String("height")) {
                w.set_bar(w.panel(), "HScroll1", 9);
                w.panel_apply("applyhill", 10, 10, 20, 20);
            } else if (a == QLatin1String("new-map")) {
                w.action("newmap").trigger();
            } else if (a == QLatin1String("save-map")) {
                w.file_dialog("Save_m", "Dialog1");
            } else if (a == QLatin1String("save-heights")) {
                w.file_dialog("save_el", "Dialog3");
            } else if (a == QLatin1String("open-map")) {
                w.file_dialog("open", "dialog", QStringLiteral("other.tm"));
            } else if (a == QLatin1String("open-heights")) {
                w.file_dialog("open_el", "Dialog2", QStringLiteral("other.hm"));
            } else if (a == QLatin1String("undo") || a == QLatin1String("redo")) {
                QAction& step = w.action(qPrintable(a));
                // Checked before the trigger, so that a row expecting a step that is not there
                // fails with the name of the action instead of a puzzling flag.
                QVERIFY2(step.isEnabled(), qPrintable(a));
                step.trigger();
            } else {
                // A misspelt action in the table fails the row; skipping it would test a different
                // sequence from the one written down.
                QFAIL(qPrintable(a));
            }
        }
        QCOMPARE(w.state().map_saved, map_saved);
        QCOMPARE(w.state().elevation_saved, elevation_saved);
        // The status line marks exactly the unsaved.
        QCOMPARE(w.status_label("mapfile").text().endsWith(QStringLiteral(" *")), map_saved == 0);
        QCOMPARE(w.status_label("heightsfile").text().endsWith(QStringLiteral(" *")), elevation_saved == 0);

        // Exit warns exactly while either is unsaved; No carries on.
        MessageBoxAnswer answer(QMessageBox::No);
        // The answer has to be in place before the trigger, because the warning opens and waits
        // inside it.
        w.action("Exit").trigger();
        QCOMPARE(answer.seen.seen, map_saved == 0 || elevation_saved == 0);
        // The window goes away only when nothing was asked. The row "both saved, height, undo" is
        // the one that ends with both flags at 1 and so closes it; in the others the answer No
        // keeps it open.
        QCOMPARE(w.window->isVisible(), map_saved == 0 || elevation_saved == 0);
    }

    void status_line_names_the_files_last_read_or_saved()
    {
        Session& w = *session_;
        // Nothing read or saved yet, and both flags 0 since start-up.
        QCOMPARE(w.status_files(), (QStringList{"Map: no file *", "", "Heights: no file *", ""}));

        w.file_dialog("open", "dialog", QStringLiteral("other.tm"));
        // The file just read holds all there is, and is what the save dialog offers.
        QCOMPARE(w.status_files(), (QStringList{"Map: other.tm", w.native("other.tm"), "Heights: no file *", ""}));
        w.file_dialog("Save_m", "Dialog1");
        QCOMPARE(w.status_files(), (QStringList{"Map: other.tm", w.native("other.tm"), "Heights: no file *", ""}));
        w.panel_apply("apply", 10, 10, 20, 20);
        QCOMPARE(w.status_label("mapfile").text(), QStringLiteral("Map: other.tm *"));
        w.action("undo").trigger();
        QCOMPARE(w.status_label("mapfile").text(), QStringLiteral("Map: other.tm"));
        w.action("redo").trigger();
        QCOMPARE(w.status_label("mapfile").text(), QStringLiteral("Map: other.tm *"));

        w.file_dialog("open_el", "Dialog2", QStringLiteral("other.hm"));
        QCOMPARE(w.status_files().mid(2), (QStringList{"Heights: other.hm", w.native("other.hm")}));
        w.file_dialog("save_el", "Dialog3");
        QCOMPARE(w.status_files().mid(2), (QStringList{"Heights: other.hm", w.native("other.hm")}));
        w.panel_apply("applyhill", 10, 10, 20, 20);
        QCOMPARE(w.status_label("heightsfile").text(), QStringLiteral("Heights: other.hm *"));
        w.action("undo").trigger();
        QCOMPARE(w.status_label("heightsfile").text(), QStringLiteral("Heights: other.hm"));

        // A save that fails names no file and changes no mark.
        w.action("Save_m").trigger();
        auto& save = child<FileDialog>(*w.window, "Dialog1");
        child<QLineEdit>(save, "Text1").setText(QStringLiteral("no such folder/new.tm"));
        {
            MessageBoxWatch boxes;
            w.click_button(save, "OKButton");
            QCOMPARE(boxes.count(), 1);
        }
        save.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.status_files(),
                 (QStringList{"Map: other.tm *", w.native("other.tm"), "Heights: other.hm", w.native("other.hm")}));

        // "New map" makes a map of no file, unsaved; the save dialog still offers the last one.
        w.action("newmap").trigger();
        QCOMPARE(w.status_files().mid(0, 2), (QStringList{"Map: new map *", ""}));
        w.file_dialog("Save_m", "Dialog1");
        QCOMPARE(w.status_files().mid(0, 2), (QStringList{"Map: other.tm", w.native("other.tm")}));
    }

    void edit_menu()
    {
        Session& w = *session_;
        const QList<QAction*> top = w.window->menuBar()->actions();
        QCOMPARE(top.size(), 4);  // the View menu last
        QCOMPARE(top[0]->text(), QStringLiteral("File"));
        QCOMPARE(top[1]->text(), QStringLiteral("Zoom"));
        QCOMPARE(top[2]->text(), QStringLiteral("Edit"));
        QCOMPARE(top[2]->menu()->objectName(), QStringLiteral("Edit"));
        const QList<QAction*> items = top[2]->menu()->actions();
        QCOMPARE(items.size(), 5);
        QAction& undo = *items[0];
        QAction& redo = *items[1];
        QCOMPARE(undo.objectName(), QStringLiteral("undo"));
        QCOMPARE(redo.objectName(), QStringLiteral("redo"));
        // Then, apart, the heights and the terrain read from a picture.
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->objectName(), QStringLiteral("heightsfrompicture"));
        QCOMPARE(items[3]->text(), QStringLiteral("Heights from picture\u2026"));
        QCOMPARE(items[4]->objectName(), QStringLiteral("terrainfrompicture"));
        QCOMPARE(items[4]->text(), QStringLiteral("Terrain from picture\u2026"));
        QCOMPARE(undo.shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
        QCOMPARE(redo.shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                                        QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
        QCOMPARE(undo.shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(redo.shortcutContext(), Qt::ApplicationShortcut);

        auto states = [&] {
            return QStringList{undo.text(), QString::number(undo.isEnabled()), redo.text(),
                               QString::number(redo.isEnabled())};
        };
        QCOMPARE(states(), (QStringList{"Undo", "0", "Redo", "0"}));
        w.panel_apply("apply", 1, 1, 2, 2);
        QCOMPARE(states(), (QStringList{"Undo Apply element", "1", "Redo", "0"}));
        w.panel_apply("applyhill", 1, 1, 2, 2);
        QCOMPARE(states(), (QStringList{"Undo Apply height", "1", "Redo", "0"}));
        undo.trigger();
        QCOMPARE(states(), (QStringList{"Undo Apply element", "1", "Redo Apply height", "1"}));
        undo.trigger();
        QCOMPARE(states(), (QStringList{"Undo", "0", "Redo Apply element", "1"}));
        // A new step after an undo: what was undone can no longer be redone.
        w.action("newmap").trigger();
        QCOMPARE(states(), (QStringList{"Undo New map", "1", "Redo", "0"}));
    }

    void keys_work_in_every_window_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Form1") << "Form1";
        QTest::newRow("Form2") << "Form2";
        QTest::newRow("Form4") << "Form4";
        QTest::newRow("dialog") << "dialog";
        QTest::newRow("Dialog1") << "Dialog1";
        QTest::newRow("Dialog2") << "Dialog2";
        QTest::newRow("Dialog3") << "Dialog3";
    }

    void keys_work_in_every_window()
    {
        QFETCH(QString, window);
        Session& w = *session_;
        // All the windows are opened together, whichever one the row names, so the lookup finds
        // its target and the keys are tried with the other windows around.
        w.zoom_editor();
        for (const char* dialog : {"open", "Save_m", "open_el", "save_el"})
            w.action(dialog).trigger();
        // findChild searches only what lies below the main window and never returns the window
        // itself, so Form1 is handled apart.
        QWidget* target = window == QLatin1String("Form1") ? w.window.get() : w.window->findChild<QWidget*>(window);
        QVERIFY(target != nullptr);
        const QByteArray before = content_snapshot(w.state());
        w.panel_apply("apply", 30, 30, 40, 40);
        const QByteArray after = content_snapshot(w.state());

        target->activateWindow();
        // Activation is up to the window system and may come later, and shortcuts go by the active
        // window, so the keys have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(target));
        // The focus is put on the window itself, because a text box holding it would keep Ctrl+Z
        // for its own typing.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(content_snapshot(w.state()) == before);
        QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(content_snapshot(w.state()) == after);
        // Undone a second time only so that the other redo key, Ctrl+Shift+Z, has a step to bring
        // back.
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(content_snapshot(w.state()) == before);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(content_snapshot(w.state()) == after);
    }

    void a_text_box_keeps_its_own_undo_key()
    {
        // Typing in the zoomed editor's coordinate boxes: Ctrl+Z takes back the typing, as in
        // any text box, and leaves the map alone.
        Session& w = *session_;
        ZoomEditor& editor = w.zoom_editor();
        // Makes a step that Ctrl+Z could undo; without one, the map would stay the same whoever
        // took the key.
        w.panel_apply("apply", 30, 30, 40, 40);
        const QByteArray after = content_snapshot(w.state());
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        auto& box = child<QLineEdit>(editor, "Text1_0");
        box.setFocus();
        // The box holds "1" and the digit is added behind it. A QLineEdit claims the undo key
        // before application shortcuts see it, so the key takes the text from "17" back to "1" and
        // the step stays on the stack.
        QTest::keyClicks(&box, QStringLiteral("7"));
        QCOMPARE(box.text(), QStringLiteral("17"));
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("1"));
        QVERIFY(content_snapshot(w.state()) == after);
    }
};

// Supplies a main that creates the QApplication the widgets need. The include below it brings in
// the meta-object code, which a Q_OBJECT class declared in a source file needs there.
QTEST_MAIN(TestUndoWindows)
#include "test_undo_windows.moc"
