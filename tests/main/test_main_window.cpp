// Form1 as a whole: start-up state, layout, the status line under it, menus, the zoom-editor gate,
// single windows and exit.

#include "tests/support/OverviewRule.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/PictureBox.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QWindow>

using namespace quarnel;
using namespace quarnel::test;

// Each test builds its own started window, works it through child widgets and menu actions found
// by object name, and reads the outcome from the editor state, the widgets and the windows that
// opened. Qt Test runs the private slots in the order declared here. A slot whose name ends in
// _data first fills a table, and the slot of the same name without the ending then runs once per
// row. Since no window is shared, a test can change the map or the saved flags without preparing
// for the next one.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void start_up_state();
    void window_frame();
    void layout_data();
    void layout();
    void controls_stay_on_resize();
    void menus();
    void new_map_changes_the_map_and_shows_it();
    void zoom_gate_refuses_empty_map();
    void zoom_gate_looks_at_column_one_only();
    void windows_are_single();
    void closed_windows_open_afresh();
    void file_dialogs_are_single_and_start_in_working_folder();
    void exit_data();
    void exit();
    void close_box_asks_first();
    void close_ends_every_window();
};

// Reads a window that nothing has touched yet: first the state, then the texts of the controls,
// then the pictures. Other tests build on these values, for example on both saved flags being 0.
void TestMainWindow::start_up_state()
{
    auto w = started_window();
    const EditorState& s = w->state();
    QCOMPARE(s.map_saved, 0);
    QCOMPARE(s.elevation_saved, 0);
    QCOMPARE(w->progress_bar().maximum_value(), 410000.0f);
    // 409600 is 2 x 640 x 320. It stays 400 below the maximum, so the bar is left almost full
    // after start-up and not reset.
    QCOMPARE(w->progress_bar().current_value(), 409600.0f);
    // Column 1 of each row carries the picture "0" after start-up, and the map must count as empty
    // all the same.
    for (int y = 1; y <= TerrainMap::height; ++y)
        QVERIFY(s.terrain.cell(1, y).picture == "0");
    QVERIFY(s.map_is_empty());
    // This runs over both height bytes of every cell.
    for (std::uint8_t b : s.elevation.bytes())
        QCOMPARE(b, std::uint8_t{0});

    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Quarnel v. 1.4"));
    QCOMPARE(child<QLineEdit>(*w, "EID").text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(*w, "xm1").text(), QStringLiteral("320"));
    QCOMPARE(child<QLineEdit>(*w, "xm2").text(), QStringLiteral("340"));
    QCOMPARE(child<QLineEdit>(*w, "ym1").text(), QStringLiteral("160"));
    QCOMPARE(child<QLineEdit>(*w, "ym2").text(), QStringLiteral("170"));
    QCOMPARE(child<QLineEdit>(*w, "wys").text(), QStringLiteral("0"));
    // The scroll bar beside xm2 has to stand on the number the box shows, or its first movement
    // would make the number jump.
    QCOMPARE(child<QScrollBar>(*w, "VScroll2").value(), 340);
    QVERIFY(child<QRadioButton>(*w, "Option1").isChecked());
    QCOMPARE(child<QLabel>(*w, "xmouse").text(), QString());
    QCOMPARE(child<QLabel>(*w, "ymouse").text(), QString());

    // The palette holds the bundled thumbnails, read from their files.
    for (int k = 0; k < TilePalette::box_count; ++k) {
        // Boxes count from 0 and thumbnail files from 1, so box 0 is compared with thumbnail 1 and
        // box 38 with thumbnail 39.
        const QImage shown = w->palette().box(k).picture().toImage();
        const QImage file(QString::fromStdString(bundled_tiles().thumbnail_file(k + 1).string()));
        // Two null images compare equal, so without this check a missing file and an empty box
        // would pass together.
        QVERIFY2(!file.isNull(), qPrintable(QStringLiteral("thumbnail %1").arg(k + 1)));
        // QImage comparison also fails on differing formats, so both sides are brought to one
        // format and only the colours decide.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), file.convertToFormat(QImage::Format_RGB32));
    }
    // The overview stays blank until something paints it.
    const QImage& canvas = w->overview().image();
    QCOMPARE(canvas.size(), QSize(665, 263));
    // Two pixels far apart must agree. The test asks for an even surface and leaves its colour
    // open.
    QCOMPARE(canvas.pixel(0, 0), canvas.pixel(400, 200));
}

