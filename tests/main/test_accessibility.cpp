// What a screen reader and the keyboard find in the program's windows: every control called by
// its caption, the palette walked with the arrow keys and chosen from with Space and Enter, and
// the progress bar's value.

#include "tests/support/Windows.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgressBar.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

QAccessibleInterface* accessible(QWidget& widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
    if (found == nullptr)
        qFatal("%s has no accessible interface", qPrintable(widget.objectName()));
    return found;
}

QString name_of(QWidget& widget)
{
#ifdef Q_OS_UNIX
    // Qt's combo box tells its current item as its name here, and its caption as the name it was
    // given, which is what this reads.
    if (qobject_cast<QComboBox*>(&widget) != nullptr)
        return widget.accessibleName();
#endif
    return accessible(widget)->text(QAccessible::Name);
}

// The controls a user works with, as a screen reader walks them: not the labels and frames, and
// not the parts that Qt's own controls are built of (a list's scroll bars, a tool bar's button for
// the tools it has no room for).
QList<QWidget*> controls_of(QWidget& window)
{
    QList<QWidget*> found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->window() != &window)
            continue;
        const auto qt_own = [](const QWidget* part) {
            return part != nullptr && part->objectName().startsWith(QLatin1String("qt_"));
        };
        if (qt_own(w) || qt_own(w->parentWidget()))
            continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                             || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w)
                             || qobject_cast<QComboBox*>(w) || qobject_cast<PictureBox*>(w)
                             || qobject_cast<ProgressBar*>(w);
        if (control)
            found.append(w);
    }
    return found;
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        window_ = started_window_in(dir_.path());
        child<QAction>(*window_, "newmap").trigger();
    }
    void cleanup() { window_.reset(); }

    void every_control_is_called_by_its_caption_data();
    void every_control_is_called_by_its_caption();
    void palette_is_walked_from_the_keyboard();
    void progress_bar_reports_its_value();
    void progress_bar_tells_each_change_that_shows();

private:
    // The window of that name, opened from its menu item.
    QWidget& window(const QString& name)
    {
        const std::pair<const char*, const char*> items[] = {
            {"Form2", "mapzoom"},   {"Form4", "elzoom"},    {"dialog", "open"},     {"Dialog1", "Save_m"},
            {"Dialog2", "open_el"}, {"Dialog3", "save_el"}, {"MapView", "mapview"},
        };
        if (name == QLatin1String("Form1"))
            return *window_;
        for (const auto& [window_name, item] : items)
            if (name == QLatin1String(window_name))
                child<QAction>(*window_, item).trigger();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return *top;
        qFatal("no window %s", qPrintable(name));
    }

    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;
};

void TestAccessibility::every_control_is_called_by_its_caption_data()
{
    QTest::addColumn<QString>("window");
    // Control and the name it is called by, as its caption (or the caption beside it) reads.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Form1") << "Form1" << QStringList{"EID",          "Element's ID", "xm1",
                                                     "X from",       "xm2",          "X to",
                                                     "ym1",          "Y from",       "ym2",
                                                     "Y to",         "wys",          "Element's height <0 to 255>",
                                                     "VScroll1",     "X from",       "VScroll4",
                                                     "Y to",         "HScroll1",     "Element's height <0 to 255>",
                                                     "Option1",      "N (default)",  "applyhill",
                                                     "Apply height", "Picture1_0",   "Element 1",
                                                     "Picture1_67",  "Element 68",   "Picture2",
                                                     "Working area", "ProgressBar1", "Progress bar"};
    QTest::newRow("Form2") << "Form2" << QStringList{"HScroll2",   "X coordinates",
                                                     "VScroll1",   "Y coordinates",
                                                     "EID",        "Element's ID",
                                                     "VScroll2",   "Element's ID",
                                                     "xm1",        "X",
                                                     "ym1",        "Y",
                                                     "wys",        "Element's height <0 to 255>",
                                                     "Text1_0",    "X coordinate of column 1",
                                                     "Text1_9",    "Y coordinate of row 5",
                                                     "Picture1_7", "Tile in column 3, row 2",
                                                     "app",        "Apply element"};
    QTest::newRow("Form4") << "Form4" << QStringList{"Image1", "Element picture", "VScroll1",  "Element ID",
                                                     "EID",    "Element ID",      "Option1_3", "W"};
    QTest::newRow("dialog") << "dialog" << QStringList{"Text1",   "File name", "File1",  "Files",    "Dir1",
                                                       "Folders", "Drive1",    "Drives", "OKButton", "OK"};
    QTest::newRow("Dialog1") << "Dialog1" << QStringList{"Text1", "Input map file name", "CancelButton", "Cancel"};
    QTest::newRow("Dialog2") << "Dialog2" << QStringList{"Text1", "Input elevation file name"};
    QTest::newRow("Dialog3") << "Dialog3" << QStringList{"Text2", "Input elevation file name"};
    QTest::newRow("MapView") << "MapView"
                             << QStringList{"mapCanvas",    "Map",          "goTo",         "Go to",      "elementBox",
                                            "Element",      "directionBox", "Direction",    "heightBox",  "Height",
                                            "brushSize",    "Brush size",   "paletteBox_9", "Element 10", "heightBytes",
                                            "Height bytes", "heightStep",   "Step"};
}

