// The zoom windows with the real main window: opening and closing them from the Zoom menu, the
// overview painted by the zoomed editor, the element zoom writing into both editors, and its
// picture's tooltip beside the palette's.

#include "tests/support/OverviewRule.h"
#include "tests/support/Tooltips.h"
#include "tests/support/ZoomWindows.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/RectanglePanel.h"
#include "ui/main/TilePalette.h"
#include "ui/widgets/WindowPlacement.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Lets the windows that closed delete themselves.
void let_closed_windows_go() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class ZoomWithMainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> main_;

    MainWindow& main() { return *main_; }
    void menu(const char* name) { child<QAction>(main(), name).trigger(); }
    QWidget& panel() { return main().panel(); }
    QRgb overview_at(int x, int y)
    {
        return main().overview().image().pixel(box_pixels(x, y, x, y).topLeft()) | 0xFF000000u;
    }

private slots:
    void init()
    {
        main_ = std::make_unique<MainWindow>(bundled_tiles());
        main_->start();
        menu("newmap");
        QVERIFY(main_->state().map_is_filled());
    }
    void cleanup() { main_.reset(); }

    void elementZoomPictureTellsWhatThePaletteBoxTells()
    {
        menu("elzoom");
        ElementZoom& zoom = *main().element_zoom();
        for (int element : {10, 39, 47}) {
            child<QScrollBar>(zoom, "VScroll1").setValue(element);
            const SeenTooltip from_zoom = tooltip_of(child<QWidget>(zoom, "Image1"));
            const SeenTooltip from_palette = tooltip_of(main().palette().box(element - 1));
            QVERIFY(from_zoom.seen);
            QVERIFY(from_zoom.text.startsWith(QStringLiteral("Element %1\n").arg(element)));
            QCOMPARE(from_zoom.html, from_palette.html);
            QCOMPARE(from_zoom.drawn, from_palette.drawn);
        }
    }

    void zoomMenuOpensEachWindowOnceAndAfreshAfterClosing()
    {
        menu("mapzoom");
        QPointer<ZoomEditor> editor = main().zoom_editor();
        QPointer<ElementZoom> zoom = main().element_zoom();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(zoom && zoom->isVisible());
        child<QScrollBar>(*editor, "HScroll2").setValue(50);
        child<QScrollBar>(*zoom, "VScroll1").setValue(30);

        // Opening again brings up the same windows unchanged.
        menu("mapzoom");
        menu("elzoom");
        QCOMPARE(main().zoom_editor(), editor.data());
        QCOMPARE(main().element_zoom(), zoom.data());
        QCOMPARE(text_of(*editor, "Text1_2"), QStringLiteral("50"));
        QCOMPARE(text_of(*zoom, "EID"), QStringLiteral("30"));

        // Closing discards; the next opening starts afresh.
        QVERIFY(editor->close());
        QVERIFY(zoom->close());
        let_closed_windows_go();
        QVERIFY(!editor && !zoom);
        menu("mapzoom");
        QVERIFY(main().zoom_editor() && main().zoom_editor()->isVisible());
        QCOMPARE(child<QScrollBar>(*main().zoom_editor(), "HScroll2").value(), 3);
        QCOMPARE(text_of(*main().zoom_editor(), "Text1_2"), QStringLiteral("3"));
        QCOMPARE(main().zoom_editor()->tile_box(12).picture_file(), tile_file(main().pictures(), "681.gif"));
        // Its load step opened the element zoom again, in its first state.
        QVERIFY(main().element_zoom() && main().element_zoom()->isVisible());
        QCOMPARE(text_of(*main().element_zoom(), "EID"), QStringLiteral("1"));
        QCOMPARE(main().element_zoom()->image().picture_file(), tile_file(main().pictures(), "11.gif"));
    }

    void applyElementPaintsTheCellOnTheOverview()
    {
        menu("mapzoom");
        ZoomEditor& editor = *main().zoom_editor();
        child<QScrollBar>(editor, "HScroll2").setValue(100);
        child<QScrollBar>(editor, "VScroll1").setValue(50);
        click(child<PictureBox>(editor, "Picture1_12"));
        child<QScrollBar>(editor, "VScroll2").setValue(39);
        click(child<QRadioButton>(editor, "Option2"));
        const QRgb green = overview_rgb(main().state().catalogue.entry(2, 39).colour);
        QVERIFY(overview_at(100, 50) != green);
        const QRgb beside = overview_at(106, 50);

        click(child<QPushButton>(editor, "app"));
        QCOMPARE(overview_at(100, 50), green);
        QCOMPARE(overview_at(106, 50), beside);
        QCOMPARE(main().state().terrain.cell(100, 50).colour(), main().state().catalogue.entry(2, 39).colour);
        QCOMPARE(editor.tile_box(12).picture_file(), tile_file(main().pictures(), "392.gif"));
    }

    // The main window's one cache serves both zoom windows: the sea of a new map is decoded once
    // for the 25 boxes of the zoomed editor, the element zoom's first picture (element 1 facing
    // N) once, and the element zoom showing the sea reads nothing.
    void oneCacheServesEveryWindow()
    {
        TileFolderCopy copy;
        copy.age_all();
        main_ = std::make_unique<MainWindow>(copy.pictures());
        main_->start();
        menu("newmap");
        QCOMPARE(main().picture_cache().decodes(), 0);  // the copy has no thumbnails
        menu("mapzoom");
        ZoomEditor& editor = *main().zoom_editor();
        child<QScrollBar>(editor, "HScroll2").triggerAction(QAbstractSlider::SliderSingleStepAdd);
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            QCOMPARE(editor.tile_box(k).picture_file(), tile_file(main().pictures(), "681.gif"));
        QCOMPARE(main().element_zoom()->image().picture_file(), tile_file(main().pictures(), "11.gif"));
        QCOMPARE(main().picture_cache().decodes(), 2);

        ElementZoom& zoom = *main().element_zoom();
        child<QScrollBar>(zoom, "VScroll1").setValue(68);
        QCOMPARE(zoom.image().picture_file(), tile_file(main().pictures(), "681.gif"));
        QVERIFY(!zoom.image().shows_placeholder());
        QCOMPARE(main().picture_cache().decodes(), 2);
    }

    // The view shows the map as it now is whenever the map changes under it: a rectangle laid on
    // the main window's panel, a map read by "Open map" (its name typed as a full path), a new map.
    void viewFollowsTheMapChangingUnderIt()
    {
        menu("mapzoom");
        ZoomEditor& editor = *main().zoom_editor();
        const auto view_shows = [&](const char* name) {
            for (int k = 0; k < ZoomEditor::box_count; ++k)
                if (editor.tile_box(k).picture_file() != tile_file(main().pictures(), name))
                    return false;
            return true;
        };
        QVERIFY(view_shows("681.gif"));

        // Element 39 facing E over columns 1 to 4 of rows 1 to 5: a part of the view.
        main().panel().set_element(39);
        main().panel().select_direction(2);
        child<QScrollBar>(panel(), "VScroll1").setValue(1);
        child<QScrollBar>(panel(), "VScroll2").setValue(4);
        child<QScrollBar>(panel(), "VScroll3").setValue(1);
        child<QScrollBar>(panel(), "VScroll4").setValue(5);
        click(child<QPushButton>(panel(), "apply"));
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            QCOMPARE(editor.tile_box(k).picture_file(),
                     tile_file(main().pictures(), k % 5 < 4 ? "392.gif" : "681.gif"));
        // The coordinate boxes keep what they hold.
        QCOMPARE(text_of(editor, "Text1_0"), QStringLiteral("1"));

        // A map file of element 30 facing S (code 128) everywhere, read through "Open map".
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("s.tm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(204800, char(128))), 204800);
        file.close();
        menu("open");
        QPointer<FileDialog> dialog = main().file_dialog(FileDialogKind::OpenMap);
        QVERIFY(dialog);
        child<QLineEdit>(*dialog, "Text1").setText(file.fileName());
        click(child<QPushButton>(*dialog, "OKButton"));
        QVERIFY(dialog.isNull() || !dialog->isVisible());
        QVERIFY(view_shows("303.gif"));

        menu("newmap");
        QVERIFY(view_shows("681.gif"));
    }

    // The element zoom opens beside the zoomed editor, right of it, both inside the screen.
    void elementZoomOpensBesideTheZoomedEditor()
    {
        // Run by the test suite on a screen wide enough for both (wide_screen.json); on a
        // narrower one the element zoom keeps inside the screen, against its right edge.
        menu("mapzoom");
        const QRect editor = main().zoom_editor()->frameGeometry();
        const QRect zoom = main().element_zoom()->frameGeometry();
        const QRect screen = main().screen()->availableGeometry();
        QVERIFY(screen.contains(editor));
        QVERIFY(screen.contains(zoom));
        QCOMPARE(zoom.top(), editor.top());
        if (screen.width() < editor.width() + zoom.width()) {
            QCOMPARE(zoom.right(), screen.right());
            return;
        }
        QVERIFY(!editor.intersects(zoom));
        QVERIFY(zoom.left() > editor.right());
    }

    // Where one window goes beside another: the side asked for, the other when that has no room,
    // and always inside the screen.
    void placeBeside_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("first");  // Side
        QTest::addColumn<QRect>("placed");
        const QSize size(300, 200);
        QTest::newRow("room on the right")
            << QRect(100, 50, 700, 400) << int(Side::Right) << QRect(QPoint(808, 50), size);
        QTest::newRow("no room on the right")
            << QRect(700, 50, 700, 400) << int(Side::Right) << QRect(QPoint(392, 50), size);
        QTest::newRow("room on the left")
            << QRect(700, 50, 700, 400) << int(Side::Left) << QRect(QPoint(392, 50), size);
        QTest::newRow("no room on the left")
            << QRect(100, 50, 700, 400) << int(Side::Left) << QRect(QPoint(808, 50), size);
        // Neither side: against the screen's edge on the side with more room, inside the screen.
        QTest::newRow("no room either side")
            << QRect(100, 50, 1300, 400) << int(Side::Right) << QRect(QPoint(1300, 50), size);
        QTest::newRow("low on the screen")
            << QRect(100, 800, 700, 300) << int(Side::Right) << QRect(QPoint(808, 700), size);
    }
    void placeBeside()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, first);
        QFETCH(QRect, placed);
        const QRect screen(0, 0, 1600, 900);
        QCOMPARE(place_beside(anchor, QSize(300, 200), screen, static_cast<Side>(first), 8), placed);
    }

    void pictureClickWritesDirectionAndElementIntoBothEditors()
    {
        menu("mapzoom");
        ZoomEditor& editor = *main().zoom_editor();
        ElementZoom& zoom = *main().element_zoom();
        child<QScrollBar>(zoom, "VScroll1").setValue(10);
        click(child<QRadioButton>(zoom, "Option1_3"));
        const QString browsed = zoom.image().picture_file();
        QCOMPARE(browsed, tile_file(main().pictures(), "394.gif"));

        click(child<PictureBox>(zoom, "Image1"));
        QCOMPARE(text_of(zoom, "EID"), QStringLiteral("39"));
        QCOMPARE(text_of(panel(), "EID"), QStringLiteral("39"));
        QCOMPARE(text_of(editor, "EID"), QStringLiteral("39"));
        QVERIFY(child<QRadioButton>(panel(), "Option4").isChecked());
        QVERIFY(!child<QRadioButton>(panel(), "Option1").isChecked());
        QVERIFY(child<QRadioButton>(editor, "Option4").isChecked());
        QVERIFY(!child<QRadioButton>(editor, "Option1").isChecked());
        QCOMPARE(main().panel().selected_direction(), 4);
        // The browser stays at element 10, the editor's element scroll bar stays put.
        QCOMPARE(zoom.image().picture_file(), browsed);
        QCOMPARE(child<QScrollBar>(zoom, "VScroll1").value(), 10);
        QCOMPARE(child<QScrollBar>(editor, "VScroll2").value(), 1);

        // What the editor received is what it applies.
        click(child<QPushButton>(editor, "app"));
        QCOMPARE(main().state().terrain.cell(320, 160).colour(), main().state().catalogue.entry(4, 39).colour);
    }

    void pictureClickReachesTheWindowsInOrder()
    {
        menu("mapzoom");
        ZoomEditor& editor = *main().zoom_editor();
        ElementZoom& zoom = *main().element_zoom();
        child<QScrollBar>(zoom, "VScroll1").setValue(10);
        click(child<QRadioButton>(zoom, "Option1_3"));

        // Each control records when it changes; the guard ends the records with this test.
        QStringList log;
        QObject guard;
        const auto on_selected = [&](QWidget& window, const char* option, const QString& who) {
            connect(&child<QRadioButton>(window, option), &QRadioButton::toggled, &guard, [&log, who](bool on) {
                if (on)
                    log << who + QStringLiteral(" direction");
            });
        };
        const auto on_text = [&](QWidget& window, const QString& who) {
            connect(&child<QLineEdit>(window, "EID"), &QLineEdit::textChanged, &guard,
                    [&log, who](const QString& text) { log << who + QStringLiteral(" EID ") + text; });
        };
        on_selected(panel(), "Option4", QStringLiteral("panel"));
        on_selected(editor, "Option4", QStringLiteral("form2"));
        on_text(zoom, QStringLiteral("zoom"));
        on_text(panel(), QStringLiteral("panel"));
        on_text(editor, QStringLiteral("form2"));

        click(child<PictureBox>(zoom, "Image1"));
        QCOMPARE(log,
                 (QStringList{"panel direction", "form2 direction", "zoom EID 39", "panel EID 39", "form2 EID 39"}));
    }

    void pictureClickBeforeTheZoomedEditorWasOpenedShowsLater()
    {
        menu("elzoom");
        ElementZoom& zoom = *main().element_zoom();
        QVERIFY(!main().zoom_editor());
        child<QScrollBar>(zoom, "VScroll1").setValue(10);
        click(child<QRadioButton>(zoom, "Option1_1"));
        click(child<PictureBox>(zoom, "Image1"));

        // The main window has the choice at once; the editor exists, hidden.
        QCOMPARE(text_of(panel(), "EID"), QStringLiteral("39"));
        QVERIFY(child<QRadioButton>(panel(), "Option2").isChecked());
        QPointer<ZoomEditor> editor = main().zoom_editor();
        QVERIFY(editor);
        QVERIFY(!editor->isVisible());
        QCOMPARE(main().element_zoom(), &zoom);

        menu("mapzoom");
        QCOMPARE(main().zoom_editor(), editor.data());
        QVERIFY(editor->isVisible());
        QCOMPARE(text_of(*editor, "EID"), QStringLiteral("39"));
        QVERIFY(child<QRadioButton>(*editor, "Option2").isChecked());
        // Otherwise its first state.
        QCOMPARE(child<QScrollBar>(*editor, "VScroll2").value(), 1);
        QCOMPARE(child<QScrollBar>(*editor, "HScroll2").value(), 3);
        QCOMPARE(text_of(*editor, "xm1"), QStringLiteral("320"));
        QCOMPARE(text_of(*editor, "ym1"), QStringLiteral("160"));
        QCOMPARE(text_of(*editor, "wys"), QStringLiteral("0"));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(text_of(*editor, qPrintable(QStringLiteral("Text1_%1").arg(i))), QString::number(i % 5 + 1));
        // The view at the start: the sea of the new map.
        for (int k = 0; k < ZoomEditor::box_count; ++k)
            QCOMPARE(editor->tile_box(k).picture_file(), tile_file(main().pictures(), "681.gif"));
        QCOMPARE(text_of(zoom, "EID"), QStringLiteral("39"));
    }

    void zoomedEditorClosedThenChosenAgainIsCreatedAfresh()
    {
        menu("mapzoom");
        QPointer<ZoomEditor> first = main().zoom_editor();
        child<QScrollBar>(*first, "HScroll1").setValue(80);
        QVERIFY(first->close());
        let_closed_windows_go();
        QVERIFY(!first);
        ElementZoom& zoom = *main().element_zoom();
        child<QScrollBar>(zoom, "VScroll1").setValue(25);
        click(child<PictureBox>(zoom, "Image1"));
        ZoomEditor* second = main().zoom_editor();
        QVERIFY(second && !second->isVisible());
        QCOMPARE(text_of(*second, "EID"), QStringLiteral("27"));
        QCOMPARE(text_of(*second, "wys"), QStringLiteral("0"));
    }
};

QTEST_MAIN(ZoomWithMainWindowTest)
#include "test_zoom_with_main_window.moc"