// Checks the client area of 927 by 650 pixels, what is stacked around it, and the place of the
// window on the screen.
void TestMainWindow::window_frame()
{
    auto w = started_window();
    QCOMPARE(w->centralWidget()->size(), QSize(927, 650));
    // The status line lies under the client area, as wide as the window, which is as much higher.
    const QStatusBar* status = w->statusBar();
    QVERIFY(status->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so the row below it is the first one
    // of the status line.
    QCOMPARE(status->geometry().top(), w->centralWidget()->geometry().bottom() + 1);
    QCOMPARE(status->width(), 927);
    // height() leaves out the window manager's frame, so menu bar, client area and status line
    // must add up exactly.
    QCOMPARE(w->height(), w->menuBar()->height() + 650 + status->height());
    QCOMPARE(w->centralWidget()->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(w->centralWidget()->autoFillBackground());
    const QRect screen = w->screen()->availableGeometry();
    // A difference of one pixel is allowed because halving an odd size rounds to a whole pixel.
    // The frame is measured, with its title bar, against the part of the screen that is free for
    // windows.
    QVERIFY(qAbs(w->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w->frameGeometry().center().y() - screen.center().y()) <= 1);
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// One row per control with its place in twips, 15 to the pixel. Label1 at 1800, 0 with size 3135
// by 375 becomes 120, 0 with size 209 by 25. Places count from the control's parent, so those
// inside the frame start again near zero.
void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    // The name serves twice, as the row's tag in the test output and as the object name that
    // layout() searches for.
    auto row = [](const char* name, QRect twips, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(name) << twips << QString::fromLatin1(text);
    };
    row("Label1", {1800, 0, 3135, 375}, "Terrain's tailes ");
    row("Label28", {5160, 120, 3135, 255}, "Click on the picture to choose the element");
    row("Label3", {1560, 3360, 3255, 375}, "Working area");
    row("Label29", {5040, 3480, 3735, 255}, "Working area serves only for the rough design");
    row("Label15", {240, 3600, 255, 255}, "1,1");
    row("Label16", {10080, 3600, 495, 255}, "640,1");
    row("Label17", {120, 8040, 495, 255}, "1,320");
    row("Label18", {9840, 8160, 615, 255}, "640,320");
    row("Label25", {1920, 8160, 135, 255}, "X");
    row("xmouse", {2280, 8160, 615, 255}, "");
    row("Label27", {3240, 8160, 255, 255}, "Y");
    row("ymouse", {3480, 8160, 615, 255}, "");
    row("Label23", {120, 8880, 975, 255}, "Progress bar ");
    // A null text marks a control without a caption. It becomes a null QString, and layout()
    // compares texts only for labels, line edits, buttons and group boxes.
    row("ProgressBar1", {1200, 8880, 2235, 300}, nullptr);
    row("Picture2", {360, 3960, 10035, 4005}, nullptr);
    row("Frame1", {10800, 2880, 2895, 6735}, "Element's data");
    row("Label24", {120, 9360, 1935, 255}, "The Quarnel team, December 2026");
    row("Label5", {13200, 10680, 1695, 135}, "The Quarnel team, December 2026");
    // The corner boxes pin down the palette's path. Boxes 0 to 22 run left to right, 23 starts
    // under 22 and the second line runs back to 45 at the left, and 46 begins the third line under
    // it. With a step of 600 twips, box 22 lies at 120 + 22 x 600 = 13320.
    row("Picture1_0", {120, 600, 495, 495}, nullptr);
    row("Picture1_22", {13320, 600, 495, 495}, nullptr);
    row("Picture1_23", {13320, 1440, 495, 495}, nullptr);
    row("Picture1_45", {120, 1440, 495, 495}, nullptr);
    row("Picture1_46", {120, 2280, 495, 495}, nullptr);
    row("Picture1_67", {12720, 2280, 495, 495}, nullptr);
    // Inside the frame.
    row("Label6", {840, 360, 975, 255}, "Element's ID");
    row("EID", {960, 600, 735, 285}, "1");
    row("Label7", {720, 1080, 1335, 255}, "Element's direction");
    row("Option1", {1200, 1440, 1095, 375}, "N (default)");
    row("Option4", {600, 1800, 495, 375}, "W");
    row("Option2", {1560, 1800, 495, 375}, "E");
    row("Option3", {1200, 2160, 615, 375}, "S");
    row("Label2", {240, 2640, 1575, 255}, "Element's coordinates");
    row("Label9", {120, 3000, 135, 255}, "X");
    row("VScroll1", {1200, 2880, 255, 975}, nullptr);
    row("VScroll2", {2400, 2880, 255, 975}, nullptr);
    row("Label11", {240, 3240, 375, 255}, "from");
    row("xm1", {600, 3240, 495, 285}, "320");
    row("Label13", {1560, 3240, 255, 255}, "to");
    row("xm2", {1800, 3240, 495, 285}, "340");
    row("Label10", {120, 4080, 135, 255}, "Y");
    row("VScroll3", {1200, 3960, 255, 975}, nullptr);
    row("VScroll4", {2400, 3960, 255, 975}, nullptr);
    row("Label12", {240, 4320, 375, 255}, "from");
    row("ym1", {600, 4320, 495, 285}, "160");
    row("Label14", {1560, 4320, 255, 255}, "to");
    row("ym2", {1800, 4320, 495, 285}, "170");
    row("Label26", {120, 4920, 1215, 495}, "Element's height <0 to 255>");
    row("wys", {1560, 5040, 615, 285}, "0");
    row("HScroll1", {240, 5400, 2535, 255}, nullptr);
    row("apply", {240, 5760, 1215, 375}, "Apply element");
    row("applyhill", {1560, 5760, 1215, 375}, "Apply height");
    row("refresh", {240, 6240, 1215, 375}, "Refresh area");
    row("clear", {1560, 6240, 1215, 375}, "Clear area");
}

// Runs once for each row of layout_data(), with a fresh window each time.
void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    auto w = started_window();
    QWidget* control = w->findChild<QWidget*>(name);
    // QVERIFY leaves the function on failure, so a misspelt or absent name ends the row here and
    // the pointer is not used.
    QVERIFY(control != nullptr);
    // The values in the table are multiples of 15, so the integer division loses nothing. A new
    // row has to keep to that, or the expected place is cut down to a whole pixel.
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(control->geometry(), pixels);
    // The first kind that fits decides which text is compared. A control of none of these kinds is
    // checked by its geometry alone.
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
        // The line edits only display values, so they must be disabled. All are aligned to the
        // right except wys.
        QVERIFY(!box->isEnabled());
        QCOMPARE(bool(box->alignment() & Qt::AlignRight), name != QLatin1String("wys"));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), text);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), text);
}

