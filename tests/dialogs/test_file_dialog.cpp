// The four file dialogs on their own, on temporary folders: listing, navigation, OK and Cancel,
// the messages and which dialogs stay open after them, the layout and the keys.
#include "edit/MapDocument.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/FileDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

// The data tables carry the kind in a typed column, so the metatype system has to know the enum
// for addColumn and QFETCH. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(quarnel::FileDialogKind)

namespace {

// Labels, tooltips and messages are compared with paths in the platform's own separators, while
// the tests build theirs with forward slashes, so expected texts go through here first.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Creates the file or truncates an old one, and gives false when it can't be opened or the write
// comes up short. The QFile closes as the function returns, so the dialog under test finds the
// bytes in place.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened gives an empty array, the same as an empty file, so a comparison
// with expected contents also fails when the file is absent.
QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole terrain map as bytes (code, colour, picture of every cell), to see whether a read
// changed anything.
QByteArray map_snapshot(const EditorState& state)
{
    QByteArray out;
    // Seven bytes a cell allow for one of code, two of picture index and four of colour. It is a
    // size hint: append still grows the array if a cell needs more.
    out.reserve(TerrainMap::cell_count * 7);
    for (const TerrainCell& cell : state.terrain.cells()) {
        out.append(static_cast<char>(cell.code));
        // Colour and picture are put into named variables because append needs the address of
        // their bytes. Two snapshots are compared only within one run, so the byte order of the
        // machine doesn't matter.
        const Colour colour = cell.colour();
        out.append(reinterpret_cast<const char*>(&colour), sizeof colour);
        const std::uint16_t picture = cell.picture.index();
        out.append(reinterpret_cast<const char*>(&picture), sizeof picture);
    }
    return out;
}

// The QByteArray constructor copies the bytes, so the snapshot stays as it was when the dialog
// later changes the heights, and the two can be compared.
QByteArray elevation_snapshot(const EditorState& state)
{
    const auto bytes = state.elevation.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Splits the four kinds into map and elevation, whether opening or saving; the tests choose
// extension, file size and the state to look at by it.
bool is_map_kind(FileDialogKind kind) { return kind == FileDialogKind::OpenMap || kind == FileDialogKind::SaveMap; }

// Lets a dialog that closed itself finish deleting itself.
void settle()
{
    // Deferred deletes wait for control to return to an event loop, which a running test function
    // does not do, so processEvents alone could leave a closed dialog alive. They are sent by type
    // first, for all receivers, and the other pending events follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives the item texts in row order, so comparing the result with a list checks the sorting as
// well as the contents.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

}  // namespace

// Each slot is a test, run once per row of its _data function where it has one, between init() and
// cleanup(). Tests drive a real, shown dialog with mouse and key events, then look at the folder,
// the editor state and the recorded message boxes. A dialog deletes itself when it closes, so
// tests that expect or allow closing hold it in a QPointer and read null as closed. They use
// QTRY_VERIFY where it must close, and settle() where staying open is a possible outcome.
class FileDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared before files_, which is built on the document, so that when the test object is
    // destroyed files_ goes first.
    std::unique_ptr<MapDocument> document_;
    std::unique_ptr<FileCommands> files_;
    // Not owned: points at the state that document_ hands out, so it has to be taken again
    // whenever document_ is replaced, as start_up_state() does.
    EditorState* state_ = nullptr;
    NullProgressSink progress_;
    std::unique_ptr<QTemporaryDir> dir_;

    // Cleaned, so that it can be compared directly with the dialog's current_folder().
    QString folder() const { return QDir::cleanPath(dir_->path()); }
    // The name may hold a subpath: in_folder("sub/a.tm") gives the file a.tm in the folder sub of
    // the temporary folder.
    QString in_folder(const QString& name) const { return dir_->filePath(name); }

    // The dialog is not modal, so show() returns at once and the test goes on to drive it. The
    // caller need not delete it: closing does that, and cleanup() deletes the ones still open when
    // the test ends.
    FileDialog* open(FileDialogKind kind)
    {
        auto* dialog = new FileDialog(kind, *files_, progress_);
        dialog->show();
        return dialog;
    }

    // "Save elevations" names its edit box Text2, the other three Text1. Tests that run over
    // several kinds go through here instead of looking up the name themselves.
    static QLineEdit* name_box(FileDialog* dialog)
    {
        return dialog->findChild<QLineEdit*>(dialog->kind() == FileDialogKind::SaveElevation ? "Text2" : "Text1");
    }

    // Selects an item as a user would, through mouse events on the list. Without exactly one item
    // of that text it clicks nothing and returns false, so callers wrap it in QVERIFY.
    static bool click_item(QListWidget* list, const QString& text, bool twice = false)
    {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        if (items.size() != 1)
            return false;
        // The item's rectangle is in viewport coordinates and lies outside the viewport for an
        // item scrolled out of sight, so the list has to scroll before the rectangle is taken.
        list->scrollToItem(items.first());
        const QPoint at = list->visualItemRect(items.first()).center();
        // A double-click is a click followed by the double-click event, as the system sends it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return true;
    }

    // Sends the click and does not wait for the dialog to go; the caller follows it with settle()
    // or QTRY_VERIFY before looking at whether it closed.
    static void press_ok(FileDialog* dialog)
    {
        QTest::mouseClick(child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
    }

    // A start-up state: map marked empty, heights zero, nothing saved.
    void start_up_state()
    {
        // Replacing the document leaves the old state_ pointing at a destroyed state, so state_ is
        // set right after it and before anything uses it.
        document_ = std::make_unique<MapDocument>();
        state_ = &document_->unrecorded_state();
        state_->mark_map_empty(progress_);
        state_->clear_elevation(progress_);
    }

private slots:
    // Runs before each test function and each data row, so no row sees files or state left by
    // another. document_ and dir_ have to exist before files_, which takes both.
    void init()
    {
        start_up_state();
        dir_ = std::make_unique<QTemporaryDir>();
        // A failed check here makes QTest skip the test function, so no test runs without a folder
        // of its own.
        QVERIFY(dir_->isValid());
        // The folder handed over here is the working folder in which the dialogs open while no
        // file was read or saved.
        files_ = std::make_unique<FileCommands>(*document_, dir_->path());
    }

    // Runs after failed tests too. The order matters: dialogs still open refer to files_ and go
    // first, then files_, then the folder, which QTemporaryDir removes from disk with all that the
    // test wrote.
    void cleanup()
    {
        // topLevelWidgets() returns a list of its own, so deleting widgets while walking it does
        // not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FileDialog*>(w) != nullptr)
                delete w;
        files_.reset();
        dir_.reset();
    }

    // The row names are the dialogs' object names, which the other tables use too. The initial
    // names differ in case, EAW.TM for opening and EAW.tm for saving, and are compared exactly.
    void frame_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QString>("object_name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QString>("initial_name");
        QTest::addColumn<QString>("prompt");  // empty: no Label1 at all
        QTest::newRow("dialog") << FileDialogKind::OpenMap << "dialog"
                                << "Open map" << QSize(472, 257) << "EAW.TM"
                                << "";
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap << "Dialog1"
                                 << "Save map" << QSize(469, 246) << "EAW.tm"
                                 << "Input map file name";
        QTest::newRow("Dialog2") << FileDialogKind::OpenElevation << "Dialog2"
                                 << "Open elevation" << QSize(466, 250) << "EAW16.hm"
                                 << "Input elevation file name";
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation << "Dialog3"
                                 << "Save elevations" << QSize(435, 241) << "EAW16.hm"
                                 << "Input elevation file name";
    }

    void frame()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(QString, object_name);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(QString, initial_name);
        QFETCH(QString, prompt);

        FileDialog* dialog = open(kind);
        QCOMPARE(dialog->objectName(), object_name);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(!dialog->isModal());
        // Size, minimum and maximum are all the same value, which is what keeps the user from
        // resizing the dialog.
        QCOMPARE(dialog->size(), client);
        QCOMPARE(dialog->minimumSize(), client);
        QCOMPARE(dialog->maximumSize(), client);
        // geometry() leaves out the window frame, so this is the position of the client area and
        // does not depend on how thick the platform draws its borders.
        QCOMPARE(dialog->geometry().topLeft(), QPoint(184, 250));
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The other tests rest on this attribute: it is what turns their QPointer null once the
        // dialog has closed.
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

        QLineEdit* box = name_box(dialog);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), initial_name);
        QLabel* label = dialog->findChild<QLabel*>("Label1");
        // "Open map" has no prompt, and there the label must be missing altogether, not merely
        // empty. Where a prompt is expected, a missing label compares as an empty string and fails
        // without a null access.
        if (prompt.isEmpty())
            QVERIFY(label == nullptr);
        else
            QCOMPARE(label ? label->text() : QString(), prompt);
        QCOMPARE(child<QPushButton>(dialog, "OKButton")->text(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("Cancel"));
        // In a QDialog, Enter pressed in another control triggers the default button, and push
        // buttons are auto-default there unless told otherwise. Both have to be off for Enter in
        // the file list to press nothing, as keys() expects.
        for (const char* name : {"OKButton", "CancelButton"}) {
            auto* button = child<QPushButton>(dialog, name);
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        // Asks the dialog for its own focus widget, which is known even while the window is not
        // active; QApplication::focusWidget() would need an active window.
        QCOMPARE(dialog->focusWidget(), child<QPushButton>(dialog, "OKButton"));
    }

    // A few places, converted by hand from the twips: 15 twips to the pixel.
    void places_data()
    {
        // For example, the first row's QRect(16, 16, 153, 25) is 240, 240, 2295 and 375 twips,
        // each divided by 15.
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("dialog Text1") << FileDialogKind::OpenMap << "Text1" << QRect(16, 16, 153, 25);
        QTest::newRow("dialog File1") << FileDialogKind::OpenMap << "File1" << QRect(16, 56, 153, 188);
        QTest::newRow("dialog Drive1") << FileDialogKind::OpenMap << "Drive1" << QRect(192, 224, 161, 21);
        QTest::newRow("dialog CancelButton") << FileDialogKind::OpenMap << "CancelButton" << QRect(376, 40, 81, 25);
        QTest::newRow("Dialog1 Label1") << FileDialogKind::SaveMap << "Label1" << QRect(8, 0, 129, 17);
        QTest::newRow("Dialog1 Dir1") << FileDialogKind::SaveMap << "Dir1" << QRect(184, 48, 153, 141);
        QTest::newRow("Dialog1 OKButton") << FileDialogKind::SaveMap << "OKButton" << QRect(360, 8, 81, 25);
        QTest::newRow("Dialog2 Text1") << FileDialogKind::OpenElevation << "Text1" << QRect(24, 40, 161, 19);
        QTest::newRow("Dialog2 Label1") << FileDialogKind::OpenElevation << "Label1" << QRect(32, 8, 129, 17);
        QTest::newRow("Dialog2 File1") << FileDialogKind::OpenElevation << "File1" << QRect(24, 80, 161, 149);
        QTest::newRow("Dialog2 pathlabel") << FileDialogKind::OpenElevation << "pathlabel" << QRect(200, 8, 153, 25);
        QTest::newRow("Dialog3 Text2") << FileDialogKind::SaveElevation << "Text2" << QRect(8, 24, 161, 19);
        QTest::newRow("Dialog3 File1") << FileDialogKind::SaveElevation << "File1" << QRect(8, 56, 161, 175);
        QTest::newRow("Dialog3 OKButton") << FileDialogKind::SaveElevation << "OKButton" << QRect(344, 8, 81, 25);
    }

    void places()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        FileDialog* dialog = open(kind);
        // Looked up as a plain QWidget because the rows mix labels, lists, edit boxes, buttons and
        // a combo box. Its geometry is relative to its parent widget.
        QWidget* w = dialog->findChild<QWidget*>(control);
        QVERIFY(w != nullptr);
        QCOMPARE(w->geometry(), rect);
    }

