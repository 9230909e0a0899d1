// Every one-line caption of a label, option or button fits the box the window layout gives it,
// and every number of the palette's number rows fits the column of its box, in the font this
// system resolves for the controls (the Windows bitmap faces are missing here).

#include "tests/support/ProgressRecorder.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/widgets/NumberRowLabel.h"
#include "ui/zoom/ElementZoom.h"
#include "ui/zoom/ZoomEditor.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <map>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Captions that are not checked, and why.
const std::map<QString, const char*> kNotChecked{
    {QStringLiteral("Label5"), "laid out below and right of the client area, seen only in a larger window"},
    {QStringLiteral("pathlabel"),
     "shows the current folder, not a caption: on two lines, a longer path loses its start"},
};

// Picks the top-level window a row measures; `Dialog` also needs a FileDialogKind to say which
// file dialog.
enum class Window { Form1, Form2, Form4, Dialog };

// The room a control leaves for its one line of text.
QSize text_room(QWidget& control)
{
    // A label loses its frame through contentsRect and then its margin on both sides: contents of
    // 100 x 20 with a margin of 2 leave 96 x 16 for the text.
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        const QRect inside = label->contentsRect();
        return inside.size() - QSize(2 * label->margin(), 2 * label->margin());
    }
    QStyle* style = control.style();
    // A radio button draws its indicator beside the caption, so the indicator and the gap after it
    // come off the width; the height stays whole.
    if (auto* option = qobject_cast<QRadioButton*>(&control)) {
        const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option)
                              + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
        return {option->width() - indicator, option->height()};
    }
    // What remains is taken to be a push button. Another kind of button needs a branch of its own
    // above, since this cast would give null for it.
    auto* button = qobject_cast<QPushButton*>(&control);
    QStyleOptionButton look;
    look.initFrom(button);
    // initFrom copies only what every widget has, such as rectangle, font and state, so the
    // caption is set by hand before the style is asked for the contents area.
    look.text = button->text();
    return style->subElementRect(QStyle::SE_PushButtonContents, &look, button).size();
}

// A number row draws each number centred in its own room, its box's column: each number must
// fit its room and the label, and keep clear of its neighbours. Returns the numbers that do not.
QStringList numbers_cut(const NumberRowLabel& row)
{
    const QFontMetrics metrics = row.fontMetrics();
    // Same inner area as in text_room, but kept as a rectangle, because the numbers are compared
    // by position as well as size.
    const QRect label = row.contentsRect().adjusted(row.margin(), row.margin(), -row.margin(), -row.margin());
    QStringList cut;
    QRect previous;
    for (int i = 0; i < row.count(); ++i) {
        const QString text = row.number(i).text;
        const QRect room = row.number_rect(i);
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        // Repeats the row's drawing on paper: a number 12 wide in a room 20 wide starting at 40
        // covers 44..55. One wider than its room sticks out on both sides.
        const QRect drawn = QStyle::alignedRect(row.layoutDirection(), Qt::AlignHCenter | Qt::AlignTop, size, room);
        const auto where = [&] {
            return QStringLiteral("%1 \"%2\" over box %3: %4 x %5 at %6..%7")
                .arg(row.objectName(), text)
                .arg(row.number(i).box)
                .arg(size.width())
                .arg(size.height())
                .arg(drawn.left())
                .arg(drawn.right());
        };
        // A number too large for its room is reported for that alone, without the label check. The
        // neighbour check below is separate, so one number can appear twice in the list.
        if (size.width() > room.width() || size.height() > room.height())
            cut << where() + QStringLiteral(" in %1 x %2").arg(room.width()).arg(room.height());
        else if (!label.contains(drawn))
            cut << where() + QStringLiteral(", out of the label's %1..%2").arg(label.left()).arg(label.right());
        // right() is the last pixel covered, so after a number ending at 55 the next may start at
        // 56 but not at 55. This relies on the row giving its numbers from left to right.
        if (i > 0 && drawn.left() <= previous.right())
            cut << where()
                       + QStringLiteral(", over its neighbour at %1..%2").arg(previous.left()).arg(previous.right());
        previous = drawn;
    }
    return cut;
}

}  // namespace

// QTest data columns carry their values as QVariant, so both enums are declared as meta types, at
// global scope and ahead of their first use in a column.
Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(quarnel::FileDialogKind)

class TestCaptionsFit : public QObject {
    Q_OBJECT
private slots:
    void captions_fit_their_boxes_data();
    void captions_fit_their_boxes();
    void named_faces_are_what_qt_picks_from_their_stand_ins_data();
    void named_faces_are_what_qt_picks_from_their_stand_ins();
};

void TestCaptionsFit::captions_fit_their_boxes_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<FileDialogKind>("kind");
    // The form rows never read their kind; OpenMap only fills the column there.
    QTest::newRow("Form1") << Window::Form1 << FileDialogKind::OpenMap;
    QTest::newRow("Form2") << Window::Form2 << FileDialogKind::OpenMap;
    QTest::newRow("Form4") << Window::Form4 << FileDialogKind::OpenMap;
    QTest::newRow("dialog") << Window::Dialog << FileDialogKind::OpenMap;
    QTest::newRow("Dialog1") << Window::Dialog << FileDialogKind::SaveMap;
    QTest::newRow("Dialog2") << Window::Dialog << FileDialogKind::OpenElevation;
    QTest::newRow("Dialog3") << Window::Dialog << FileDialogKind::SaveElevation;
}