// The controls have fixed places: a larger window adds room at its edges and moves or stretches
// neither the canvas nor the frame.
void TestMainWindow::controls_stay_on_resize()
{
    auto w = started_window();
    QWidget& canvas = child<QWidget>(*w, "Picture2");
    QWidget& frame = child<QWidget>(*w, "Frame1");
    const QRect canvas_before = canvas.geometry();
    const QRect frame_before = frame.geometry();
    w->resize(1400, 900);
    // The resize has to be worked through before the geometry is read, because a layout would act
    // only when its events are handled.
    QCoreApplication::processEvents();
    QCOMPARE(canvas.geometry(), canvas_before);
    QCOMPARE(frame.geometry(), frame_before);
    // The second credit line lies wholly below the first client area.
    QVERIFY(child<QWidget>(*w, "Label5").geometry().top() >= 650);
}

void TestMainWindow::menus()
{
    auto w = started_window();
    const QList<QAction*> top = w->menuBar()->actions();
    // File and Zoom first; the Edit menu after them has its own test with the undo history, and
    // the View menu last its own with the map view.
    QCOMPARE(top.size(), 4);
    QCOMPARE(top[2]->text(), QStringLiteral("Edit"));
    QCOMPARE(top[3]->text(), QStringLiteral("View"));
    QCOMPARE(top[0]->text(), QStringLiteral("File"));
    QCOMPARE(top[0]->menu()->objectName(), QStringLiteral("File"));
    QCOMPARE(top[1]->text(), QStringLiteral("Zoom"));
    // Object names are case-sensitive, so this menu is found as "zoom" although its text begins
    // with a capital.
    QCOMPARE(top[1]->menu()->objectName(), QStringLiteral("zoom"));
    // Names and texts are matched by index, in menu order. The names are what other tests pass to
    // child<QAction>() to trigger an item, so renaming an action breaks those tests too.
    const QStringList file_names{"newmap", "open", "open_el", "Save_m", "save_el", "Exit"};
    const QStringList file_texts{"New map", "Open map", "Open elevaton", "Save map", "Save elevation", "Exit"};
    const QStringList zoom_names{"mapzoom", "elzoom"};
    const QStringList zoom_texts{"Editor of the zoomed map", "Element zoom"};
    // A failing check inside the lambda returns from the lambda alone. The test is still marked as
    // failed, but the second menu is checked as well.
    auto check = [](QMenu* menu, const QStringList& names, const QStringList& texts) {
        const QList<QAction*> items = menu->actions();
        // Equal sizes are settled first, because the loop indexes names and texts by the number of
        // items.
        QCOMPARE(items.size(), names.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->objectName(), names[i]);
            QCOMPARE(items[i]->text(), texts[i]);
            QVERIFY(!items[i]->isSeparator());
            QVERIFY(items[i]->isEnabled());
            // Items have neither a shortcut nor, as the check for '&' shows, a letter to reach
            // them by.
            QVERIFY(items[i]->shortcut().isEmpty());
            QVERIFY(!items[i]->text().contains(QLatin1Char('&')));
        }
    };
    check(top[0]->menu(), file_names, file_texts);
    check(top[1]->menu(), zoom_names, zoom_texts);
}