    // Each list has seven entries for six controls: OKButton stands at both ends, so the step from
    // the last control back to the first is checked as well.
    void tab_order_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("dialog") << FileDialogKind::OpenMap
                                << QStringList{"OKButton", "CancelButton", "Dir1",    "Drive1",
                                               "File1",    "Text1",        "OKButton"};
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap
                                 << QStringList{"OKButton", "CancelButton", "Dir1",    "File1",
                                                "Drive1",   "Text1",        "OKButton"};
        QTest::newRow("Dialog2") << FileDialogKind::OpenElevation
                                 << QStringList{"OKButton", "CancelButton", "Text1",   "Drive1",
                                                "File1",    "Dir1",         "OKButton"};
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation
                                 << QStringList{"OKButton", "CancelButton", "Text2",   "Drive1",
                                                "File1",    "Dir1",         "OKButton"};
    }

    // The Tab key walks the controls in this order, starting on OK, which has the focus.
    void tab_order()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(QStringList, order);
        FileDialog* dialog = open(kind);
        dialog->activateWindow();
        // Until the window is active the application has no focus widget and Tab has nothing to
        // move, so the walk waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QStringList walked;
        // The name is noted before Tab is pressed, so the first entry is the control that had the
        // focus on opening, and the seventh is where the sixth Tab led.
        for (int i = 0; i < order.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            walked.append(focused ? focused->objectName() : QString());
            // When nothing has the focus, the key goes to the dialog so that keyClick still has a
            // target. The empty name noted for that step then fails the comparison below, which
            // shows the whole walk.
            QTest::keyClick(focused ? focused : static_cast<QWidget*>(dialog), Qt::Key_Tab);
        }
        QCOMPARE(walked, order);
    }

    // Esc does nothing; Enter presses the button that has the focus, and OK from the name box.
    void keys()
    {
        // A valid map of one repeated byte, which the last lines of the test compare to prove that
        // none of the key presses wrote over it.
        QVERIFY(write_file(in_folder("a.tm"), QByteArray(map_file_size, char(130))));
        // Has to exist before any action that may bring up a message box: a modal box with nobody
        // to answer it would hold the test where it stands.
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(FileDialogKind::SaveMap);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // A dialog that closed on Esc, as a QDialog does by default, would be deleted here, so the
        // check after it can't pass merely because the deletion is still pending.
        settle();
        QVERIFY(dialog && dialog->isVisible());

        // Enter in the file list presses no button: nothing is written.
        auto* files = child<QListWidget>(dialog, "File1");
        files->setFocus();
        // Makes a.tm the current item without a click, which also puts it in the name box. OK
        // would now have a file to write to, so an Enter that reached it would not go unnoticed.
        files->setCurrentRow(0);
        QCOMPARE(name_box(dialog)->text(), QStringLiteral("a.tm"));
        // Key_Enter is the key on the number pad and Key_Return the main one; the test uses both
        // across its steps.
        QTest::keyClick(files, Qt::Key_Enter);
        QTest::keyClick(files, Qt::Key_Escape);
        settle();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(boxes.count(), 0);

        // Enter in the name box, and on the focused OK, runs OK: the map is empty, so the refusal
        // shows, once for each.
        name_box(dialog)->setFocus();
        // The box comes up and is answered inside this key press, so the count can be compared
        // straight after it with no waiting.
        QTest::keyClick(name_box(dialog), Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("There is nothing to save"));
        child<QPushButton>(dialog, "OKButton")->setFocus();
        QTest::keyClick(child<QPushButton>(dialog, "OKButton"), Qt::Key_Return);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("There is nothing to save"));

        // Enter on the focused Cancel closes the dialog, writing nothing.
        auto* cancel = child<QPushButton>(dialog, "CancelButton");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Enter);
        // Runs the event loop until the dialog has deleted itself, and fails when the time limit
        // passes first.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(file_bytes(in_folder("a.tm")), QByteArray(map_file_size, char(130)));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"a.tm"});
    }

    void cancel_and_close_box()
    {
        // Gives the map something to save. With an empty map a save started by mistake would be
        // refused, and the empty folder at the end would prove nothing.
        state_->fill_new_map(progress_);
        QPointer<FileDialog> dialog = open(FileDialogKind::SaveMap);
        QTest::mouseClick(child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        dialog = open(FileDialogKind::SaveElevation);
        // close() takes the same way as the window's close button, so this path must write nothing
        // and free the dialog just as Cancel does.
        dialog->close();  // the close box
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(state_->map_saved, std::int16_t{0});
        QCOMPARE(state_->elevation_saved, std::int16_t{0});
    }

    void listing_ignores_case_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QStringList>("listed");
        // Sorted without regard to case: b, c, E. A plain comparison of character codes would put
        // EAW.TM first, since capitals come before small letters.
        const QStringList maps{"b.tm", "c.Tm", "EAW.TM"};
        const QStringList heights{"d.hm", "EAW16.HM"};
        QTest::newRow("dialog") << FileDialogKind::OpenMap << maps;
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap << maps;
        QTest::newRow("Dialog2") << FileDialogKind::OpenElevation << heights;
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation << heights;
    }

    void listing_ignores_case()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(QStringList, listed);
        // Beside the files to list stand near misses: another extension, the bare name "tm"
        // without a dot, and "x.tmp", which only begins like the wanted extension.
        for (const char* name : {"EAW.TM", "b.tm", "c.Tm", "d.hm", "EAW16.HM", "e.txt", "tm", "x.tmp"})
            QVERIFY(write_file(in_folder(name), "x"));
        QVERIFY(QDir(folder()).mkdir("sub.tm"));

        FileDialog* dialog = open(kind);
        auto* files = child<QListWidget>(dialog, "File1");
        QCOMPARE(texts(files), listed);
        // Opening selects no file, so the name box keeps its initial name until the user picks
        // something.
        QVERIFY(files->selectedItems().isEmpty());
        // A folder whose name matches is a folder, listed in Dir1 only.
        QVERIFY(texts(child<QListWidget>(dialog, "Dir1")).contains("sub.tm"));
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(folder()));
    }

    // While no file was read or saved, every opening starts in the working folder with the
    // initial name, whatever the last one did.
    void each_opening_starts_afresh_data() { listing_ignores_case_data(); }

    void each_opening_starts_afresh()
    {
        // The table comes from listing_ignores_case_data(); its second column, the listed files,
        // is not fetched here.
        QFETCH(FileDialogKind, kind);
        QVERIFY(QDir(folder()).mkdir("sub"));
        QPointer<FileDialog> dialog = open(kind);
        // Taken from the first dialog instead of being written out, because it differs between the
        // kinds; the second dialog must show the same.
        const QString initial = name_box(dialog)->text();
        const QString drive = child<QComboBox>(dialog, "Drive1")->currentText();
        // Folder and name are both changed before Cancel, so that the second dialog would show it
        // if either were carried over.
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "sub", true));
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(folder() + "/sub"));
        name_box(dialog)->setText("elsewhere");
        QTest::mouseClick(child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());

        dialog = open(kind);
        QCOMPARE(dialog->current_folder(), folder());
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(folder()));
        QCOMPARE(name_box(dialog)->text(), initial);
        QCOMPARE(child<QComboBox>(dialog, "Drive1")->currentText(), drive);
    }

    // Dir1 opens subfolders and the parent by double-click or Enter; File1 and pathlabel follow.
    void folder_navigation()
    {
        QVERIFY(QDir(folder()).mkpath("sub/deeper"));
        QVERIFY(write_file(in_folder("top.tm"), "x"));
        QVERIFY(write_file(in_folder("sub/inner.TM"), "x"));
        FileDialog* dialog = open(FileDialogKind::OpenMap);
        auto* dirs = child<QListWidget>(dialog, "Dir1");
        auto* files = child<QListWidget>(dialog, "File1");
        auto* path = child<QLabel>(dialog, "pathlabel");
        // The parent entry comes first and only direct subfolders follow, so "deeper" is absent at
        // this level. The extra parentheses keep the macro from splitting the braced list at its
        // comma.
        QCOMPARE(texts(dirs), (QStringList{"..", "sub"}));

        QVERIFY(click_item(dirs, "sub", true));
        QCOMPARE(path->toolTip(), native(folder() + "/sub"));
        QCOMPARE(texts(files), QStringList{"inner.TM"});
        QCOMPARE(texts(dirs), (QStringList{"..", "deeper"}));

        dirs->setCurrentRow(0);  // ".."
        // Enter on ".." goes up one level. Afterwards the folder, the label and the file list must
        // all be back at the starting folder, with inner.TM gone from the list.
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(dialog->current_folder(), folder());
        QCOMPARE(path->toolTip(), native(folder()));
        QCOMPARE(texts(files), QStringList{"top.tm"});
        QVERIFY(files->selectedItems().isEmpty());
    }

    // pathlabel shows the path on its two lines, each within the label; a longer path loses its
    // start to an ellipsis and keeps its end, the folder the user is in; the tooltip holds it all.
    void path_label_keeps_the_end_in_sight()
    {
        // The root, then the temporary folder and ever deeper folders in it.
        QStringList folders{QDir::rootPath(), folder()};
        // Each round adds a folder to the one before, so the list runs from the root to a path ten
        // folders below the temporary one, long enough to need shortening.
        for (int depth = 1; depth <= 10; ++depth) {
            folders << folders.last() + QStringLiteral("/folder_%1_deeper").arg(depth);
            QVERIFY(QDir().mkpath(folders.last()));
        }
        bool one_line = false, two_lines = false, elided = false;
        for (const QString& start : folders) {
            const QString path = native(start);
            // The fixture's files_ opens in the temporary folder, so each path needs a
            // FileCommands of its own. It is declared before the dialog, which uses it, and so is
            // destroyed after it.
            FileCommands started_there(*document_, start);
            // This dialog lives on the stack and must not be closed: closing would delete it a
            // second time. It is destroyed at the end of each round.
            FileDialog dialog(FileDialogKind::OpenMap, started_there, progress_);
            dialog.show();
            const auto* label = child<QLabel>(&dialog, "pathlabel");
            QCOMPARE(label->toolTip(), path);
            // The label holds its two lines as one text with a line break. They are taken apart to
            // measure each against the label's width, then joined again without the break to
            // compare with the path.
            const QStringList lines = label->text().split(u'\n');
            QVERIFY(lines.size() <= 2);
            for (const QString& line : lines)
                QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(),
                         qPrintable(line));
            // Both lines stand inside the label's height.
            QVERIFY(lines.size() * label->fontMetrics().height() <= label->contentsRect().height() + 1);
            const QString shown = lines.join(QString());
            // U+2026 is the single ellipsis character, not three dots. It may stand only at the
            // very start, since the start of the path is the part that gives way.
            if (shown.startsWith(QChar(0x2026))) {
                elided = true;
                QCOMPARE(lines.size(), 2);
                // mid(1) drops the ellipsis, and what remains must be the tail of the real path,
                // so nothing was cut from the middle.
                QVERIFY2(path.endsWith(shown.mid(1)), qPrintable(shown));
                // The name of the folder itself has to be whole: for the deepest path the text
                // must end in folder_10_deeper.
                QVERIFY(shown.endsWith(QFileInfo(start).fileName()));
            } else {
                QCOMPARE(shown, path);
                (lines.size() == 1 ? one_line : two_lines) = true;
            }
        }
        // The checks in the loop depend on how a path was shown. These three make sure that each
        // way occurred at least once, so no branch passes by not being reached.
        QVERIFY(one_line);
        QVERIFY(two_lines);
        QVERIFY(elided);
    }

    // Walking up ends in the drive's root, which has no "..", and is listed with its own path.
    void up_to_the_root()
    {
        FileDialog* dialog = open(FileDialogKind::OpenMap);
        auto* dirs = child<QListWidget>(dialog, "Dir1");
        // Goes up one folder per round until the first row is no longer "..". The bound of 64 ends
        // the loop should ".." lead nowhere, and the checks after it then fail.
        for (int guard = 0; guard < 64 && dirs->count() > 0 && dirs->item(0)->text() == ".."; ++guard)
            QVERIFY(click_item(dirs, "..", true));
        const QString root = QStorageInfo(folder()).rootPath();
        // current_folder() is compared in cleaned form, while the label's tooltip and the drive
        // entry are compared with the volume's root path as Qt reports it.
        QCOMPARE(dialog->current_folder(), QDir::cleanPath(root));
        QVERIFY(!texts(dirs).contains(".."));
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(root));
        QCOMPARE(child<QComboBox>(dialog, "Drive1")->currentData().toString(), root);

        // The root already ends in the separator, and the path doubles it: the name box's
        // "EAW.TM", which the root does not hold, is looked for there.
        MessageBoxWatch boxes;
        const QPointer<FileDialog> alive(dialog);
        press_ok(dialog);
        settle();
        QCOMPARE(boxes.count(), 1);
        // With "/" as the root, the path looked for in the message is "//EAW.TM": the root, a
        // separator, then the name.
        QVERIFY2(boxes.last().text.contains(QString("\"%1\"").arg(native(root) + QDir::separator() + "EAW.TM")),
                 qPrintable(boxes.last().text));
        // "Open map" closes after a failed read, so even here, with the file missing, the dialog
        // is gone once settle() has run.
        QVERIFY(alive.isNull());
    }

    void selection_copies_name_data() { listing_ignores_case_data(); }

    void selection_copies_name()
    {
        QFETCH(FileDialogKind, kind);
        for (const char* name : {"b.tm", "c.hm"})
            QVERIFY(write_file(in_folder(name), "x"));
        FileDialog* dialog = open(kind);
        const QString name = is_map_kind(kind) ? "b.tm" : "c.hm";
        // The folder holds one file of each extension, so each dialog lists just the one that fits
        // its kind.
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), name));
        QCOMPARE(name_box(dialog)->text(), name);
        // The item is still selected when it is clicked again, so the selection does not change,
        // yet the name must replace the typed text. The dialog therefore has to react to the click
        // and not just to a change of selection.
        name_box(dialog)->setText("typed");
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), name));
        QCOMPARE(name_box(dialog)->text(), name);
        // Arrow keys move the selection, and the name follows it.
        auto* files = child<QListWidget>(dialog, "File1");
        // Added while the dialog is open. Going up and back in through Dir1 lists the folder anew,
        // so the new file appears, sorted before the old one.
        QVERIFY(write_file(in_folder(is_map_kind(kind) ? "a.tm" : "a.hm"), "x"));
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "..", true));
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), QFileInfo(folder()).fileName(), true));
        QVERIFY(files->selectedItems().isEmpty());
        // The new listing clears the selection but leaves the name box alone.
        QCOMPARE(name_box(dialog)->text(), name);
        files->setFocus();
        // With nothing selected, Down goes to the first row, which is the file just added.
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(name_box(dialog)->text(), is_map_kind(kind) ? "a.tm" : "a.hm");
    }

    // The open dialogs read the file the name box names: the selected file's name, which the box
    // takes, or a name typed over it.
    void open_reads_the_name_in_the_box_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("typed");
        QTest::newRow("dialog, selected") << FileDialogKind::OpenMap << false;
        QTest::newRow("dialog, typed over the selection") << FileDialogKind::OpenMap << true;
        QTest::newRow("Dialog2, selected") << FileDialogKind::OpenElevation << false;
        QTest::newRow("Dialog2, typed over the selection") << FileDialogKind::OpenElevation << true;
    }

    void open_reads_the_name_in_the_box()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, typed);
        const bool map = kind == FileDialogKind::OpenMap;
        const qint64 size = map ? map_file_size : elevation_file_size;
        // Each file is filled with one value, 65 for the typed name and 130 for the selected one,
        // so any cell read afterwards tells which file was taken.
        QVERIFY(write_file(in_folder(map ? "typed.tm" : "typed.hm"), QByteArray(size, char(65))));
        QVERIFY(write_file(in_folder(map ? "other.tm" : "other.hm"), QByteArray(size, char(130))));
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), map ? "other.tm" : "other.hm"));
        if (typed) {
            // The click has put the selected name in the box, so it has to be emptied first; the
            // typed characters would otherwise join it.
            name_box(dialog)->clear();
            QTest::keyClicks(name_box(dialog), map ? "typed.tm" : "typed.hm");
        }
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 0);
        const std::uint8_t read = typed ? 65 : 130;
        if (map) {
            // Cells count from 1, and the first and the last are looked at, so a read that stopped
            // early or started at the wrong place would show.
            QCOMPARE(state_->terrain.cell(1, 1).code, read);
            QCOMPARE(state_->terrain.cell(640, 320).code, read);
        } else {
            QCOMPARE(state_->elevation.first(1, 1), read);
            QCOMPARE(state_->elevation.second(640, 320), read);
        }
        // The file read is saved work; the other kind is as it was.
        QCOMPARE(int{state_->map_saved}, map ? 1 : 0);
        QCOMPARE(int{state_->elevation_saved}, map ? 0 : 1);
    }

    // OK right after opening (Enter on the focused OK) reads the file of the initial name; where
    // the folder has none, the reader says so, and "Open map" closes while "Open elevation" stays.
    void enter_right_after_opening_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("present");
        QTest::newRow("dialog, EAW.TM there") << FileDialogKind::OpenMap << true;
        QTest::newRow("dialog, no EAW.TM") << FileDialogKind::OpenMap << false;
        QTest::newRow("Dialog2, EAW16.hm there") << FileDialogKind::OpenElevation << true;
        QTest::newRow("Dialog2, no EAW16.hm") << FileDialogKind::OpenElevation << false;
    }

    void enter_right_after_opening()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, present);
        const bool map = kind == FileDialogKind::OpenMap;
        const QString initial = map ? "EAW.TM" : "EAW16.hm";
        if (present)
            QVERIFY(write_file(in_folder(initial), QByteArray(map ? map_file_size : elevation_file_size, char(9))));
        // A second, far too short file in the list, not selected. OK has to go by the name in the
        // box and must not fall back on a listed file.
        QVERIFY(write_file(in_folder(map ? "other.tm" : "other.hm"), "x"));
        const QByteArray map_before = map_snapshot(*state_);
        const QByteArray heights_before = elevation_snapshot(*state_);

        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Sent to whatever has the focus, without clicking anything first, so it also shows that
        // OK can be pressed straight from the keyboard on opening.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();

        if (present) {
            QCOMPARE(boxes.count(), 0);
            QVERIFY(dialog.isNull());
            // The file holds nothing but 9, and a cell in the middle of the map must have taken
            // it. The rest of the test is for the rows without the file.
            QCOMPARE(map ? state_->terrain.cell(320, 160).code : state_->elevation.second(320, 160), std::uint8_t{9});
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QVERIFY2(boxes.last().text.contains(QString("\"%1\"").arg(native(in_folder(initial)))),
                 qPrintable(boxes.last().text));
        // With the file missing, a null pointer is expected for "Open map" and a live dialog for
        // "Open elevation".
        QCOMPARE(dialog.isNull(), map);
        if (!map)
            QVERIFY(dialog->isVisible());
        // Compares the whole state and not a few cells, since a failed read must leave all of it
        // as it was.
        QCOMPARE(map_snapshot(*state_), map_before);
        QCOMPARE(elevation_snapshot(*state_), heights_before);
    }

    // A double click on a file of the list, or Enter in the name box, chooses that file and goes
    // on with it as OK does: the open dialogs read it, the save dialogs write over it, in a
    // subfolder opened by a double click.
    void double_click_or_enter_goes_on_with_the_file_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("by_enter");
        for (const auto& [kind, name] :
             {std::pair{FileDialogKind::OpenMap, "dialog"}, std::pair{FileDialogKind::SaveMap, "Dialog1"},
              std::pair{FileDialogKind::OpenElevation, "Dialog2"},
              std::pair{FileDialogKind::SaveElevation, "Dialog3"}}) {
            // newRow copies the row's name, so the temporary string behind it may go at the end of
            // the statement.
            QTest::newRow(qPrintable(QStringLiteral("%1, double click").arg(QLatin1String(name)))) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, Enter").arg(QLatin1String(name)))) << kind << true;
        }
    }

    void double_click_or_enter_goes_on_with_the_file()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, by_enter);
        const bool map = is_map_kind(kind);
        const bool save = kind == FileDialogKind::SaveMap || kind == FileDialogKind::SaveElevation;
        const qint64 size = map ? map_file_size : elevation_file_size;
        const QString name = map ? "b.tm" : "b.hm";
        QVERIFY(QDir(folder()).mkdir("sub"));
        // name.mid(1) is the extension with its dot, so "b.tm" gives "a.tm". This file sorts
        // before the wanted one and holds 5, so taking the first row instead of the chosen one
        // would be seen.
        QVERIFY(write_file(in_folder("sub/a" + name.mid(1)), QByteArray(size, char(5))));
        QVERIFY(write_file(in_folder("sub/" + name), QByteArray(size, char(66))));
        // Gives the save dialogs a map and one known height. For the open dialogs it leaves values
        // that differ from the 66 in the file, so only a real read makes the check pass.
        state_->fill_new_map(progress_);
        state_->set_cell_height(640, 320, 200);

        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "sub", true));
        if (by_enter) {
            name_box(dialog)->setFocus();
            name_box(dialog)->setText(name);
            QTest::keyClick(name_box(dialog), Qt::Key_Return);
        } else {
            // The first click of the pair selects the file and the double-click event goes on with
            // it.
            QVERIFY(click_item(child<QListWidget>(dialog, "File1"), name, true));
        }
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 0);
        const QByteArray after = file_bytes(in_folder("sub/" + name));
        // For an opened file the last cell must hold the file's 66. A saved map is the new map's
        // 130 in every byte, and saved heights end in the 200 set for the last cell, which is the
        // last byte of the file.
        if (!save)
            QCOMPARE(map ? state_->terrain.cell(640, 320).code : state_->elevation.second(640, 320), std::uint8_t{66});
        else if (map)
            QCOMPARE(after, QByteArray(map_file_size, char(130)));
        else
            QCOMPARE(static_cast<std::uint8_t>(after.at(elevation_file_size - 1)), std::uint8_t{200});
        // The file beside it is as it was.
        QCOMPARE(file_bytes(in_folder("sub/a" + name.mid(1))), QByteArray(size, char(5)));
    }

    // A full path typed into the name box names the file where it says, whatever folder the
    // dialog lists, in all four dialogs.
    void full_path_in_the_name_box_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::newRow("dialog") << FileDialogKind::OpenMap;
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap;
        QTest::newRow("Dialog2") << FileDialogKind::OpenElevation;
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation;
    }

    void full_path_in_the_name_box()
    {
        QFETCH(FileDialogKind, kind);
        const bool map = is_map_kind(kind);
        const bool save = kind == FileDialogKind::SaveMap || kind == FileDialogKind::SaveElevation;
        const qint64 size = map ? map_file_size : elevation_file_size;
        // A second temporary folder, which the dialog does not list; it is removed when the test
        // function ends.
        QTemporaryDir elsewhere;
        const QString full = QDir(elsewhere.path()).filePath(map ? "far.tm" : "far.hm");
        if (save) {
            state_->fill_new_map(progress_);
            state_->set_cell_height(1, 1, 77);
        } else {
            QVERIFY(write_file(full, QByteArray(size, char(66))));
        }
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        name_box(dialog)->clear();
        // Typed in the platform's own separators, as a user would write the path.
        QTest::keyClicks(name_box(dialog), native(full));
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 0);
        // A full path must not be joined to the listed folder: nothing may appear there, whichever
        // dialog ran.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        // The height 77 was set for cell (1, 1), whose two heights are the first two bytes of the
        // file, so index 1 is its second one.
        if (kind == FileDialogKind::SaveMap)
            QCOMPARE(file_bytes(full), QByteArray(map_file_size, char(130)));
        else if (kind == FileDialogKind::SaveElevation)
            QCOMPARE(static_cast<std::uint8_t>(file_bytes(full).at(1)), std::uint8_t{77});
        else if (map)
            QCOMPARE(state_->terrain.cell(100, 100).code, std::uint8_t{66});
        else
            QCOMPARE(state_->elevation.first(100, 100), std::uint8_t{66});
    }

    // An empty name box: "No file name" alone, before anything else is tried; only "Open map"
    // closes after it.
    void empty_name_box_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dialog") << FileDialogKind::OpenMap << true;
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap << false;
        QTest::newRow("Dialog2") << FileDialogKind::OpenElevation << false;
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation << false;
    }

    void empty_name_box()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, closes);
        const qint64 size = is_map_kind(kind) ? map_file_size : elevation_file_size;
        const QString existing = is_map_kind(kind) ? "old.tm" : "old.hm";
        const QByteArray old_bytes(size, char(7));
        QVERIFY(write_file(in_folder(existing), old_bytes));
        const QByteArray map_before = map_snapshot(*state_);
        const QByteArray heights_before = elevation_snapshot(*state_);

        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        // A selected file, then the box emptied: in the open dialogs too the empty box stops OK.
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), existing));
        // The file stays selected in the list while the box is empty, so a dialog that went by the
        // selection would go on to read it or write over it.
        name_box(dialog)->clear();
        press_ok(dialog);
        settle();

        // Dialog1's map is empty too, yet only "No file name" shows.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.last().text, QStringLiteral("No file name"));
        // The table says which kinds close. For the others, the block below checks that the dialog
        // kept its folder and its empty box.
        QCOMPARE(dialog.isNull(), closes);
        if (!closes) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(name_box(dialog)->text(), QString());
            QCOMPARE(dialog->current_folder(), folder());
        }
        QCOMPARE(map_snapshot(*state_), map_before);
        QCOMPARE(elevation_snapshot(*state_), heights_before);
        // Neither a new file nor a change to the old one is allowed, which rules out a save under
        // an empty or a made-up name.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{existing});
        QCOMPARE(file_bytes(in_folder(existing)), old_bytes);
        QCOMPARE(state_->map_saved, std::int16_t{0});
        QCOMPARE(state_->elevation_saved, std::int16_t{0});
    }

    // Saving right after start-up: refused, and Dialog1 stays open so that the user can go on.
    void nothing_to_save_keeps_dialog1_open()
    {
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(FileDialogKind::SaveMap);
        // init() has marked the map empty, which is the state after start-up, so this OK has to be
        // refused.
        press_ok(dialog);
        settle();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.last().text, QStringLiteral("There is nothing to save"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(name_box(dialog)->text(), QStringLiteral("EAW.tm"));
        // The refusal has to come before the file is opened for writing; otherwise an empty EAW.tm
        // would be left behind.
        QVERIFY(!QFile::exists(in_folder("EAW.tm")));
        QCOMPARE(state_->map_saved, std::int16_t{0});

        // The same dialog then saves once there is a map.
        state_->fill_new_map(progress_);
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        // Still the one box from the refusal: a save that succeeds shows none.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(file_bytes(in_folder("EAW.tm")), QByteArray(map_file_size, char(130)));
        QCOMPARE(state_->map_saved, std::int16_t{1});
    }

    // The save dialogs write to the name as typed: no extension is added.
    void save_as_typed_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Dialog1 no extension") << FileDialogKind::SaveMap << "mymap";
        QTest::newRow("Dialog1 initial name") << FileDialogKind::SaveMap << "EAW.tm";
        // The leading space, the inner space and the extra extension all have to survive, so the
        // name is neither trimmed nor given another ending.
        QTest::newRow("Dialog1 odd name") << FileDialogKind::SaveMap << " map .TM.bak";
        QTest::newRow("Dialog3 no extension") << FileDialogKind::SaveElevation << "heights";
        QTest::newRow("Dialog3 initial name") << FileDialogKind::SaveElevation << "EAW16.hm";
    }

    void save_as_typed()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(QString, typed);
        state_->fill_new_map(progress_);
        // One cell away from the edges gets a height, so that its place in the written file can be
        // checked.
        state_->set_cell_height(3, 2, 200);
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        name_box(dialog)->setText(typed);
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 0);
        // Exactly one file, with exactly the typed name: neither a changed name nor a leftover
        // beside it passes.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{typed});
        const QByteArray written = file_bytes(in_folder(typed));
        if (kind == FileDialogKind::SaveMap) {
            QCOMPARE(written, QByteArray(map_file_size, char(130)));
            QCOMPARE(state_->map_saved, std::int16_t{1});
            QCOMPARE(state_->elevation_saved, std::int16_t{0});
        } else {
            QCOMPARE(written.size(), elevation_file_size);
            // A row is 640 cells of two bytes, 1280 in all. Cell (3, 2) comes after one full row
            // and two cells, so its heights are at 1280 + 4 and 1280 + 5.
            QCOMPARE(static_cast<std::uint8_t>(written.at(1280 + 4)), std::uint8_t{200});
            QCOMPARE(static_cast<std::uint8_t>(written.at(1280 + 5)), std::uint8_t{200});
            // All the other heights are still zero from the start-up state, so only those two
            // bytes differ.
            QCOMPARE(written.count(char(0)), elevation_file_size - 2);
            QCOMPARE(state_->elevation_saved, std::int16_t{1});
            QCOMPARE(state_->map_saved, std::int16_t{0});
        }
    }

    // Selecting an existing file in a subfolder of a save dialog writes over that file there.
    void save_over_selected_file_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::newRow("Dialog1") << FileDialogKind::SaveMap;
        QTest::newRow("Dialog3") << FileDialogKind::SaveElevation;
    }

    void save_over_selected_file()
    {
        QFETCH(FileDialogKind, kind);
        const bool map = kind == FileDialogKind::SaveMap;
        const QString name = map ? "Old.TM" : "Old.HM";
        QVERIFY(QDir(folder()).mkdir("sub"));
        // Five bytes, far from the right size, so the size check at the end shows that the file
        // was replaced in full.
        QVERIFY(write_file(in_folder("sub/" + name), "short"));
        state_->fill_new_map(progress_);
        QPointer<FileDialog> dialog = open(kind);
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "sub", true));
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), name));
        QCOMPARE(name_box(dialog)->text(), name);
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(file_bytes(in_folder("sub/" + name)).size(), map ? map_file_size : elevation_file_size);
        // The listed folder is "sub" by now, so the file must go there; nothing may appear in the
        // folder where the dialog opened.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    }

    // A save that fails (a folder stands where the file should go) is told, the dialog stays
    // open as it was, and the saved flag keeps its value.
    void failed_save_data() { save_over_selected_file_data(); }

    void failed_save()
    {
        QFETCH(FileDialogKind, kind);
        const bool map = kind == FileDialogKind::SaveMap;
        // A file can't be created under the name of an existing folder, which makes the save fail
        // on any platform without touching permissions.
        QVERIFY(QDir(folder()).mkdir("taken"));
        state_->fill_new_map(progress_);
        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        name_box(dialog)->setText("taken");
        press_ok(dialog);
        settle();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        // The message has to name the full path, so that the user can tell which file could not be
        // written.
        QVERIFY2(boxes.last().text.contains(native(folder()) + QDir::separator() + "taken"),
                 qPrintable(boxes.last().text));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(name_box(dialog)->text(), QStringLiteral("taken"));
        QCOMPARE(dialog->current_folder(), folder());
        QVERIFY(QFileInfo(in_folder("taken")).isDir());
        // Neither flag may change on a failure, although the map and the heights were there to be
        // written.
        QCOMPARE(state_->map_saved, std::int16_t{0});
        QCOMPARE(state_->elevation_saved, std::int16_t{0});

        // After a save, a failed one leaves the flag at 1; the user then picks another name.
        name_box(dialog)->setText("good");
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        dialog = open(kind);
        name_box(dialog)->setText("taken");
        press_ok(dialog);
        settle();
        QCOMPARE(boxes.count(), 2);
        QVERIFY(dialog && dialog->isVisible());
        // The flag says that the work was saved at some time, and a later failure does not take
        // that back; it must still be 1.
        QCOMPARE(map ? state_->map_saved : state_->elevation_saved, std::int16_t{1});
    }

    // A read that fails is told; "Open map" then closes, "Open elevation" stays open so that
    // another file can be picked. Nothing of the file is taken.
    void failed_read_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("folder_in_place");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dialog, a folder in place of the file") << FileDialogKind::OpenMap << true << true;
        QTest::newRow("dialog, a file too short") << FileDialogKind::OpenMap << false << true;
        QTest::newRow("Dialog2, a folder in place of the file") << FileDialogKind::OpenElevation << true << false;
        QTest::newRow("Dialog2, a file too short") << FileDialogKind::OpenElevation << false << false;
    }

    void failed_read()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, folder_in_place);
        QFETCH(bool, closes);
        const bool map = kind == FileDialogKind::OpenMap;
        const QString name = map ? "bad.tm" : "bad.hm";
        const qint64 size = map ? map_file_size : elevation_file_size;
        // One byte short of a full file, the nearest a file can come to the right size and still
        // be too short.
        QVERIFY(write_file(in_folder(name), QByteArray(size - 1, char(130))));
        QVERIFY(write_file(in_folder(map ? "good.tm" : "good.hm"), QByteArray(size, char(66))));
        const QByteArray map_before = map_snapshot(*state_);
        const QByteArray heights_before = elevation_snapshot(*state_);

        MessageBoxWatch boxes;
        QPointer<FileDialog> dialog = open(kind);
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), name));
        if (folder_in_place) {
            // Replaced behind the dialog's back, after it was listed and selected.
            QVERIFY(QFile::remove(in_folder(name)));
            QVERIFY(QDir(folder()).mkdir(name));
        }
        press_ok(dialog);
        settle();

        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.only_error_boxes());
        QVERIFY2(boxes.last().text.contains(native(folder()) + QDir::separator() + name),
                 qPrintable(boxes.last().text));
        QCOMPARE(dialog.isNull(), closes);
        // A file that ends early must not leave part of its bytes in the state, so both snapshots
        // are compared in full.
        QCOMPARE(map_snapshot(*state_), map_before);
        QCOMPARE(elevation_snapshot(*state_), heights_before);
        if (closes)
            return;
        // Still open as it was: the user picks another file and it is read.
        QVERIFY(dialog->isVisible());
        QCOMPARE(name_box(dialog)->text(), name);
        // Only the "Open elevation" rows get this far, as the map rows returned above, so the name
        // can be fixed to good.hm.
        QVERIFY(click_item(child<QListWidget>(dialog, "File1"), "good.hm"));
        press_ok(dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(state_->elevation.first(640, 320), std::uint8_t{66});
    }

    // A drive that is not ready sends the drive list back to the drive of the folder still
    // listed, without a message.
    void drive_not_ready()
    {
        QVERIFY(QDir(folder()).mkdir("sub"));
        QVERIFY(QDir(folder()).mkdir("gone"));
        MessageBoxWatch boxes;
        FileDialog* dialog = open(FileDialogKind::OpenMap);
        auto* drives = child<QComboBox>(dialog, "Drive1");
        const QString drive = drives->currentData().toString();
        QCOMPARE(drive, QStorageInfo(folder()).rootPath());
        QVERIFY(drives->findData(drive) >= 0);
        // Moves off the starting folder, so that a fallback to the drive's root or to the first
        // folder could be told from staying in place.
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "sub", true));

        // A volume that went away after the list was made, like a removable drive without medium.
        const QString gone = in_folder("gone");
        QVERIFY(QDir(gone).removeRecursively());
        // Added with a shown text and the path as item data, the form in which the tests read the
        // other entries, so that picking it leads to a path that no longer exists.
        drives->addItem(native(gone), gone);
        // Setting the index in code raises the same change signal as a choice by the user, so the
        // dialog tries the missing volume here and has to put the index back itself.
        drives->setCurrentIndex(drives->count() - 1);
        settle();

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(drives->currentData().toString(), drive);
        // The folder, the label and the drive entry must agree again, all three showing where the
        // user still is.
        QCOMPARE(dialog->current_folder(), folder() + "/sub");
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(folder() + "/sub"));
    }

    // Picking another drive shows its root, or the folder last listed there; coming back returns
    // to the folder left on the first drive.
    void drive_change_remembers_folders()
    {
        QVERIFY(QDir(folder()).mkdir("sub"));
        FileDialog* dialog = open(FileDialogKind::SaveMap);
        auto* drives = child<QComboBox>(dialog, "Drive1");
        const QString home = drives->currentData().toString();
        // Another ready volume, read only by listing its root; read-only volumes are left out,
        // since those are mostly the system's own mounts.
        int other = -1;
        // Takes the first entry that is not the current drive and that is ready, writable and
        // readable at its root; the loop ends as soon as other is set.
        for (int i = 0; i < drives->count() && other < 0; ++i) {
            const QStorageInfo volume(drives->itemData(i).toString());
            if (i != drives->currentIndex() && volume.isValid() && volume.isReady() && !volume.isReadOnly()
                && QDir(volume.rootPath()).isReadable())
                other = i;
        }
        // Many machines have a single volume. The test is then reported as skipped, not as passed.
        if (other < 0)
            QSKIP("no second writable volume is mounted");
        const QString other_root = drives->itemData(other).toString();
        // The starting folder is left before the change of drive, so coming back to it instead of
        // to "sub" would be noticed.
        QVERIFY(click_item(child<QListWidget>(dialog, "Dir1"), "sub", true));
        name_box(dialog)->setText("kept");

        drives->setCurrentIndex(other);
        QCOMPARE(dialog->current_folder(), QDir::cleanPath(other_root));
        QCOMPARE(child<QLabel>(dialog, "pathlabel")->toolTip(), native(other_root));
        QCOMPARE(drives->currentIndex(), other);

        // The entry is found by its stored root path, since its row number may differ between
        // machines.
        drives->setCurrentIndex(drives->findData(home));
        QCOMPARE(dialog->current_folder(), folder() + "/sub");
        // The name box belongs to the dialog and not to the drive: the typed name has to survive
        // both changes.
        QCOMPARE(name_box(dialog)->text(), QStringLiteral("kept"));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(FileDialogTest)
#include "test_file_dialog.moc"