// Each control named in the table is called so, and every control of the window has a name that
// no other control of its kind there has.
void TestAccessibility::every_control_is_called_by_its_caption()
{
    QFETCH(QString, window);
    QFETCH(QStringList, names);
    QWidget& shown = this->window(window);
    for (qsizetype i = 0; i + 1 < names.size(); i += 2)
        QCOMPARE(name_of(child<QWidget>(shown, qPrintable(names[i]))), names[i + 1]);

    QSet<QString> seen;
    const QList<QWidget*> controls = controls_of(shown);
    QVERIFY(controls.size() >= names.size() / 2);
    for (QWidget* control : controls) {
        const QString name = name_of(*control);
        QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
        const QString kind = QString::number(accessible(*control)->role()) + QLatin1Char(' ') + name;
        QVERIFY2(!seen.contains(kind), qPrintable(QStringLiteral("%1: %2").arg(control->objectName(), name)));
        seen.insert(kind);
    }
}

// Tab reaches the palette on one box; the arrows walk the boxes as they stand (the middle row runs
// right to left), Space and Enter choose as a click does, and Tab comes back to the box walked to.
void TestAccessibility::palette_is_walked_from_the_keyboard()
{
    MainWindow& w = *window_;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child<QWidget>(w, "clear").setFocus(Qt::OtherFocusReason);
    const auto focused
        = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k)); };
    int tabs = 0;
    while (!focused().startsWith(QLatin1String("Picture1_")) && tabs < 100) {
        key(Qt::Key_Tab);
        ++tabs;
    }
    QCOMPARE(focused(), QStringLiteral("Picture1_0"));

    const std::pair<int, const char*> walk[] = {
        {Qt::Key_Right, "Picture1_1"}, {Qt::Key_Left, "Picture1_0"},  {Qt::Key_Left, "Picture1_0"},
        {Qt::Key_Up, "Picture1_0"},    {Qt::Key_Down, "Picture1_45"}, {Qt::Key_Right, "Picture1_44"},
        {Qt::Key_Down, "Picture1_47"}, {Qt::Key_Down, "Picture1_47"}, {Qt::Key_Up, "Picture1_44"},
        {Qt::Key_Up, "Picture1_1"},
    };
    for (const auto& [k, expected] : walk) {
        key(k);
        QCOMPARE(focused(), QString::fromLatin1(expected));
    }
    // Box 1 is element 2; box 9 is marked "x" and chooses element 39.
    auto& eid = child<QLineEdit>(w, "EID");
    key(Qt::Key_Space);
    QCOMPARE(eid.text(), QStringLiteral("2"));
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Right);
    QCOMPARE(focused(), QStringLiteral("Picture1_9"));
    key(Qt::Key_Return);
    QCOMPARE(eid.text(), QStringLiteral("39"));
    key(Qt::Key_Down);
    key(Qt::Key_Enter);
    QCOMPARE(focused(), QStringLiteral("Picture1_36"));
    QCOMPARE(eid.text(), QStringLiteral("37"));

    // Away with Tab and back with Shift+Tab: the palette's stop is the box walked to.
    key(Qt::Key_Tab);
    QVERIFY(!focused().startsWith(QLatin1String("Picture1_")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("Picture1_36"));

    // A screen reader's press is a click too.
    QAccessibleInterface* box = accessible(child<QWidget>(w, "Picture1_46"));
    QCOMPARE(box->role(), QAccessible::Button);
    QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Chooses element 48"));
    box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(eid.text(), QStringLiteral("48"));
}

void TestAccessibility::progress_bar_reports_its_value()
{
    ProgressBar& bar = window_->progress_bar();
    QAccessibleInterface* read = accessible(bar);
    QCOMPARE(read->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = read->valueInterface();
    QVERIFY(value != nullptr);
    // New map has run: 204,800 of 205,000.
    QCOMPARE(value->currentValue().toDouble(), 204800.0);
    QCOMPARE(value->maximumValue().toDouble(), 205000.0);
    QCOMPARE(value->minimumValue().toDouble(), 1.0);
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("99%"));

    bar.set_maximum(101.0f);
    bar.set_value(51.0f);
    QCOMPARE(value->currentValue().toDouble(), 51.0);
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("50%"));
}

// A change that shows is told to the screen reader, once the bar is drawn anew.
void TestAccessibility::progress_bar_tells_each_change_that_shows()
{
    ProgressBar& bar = window_->progress_bar();
    bar.set_maximum(101.0f);
    bar.set_value(51.0f);
    QCoreApplication::processEvents();
    QAccessible::setActive(true);
    if (!QAccessible::isActive())
        QSKIP("no accessibility bridge can run on this platform, so no notice of a change is sent");
    static QList<double> told;
    told.clear();
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::ValueChanged)
            told.append(static_cast<QAccessibleValueChangeEvent*>(event)->value().toDouble());
    });
    bar.set_value(91.0f);
    QCoreApplication::processEvents();
    QAccessible::installUpdateHandler(before);
    QCOMPARE(told, QList<double>{91.0});
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