void TestMainWindow::new_map_changes_the_map_and_shows_it()
{
    auto w = started_window();
    // A single height of 9 serves as a witness: "New map" replaces the terrain and must leave the
    // elevation alone.
    w->state().elevation.first(3, 3) = 9;
    child<QAction>(*w, "newmap").trigger();
    const EditorState& s = w->state();
    // Steps of 53 and 71 take 7 rows and 10 columns, 70 cells in all. The columns run from 1 to
    // exactly 640, the rows from 1 to 319.
    for (int y = 1; y <= TerrainMap::height; y += 53)
        for (int x = 1; x <= TerrainMap::width; x += 71) {
            QCOMPARE(s.terrain.cell(x, y).code, std::uint8_t{130});
            QVERIFY(s.terrain.cell(x, y).picture == "681.gif");
            // Cell colours hold blue in the high byte and red in the low one, so 0xC00000 is the
            // same blue as the image pixel 0xFF0000C0 below.
            QCOMPARE(s.terrain.cell(x, y).colour(), 0xC00000);
        }
    QCOMPARE(s.elevation.first(3, 3), std::uint8_t{9});
    QCOMPARE(s.map_saved, 0);
    QCOMPARE(s.elevation_saved, 0);
    // The overview shows the new map at once, without a "Refresh area": every pixel the sea.
    QCOMPARE(pixels_other_than(w->overview().image(), 0xFF0000C0), 0);
    // The maximum below the value left by start-up is taken, and the bar then fills; the repaint
    // adds nothing to it.
    QCOMPARE(w->progress_bar().maximum_value(), 205000.0f);
    // 204800 is 640 x 320, one step per cell.
    QCOMPARE(w->progress_bar().current_value(), 204800.0f);

    // Chosen again over other pixels, it shows the sea again.
    w->state().apply_element_to_cell(5, 5, 1, 39);
    // This paints the canvas and leaves the map as it is. Together with the changed cell above, it
    // proves that the second "New map" both resets the data and repaints.
    w->overview().fill_box(1, 1, 640, 320, 0xFFFFFF);
    child<QAction>(*w, "newmap").trigger();
    QCOMPARE(pixels_other_than(w->overview().image(), 0xFF0000C0), 0);
}