// Opens the window of the row from a fresh main window, then walks its child widgets and compares
// each caption, measured in the control's own font, with the room text_room or numbers_cut allows.
// Misfits are gathered and reported together, so one run shows them all.
void TestCaptionsFit::captions_fit_their_boxes()
{
    QFETCH(Window, window);
    QFETCH(FileDialogKind, kind);
    auto w = started_window();
    QWidget* top = w.get();
    switch (window) {
    case Window::Form1:
        break;
    case Window::Form2:
        w->new_map();
        w->open_zoom_editor();
        top = w->zoom_editor();
        break;
    case Window::Form4:
        w->show_element_zoom();
        top = w->element_zoom();
        break;
    case Window::Dialog:
        w->show_file_dialog(kind);
        top = w->file_dialog(kind);
        break;
    }
    QVERIFY(top != nullptr);
    // Measuring waits until the window is on screen, when its controls have been polished by the
    // style and have their final fonts and sizes.
    QVERIFY(QTest::qWaitForWindowExposed(top));

    QStringList checked;
    QStringList clipped;
    for (QWidget* control : top->findChildren<QWidget*>()) {
        // The other windows are children of the main window too.
        if (control->window() != top)
            continue;
        QString text;
        // Number rows are taken out before the plain label branch, because their numbers have a
        // room each and cannot be measured as one caption.
        if (auto* row = qobject_cast<NumberRowLabel*>(control)) {
            checked << row->objectName();
            clipped << numbers_cut(*row);
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A wrapped label may be wider than its box as a single line and still fit, so the
            // one-line measure does not apply.
            if (label->wordWrap()) {
                qInfo("not checked: %s, word-wrapped over several lines", qPrintable(label->objectName()));
                continue;
            }
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        // The skip comes before the name joins `checked`, so that list holds only controls that
        // were really measured.
        if (const auto skip = kNotChecked.find(control->objectName()); skip != kNotChecked.end()) {
            qInfo("not checked: %s, %s", qPrintable(skip->first), skip->second);
            continue;
        }
        const QFontMetrics metrics = control->fontMetrics();
        const QSize room = text_room(*control);
        const int width = metrics.horizontalAdvance(text);
        checked << control->objectName();
        // An exact fit passes: a caption 80 wide fits a room of 80, and one of 81 is reported. The
        // height compared is the font's full line height, whatever letters the caption has.
        if (width > room.width() || metrics.height() > room.height())
            clipped << QStringLiteral("%1 \"%2\": %3 x %4 in %5 x %6 (%7 %8 pt)")
                           .arg(control->objectName(), text)
                           .arg(width)
                           .arg(metrics.height())
                           .arg(room.width())
                           .arg(room.height())
                           .arg(QFontInfo(control->font()).family())
                           .arg(control->font().pointSizeF());
    }
    if (!clipped.isEmpty())
        QFAIL(qPrintable(QStringLiteral("captions cut:\n  ") + clipped.join(QStringLiteral("\n  "))));

    // The walk reached the captions, the palette's number rows among them.
    QVERIFY(!checked.isEmpty());
    // An empty `clipped` also results when the walk misses a control, so a few known names must be
    // among those measured.
    if (window == Window::Form1) {
        QVERIFY(checked.contains(QStringLiteral("Label7")));
        QVERIFY(checked.contains(QStringLiteral("Label4")));
        QVERIFY(checked.contains(QStringLiteral("Label21")));
        QVERIFY(checked.contains(QStringLiteral("Option1")));
        QVERIFY(checked.contains(QStringLiteral("apply")));
    }
    if (window == Window::Dialog)
        QVERIFY(checked.contains(QStringLiteral("OKButton")));

    w->state().map_saved = 1;
    w->state().elevation_saved = 1;
}

void TestCaptionsFit::named_faces_are_what_qt_picks_from_their_stand_ins_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("faces");
    // The order matters: Qt takes the first family it can find, and the test below reads the style
    // hint from the first name.
    const QStringList sans{"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"};
    const QStringList serif{"MS Serif", "Times New Roman", "Liberation Serif", "Nimbus Roman"};
    QTest::newRow("window font") << "Label28" << sans;
    QTest::newRow("heading") << "Label1" << sans;
    QTest::newRow("credit line") << "Label24" << serif;
    // This label is left out of the caption check, but its font is still compared here.
    QTest::newRow("small credit line") << "Label5" << serif;
}

// A named face is looked up once for the whole run; the face a control gets is still the one Qt
// picks when it is handed the name and its stand-ins, Windows face first, at the same size.
void TestCaptionsFit::named_faces_are_what_qt_picks_from_their_stand_ins()
{
    QFETCH(QString, control);
    QFETCH(QStringList, faces);
    auto w = started_window();
    const QFont font = child<QWidget>(*w, qPrintable(control)).font();
    // Starting from a copy keeps the size, weight and slant the control asked for, so only the
    // family list and the style hint differ between the two fonts.
    QFont listed = font;
    listed.setFamilies(faces);
    // "MS Sans Serif" contains "Sans" and gives SansSerif; "MS Serif" does not and gives Serif.
    // The hint guides Qt when none of the listed faces is installed.
    listed.setStyleHint(faces.first().contains(u"Sans") ? QFont::SansSerif : QFont::Serif);
    // A QFont holds only what was requested; QFontInfo gives the face really chosen on this
    // system, which is what has to agree.
    const QFontInfo got(font);
    const QFontInfo expected(listed);
    QCOMPARE(got.family(), expected.family());
    QCOMPARE(got.pointSizeF(), expected.pointSizeF());
    QCOMPARE(got.bold(), expected.bold());
    QCOMPARE(got.italic(), expected.italic());
    w->state().map_saved = 1;
    w->state().elevation_saved = 1;
}

// Widgets and font lookup need a running application object, which this macro creates before the
// tests.
QTEST_MAIN(TestCaptionsFit)
#include "test_captions_fit.moc"
