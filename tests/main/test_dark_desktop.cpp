// The windows on a light desktop and on a dark one (Fusion with a dark palette): the editor's own
// windows keep their colours, black text on their grey in every state, while the map view and
// the picture dialogs follow the desktop; every label stands out from its background by 4.5:1 or
// more in both, as measured in the pictures the windows draw.

#include "tests/support/Contrast.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/ExportPictureDialog.h"
#include "ui/dialogs/TerrainFromPictureDialog.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// A setColor call without a group sets the role in all three colour groups, so the Disabled
// colours have to be set after it. Roles not named here keep what a default-constructed palette
// gives them.
QPalette dark_palette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // This comes after the calls above, which would otherwise overwrite it. By the WCAG formula
    // 0x80 on the 0x35 window is only about 3.1:1, so a disabled label drawn straight from this
    // palette falls short of 4.5:1.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// The colour of most pixels of what the widget draws.
QRgb drawn_colour(QWidget& widget) { return commonest_colour(colour_counts(widget.grab().toImage())); }

// The darkest pixel inside a box, where its text is.
int darkest_grey(QWidget& box)
{
    // Three pixels are cut from each side so that a dark frame line does not pass for text.
    const QImage drawn = box.grab(box.rect().adjusted(3, 3, -3, -3)).toImage().convertToFormat(QImage::Format_RGB32);
    // Starting from white means that a box with nothing drawn in it gives a high value and fails
    // the caller's check for dark text.
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
    return darkest;
}

}  // namespace

// QtTest calls init() and cleanup() around each data row, so both tests see freshly built windows
// under the palette of their row.
class TestDarkDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Read before init() puts in a dark palette: the light rows run with it and cleanup() goes
        // back to it.
        light_ = QApplication::palette();
    }
    // The palette is set before any window is made, so the windows are built as they would be on
    // that desktop.
    void init()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? dark_palette() : light_);
        QVERIFY(dir_.isValid());
        window_ = started_window_in(dir_.path());
        // The windows other than Form1 open with a map, so this comes before their menu items.
        child<QAction>(*window_, "newmap").trigger();
        // These seven windows stay open side by side; every_label_stands_out() expects their names
        // in its list.
        for (const char* item : {"mapzoom", "elzoom", "open", "Save_m", "open_el", "save_el", "mapview"})
            child<QAction>(*window_, item).trigger();
        export_dialog_ = std::make_unique<ExportPictureDialog>(ExportChoice{}, window_.get());
        export_dialog_->show();
        QImage cells(640, 320, QImage::Format_RGB32);
        cells.fill(qRgb(0, 0, 0xC0));
        terrain_dialog_ = std::make_unique<TerrainFromPictureDialog>(
            TerrainFromPictureDialog::Input{.cell_colours = cells,
                                            .picture_name = dir_.filePath(QStringLiteral("sea.png")),
                                            .legend = default_legend(window_->state().catalogue),
                                            .legend_name = {},
                                            .legend_folder = dir_.path(),
                                            .state = window_->document().state()},
            window_.get());
        terrain_dialog_->show();
        // Lets the shown windows be laid out and painted before a test grabs them.
        QCoreApplication::processEvents();
    }
    void cleanup()
    {
        // The dialogs are children of the main window, which deletes its children when it goes.
        // They have to be released first, or they would be deleted twice.
        terrain_dialog_.reset();
        export_dialog_.reset();
        window_.reset();
        QApplication::setPalette(light_);
    }

    void every_label_stands_out_data() { desktops(); }
    void every_label_stands_out();
    void the_editors_windows_keep_their_colours_data() { desktops(); }
    void the_editors_windows_keep_their_colours();

private:
    // The column name has to match the QFETCH in init(), which runs for every row; a new test here
    // therefore needs a data function calling this one.
    static void desktops()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }
    // Searches the visible top-level windows by object name. A missing window ends the program
    // through qFatal, so callers need not check the reference.
    QWidget& top(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return *w;
        qFatal("no window %s", name);
    }

    QTemporaryDir dir_;
    QPalette light_;
    // Declared before the dialogs, so that they are destroyed first if the test object goes while
    // all three exist.
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<ExportPictureDialog> export_dialog_;
    std::unique_ptr<TerrainFromPictureDialog> terrain_dialog_;
};

void TestDarkDesktop::every_label_stands_out()
{
    // Collects the windows that had at least one label measured; without it, a window that did not
    // open would pass unnoticed.
    QStringList measured;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // findChildren also reaches into the dialogs the main window owns. Their labels are
            // left to the turn of their own window, so each is reported under the right name.
            if (label->window() != window || !label->isVisibleTo(window) || label->text().trimmed().isEmpty())
                continue;
            const double contrast = text_contrast(*label, label->rect());
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 in %2: %3:1")
                                                     .arg(label->objectName(), window->objectName())
                                                     .arg(contrast, 0, 'f', 2)));
            if (!measured.contains(window->objectName()))
                measured.append(window->objectName());
        }
    }
    // topLevelWidgets() promises no order. The sort puts capitals before small letters, which is
    // why "dialog" comes last.
    measured.sort();
    QCOMPARE(measured, (QStringList{"Dialog1", "Dialog2", "Dialog3", "ExportPictureDialog", "Form1", "Form2", "Form4",
                                    "MapView", "TerrainFromPictureDialog", "dialog"}));
}

void TestDarkDesktop::the_editors_windows_keep_their_colours()
{
    QFETCH(bool, dark);
    // Form1's grey, and the others' as Qt's light palette has it, round a caption of each.
    QCOMPARE(drawn_colour(child<QWidget>(*window_, "Label3")), qRgb(0xC0, 0xC0, 0xC0));
    // A caption is mostly background, so its commonest colour is that of the window behind it.
    const std::pair<const char*, const char*> captions[]
        = {{"Form2", "paneltitle"}, {"Form4", "eidlabel"}, {"dialog", "pathlabel"},
           {"Dialog1", "Label1"},   {"Dialog2", "Label1"}, {"Dialog3", "pathlabel"}};
    for (const auto& [window, caption] : captions)
        QVERIFY2(drawn_colour(child<QWidget>(top(window), caption)) == qRgb(0xEF, 0xEF, 0xEF), window);
    // Their disabled boxes show their numbers in black on a light box, as the enabled ones do.
    for (QWidget* window : {static_cast<QWidget*>(window_.get()), &top("Form2"), &top("Form4")})
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (box->window() != window || !box->isVisibleTo(window) || box->text().isEmpty())
                continue;
            const QString where = box->objectName() + QStringLiteral(" in ") + window->objectName();
            // The dark palette's own disabled box would fail here: its text is grey 128, not below
            // 40, and its base is 42, not above 200.
            QVERIFY2(darkest_grey(*box) < 40, qPrintable(where));
            QVERIFY2(qGray(drawn_colour(*box)) > 200, qPrintable(where));
            QVERIFY2(text_contrast(*box, box->rect().adjusted(2, 2, -2, -2)) >= 4.5, qPrintable(where));
        }
    // The map view and the picture dialog take the desktop's.
    const QRgb desktop = QApplication::palette().color(QPalette::Window).rgb();
    QCOMPARE(drawn_colour(*top("MapView").findChild<QStatusBar*>()), desktop);
    QCOMPARE(drawn_colour(*export_dialog_), desktop);
    // Checks the premise of the row as well: the dark window grey is 53, and the light row fails
    // if the starting palette was itself dark.
    QCOMPARE(qGray(desktop) < 128, dark);
}

QTEST_MAIN(TestDarkDesktop)
#include "test_dark_desktop.moc"