void TestMainWindow::zoom_gate_refuses_empty_map()
{
    auto w = started_window();
    // The answer must be in place before the trigger, since the modal box would otherwise hold up
    // the test inside trigger().
    MessageBoxAnswer answer(QMessageBox::Ok);
    child<QAction>(*w, "mapzoom").trigger();
    QVERIFY(answer.seen.seen);
    QCOMPARE(answer.seen.title, QStringLiteral("Error"));
    QCOMPARE(answer.seen.text, QStringLiteral("Map has not been filled in 100%"));
    QCOMPARE(answer.seen.icon, QMessageBox::NoIcon);
    QCOMPARE(answer.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(w->zoom_editor() == nullptr);
    // The window is also searched for a child, so an editor that was built but is not handed out
    // by zoom_editor() would be noticed.
    QVERIFY(w->findChild<ZoomEditor*>() == nullptr);
}

void TestMainWindow::zoom_gate_looks_at_column_one_only()
{
    auto w = started_window();
    // Column 1 of every row gets a tile picture; the other 639 columns were never set.
    for (int y = 1; y <= TerrainMap::height; ++y)
        w->state().apply_element_to_cell(1, y, 1, 39);
    // One row out of 320 loses its picture in column 1, which has to be enough for a refusal.
    w->state().terrain.cell(1, 200).picture = PictureRef::empty_mark();
    {
        MessageBoxAnswer answer(QMessageBox::Ok);
        child<QAction>(*w, "mapzoom").trigger();
        QVERIFY(answer.seen.seen);
        QVERIFY(w->zoom_editor() == nullptr);
    }
    // With row 200 filled again the gate opens, although columns 2 to 640 still hold nothing.
    w->state().apply_element_to_cell(1, 200, 1, 39);
    child<QAction>(*w, "mapzoom").trigger();
    QVERIFY(w->zoom_editor() != nullptr);
    QVERIFY(w->zoom_editor()->isVisible());
    QVERIFY(w->zoom_editor()->isWindow());
    // Its load step shows the element zoom.
    QVERIFY(w->element_zoom() != nullptr);
    QVERIFY(w->element_zoom()->isVisible());
}

// Choosing a menu item again must bring back the window that is already there, and asking for the
// editor from code must follow the same rule.
void TestMainWindow::windows_are_single()
{
    auto w = started_window();
    child<QAction>(*w, "newmap").trigger();
    child<QAction>(*w, "mapzoom").trigger();
    ZoomEditor* editor = w->zoom_editor();
    child<QAction>(*w, "elzoom").trigger();
    ElementZoom* browser = w->element_zoom();
    QVERIFY(editor != nullptr && browser != nullptr);
    // The property marks this very object. A pointer alone could match by chance if the editor
    // were deleted and a new one took the same address.
    editor->setProperty("mark", 7);
    child<QAction>(*w, "mapzoom").trigger();
    child<QAction>(*w, "elzoom").trigger();
    QCOMPARE(w->zoom_editor(), editor);
    QCOMPARE(w->element_zoom(), browser);
    QCOMPARE(editor->property("mark").toInt(), 7);
    // Counting the children catches a second window that was created but is not handed out.
    QCOMPARE(w->findChildren<ZoomEditor*>().size(), 1);
    QCOMPARE(w->findChildren<ElementZoom*>().size(), 1);
    // The element zoom opens at any time, also before there is a map.
    auto fresh = started_window();
    child<QAction>(*fresh, "elzoom").trigger();
    QVERIFY(fresh->element_zoom() != nullptr && fresh->element_zoom()->isVisible());
    // Asking for the editor on a choice creates it hidden, once.
    ZoomEditor& target = fresh->zoom_editor_for_choice();
    QVERIFY(fresh->zoom_editor() != nullptr);
    QVERIFY(!fresh->zoom_editor()->isVisible());
    QCOMPARE(&fresh->zoom_editor_for_choice(), &target);
}

// The reverse of windows_are_single(): after a window was closed, the menu must build a new one
// and must not reach for the old.
void TestMainWindow::closed_windows_open_afresh()
{
    auto w = started_window();
    child<QAction>(*w, "elzoom").trigger();
    // QPointer becomes null when its object is destroyed, which makes the deletion visible to the
    // test.
    QPointer<ElementZoom> first = w->element_zoom();
    first->close();
    // Deletion by deleteLater() waits for the event loop, which does not run here, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(w->element_zoom() == nullptr);
    child<QAction>(*w, "elzoom").trigger();
    QVERIFY(w->element_zoom() != nullptr);
    QVERIFY(w->element_zoom()->isVisible());
}

void TestMainWindow::file_dialogs_are_single_and_start_in_working_folder()
{
    auto w = started_window();
    QCOMPARE(w->start_folder(), QDir::currentPath());
    const std::array<std::pair<const char*, FileDialogKind>, 4> items{{
        {"open", FileDialogKind::OpenMap},
        {"Save_m", FileDialogKind::SaveMap},
        {"open_el", FileDialogKind::OpenElevation},
        {"save_el", FileDialogKind::SaveElevation},
    }};
    // The dialogs are left open from one round to the next, so the four kinds must be able to
    // stand side by side.
    for (const auto& [name, kind] : items) {
        child<QAction>(*w, name).trigger();
        FileDialog* first = w->file_dialog(kind);
        QVERIFY(first != nullptr);
        QCOMPARE(first->kind(), kind);
        QVERIFY(first->isVisible());
        // A modal dialog would block the menu, and the same item could not be chosen a second time
        // while it is open.
        QVERIFY(!first->isModal());
        child<QAction>(*w, name).trigger();
        QCOMPARE(w->file_dialog(kind), first);
    }
    QCOMPARE(w->findChildren<FileDialog*>().size(), 4);
}

// Two rules fill the table: a question comes when at least one flag is 0, and the window ends
// unless that question is answered with No.
void TestMainWindow::exit_data()
{
    QTest::addColumn<int>("map_saved");
    QTest::addColumn<int>("elevation_saved");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("ends");
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    // With both flags set no question comes, so the answer in this row is never used.
    QTest::newRow("both saved") << 1 << 1 << yes << false << true;
    QTest::newRow("nothing saved, yes") << 0 << 0 << yes << true << true;
    QTest::newRow("nothing saved, no") << 0 << 0 << no << true << false;
    QTest::newRow("map only, yes") << 1 << 0 << yes << true << true;
    QTest::newRow("map only, no") << 1 << 0 << no << true << false;
    QTest::newRow("heights only, yes") << 0 << 1 << yes << true << true;
    QTest::newRow("heights only, no") << 0 << 1 << no << true << false;
}

// Opens a second window, sets the two flags, chooses Exit and then checks the question, the ended
// signal and what became of both windows.
void TestMainWindow::exit()
{
    QFETCH(int, map_saved);
    QFETCH(int, elevation_saved);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, ends);
    auto w = started_window();
    child<QAction>(*w, "elzoom").trigger();
    QPointer<ElementZoom> browser = w->element_zoom();
    w->state().map_saved = static_cast<std::int16_t>(map_saved);
    w->state().elevation_saved = static_cast<std::int16_t>(elevation_saved);
    // The code 77 is a witness that leaving the program does not touch the map.
    w->state().terrain.cell(5, 5).code = 77;
    QSignalSpy ended(w.get(), &MainWindow::ended);

    MessageBoxAnswer box(static_cast<QMessageBox::StandardButton>(answer));
    child<QAction>(*w, "Exit").trigger();
    QCOMPARE(box.seen.seen, asks);
    if (asks) {
        QCOMPARE(box.seen.title, QStringLiteral("Warning!!!"));
        QCOMPARE(box.seen.text, QStringLiteral("You haven't save your map or elevations. Are you sure?"));
        QCOMPARE(box.seen.icon, QMessageBox::Warning);
        QCOMPARE(box.seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.seen.default_button, QMessageBox::Yes);
    }
    // Windows that delete themselves on closing go only now, so the checks below see the final
    // state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ended.count(), ends ? 1 : 0);
    QCOMPARE(w->isVisible(), !ends);
    // When the program ends, the browser may be deleted or just hidden. When it goes on, the
    // browser must still exist and be visible.
    QCOMPARE(!browser.isNull() && browser->isVisible(), !ends);
    // Nothing is saved or undone either way.
    QCOMPARE(w->state().terrain.cell(5, 5).code, std::uint8_t{77});
    QCOMPARE(w->state().map_saved, map_saved);
    QCOMPARE(w->state().elevation_saved, elevation_saved);
}

// Closing by the title bar has to pass the same question as the Exit item, and an answer of No
// must cancel the close.
void TestMainWindow::close_box_asks_first()
{
    auto w = started_window();
    // The spy counts across both attempts, so the count of 1 at the end also shows that the
    // refused close sent nothing.
    QSignalSpy ended(w.get(), &MainWindow::ended);
    {
        MessageBoxAnswer box(QMessageBox::No);
        // As the window manager's close button does it.
        w->windowHandle()->close();
        QVERIFY(box.seen.seen);
        QCOMPARE(box.seen.title, QStringLiteral("Warning!!!"));
    }
    QVERIFY(w->isVisible());
    QCOMPARE(ended.count(), 0);
    {
        MessageBoxAnswer box(QMessageBox::Yes);
        w->windowHandle()->close();
        QVERIFY(box.seen.seen);
    }
    QVERIFY(!w->isVisible());
    QCOMPARE(ended.count(), 1);

    auto saved = started_window();
    saved->state().map_saved = 1;
    saved->state().elevation_saved = 1;
    QSignalSpy saved_ended(saved.get(), &MainWindow::ended);
    // If a question did come up here, No would keep the window open, so the visibility check would
    // fail as well.
    MessageBoxAnswer none(QMessageBox::No);
    saved->windowHandle()->close();
    QVERIFY(!none.seen.seen);
    QVERIFY(!saved->isVisible());
    QCOMPARE(saved_ended.count(), 1);
}

// Ending the main window must take its editor, browser and dialog along, or an open window could
// keep the program running.
void TestMainWindow::close_ends_every_window()
{
    auto w = started_window();
    child<QAction>(*w, "newmap").trigger();
    // This opens two windows, because loading the editor also shows the element zoom. That is why
    // browser below is not null.
    child<QAction>(*w, "mapzoom").trigger();
    child<QAction>(*w, "open").trigger();
    QPointer<ZoomEditor> editor = w->zoom_editor();
    QPointer<ElementZoom> browser = w->element_zoom();
    QPointer<FileDialog> dialog = w->file_dialog(FileDialogKind::OpenMap);
    QVERIFY(editor && browser && dialog);
    // "New map" leaves both flags at 0. They are set here so that Exit goes through without a
    // question.
    w->state().map_saved = 1;
    w->state().elevation_saved = 1;
    child<QAction>(*w, "Exit").trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w->isVisible());
    QVERIFY(editor.isNull() || !editor->isVisible());
    QVERIFY(browser.isNull() || !browser->isVisible());
    QVERIFY(dialog.isNull() || !dialog->isVisible());
}

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
