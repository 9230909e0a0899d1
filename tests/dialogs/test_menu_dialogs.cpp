// The four dialogs as the main window's File menu opens them: one of each kind, shown again
// unchanged when chosen again, all four open at once, each starting in the program's start folder
// until a file is read or saved, and beside the file of its kind from then on.
#include "model/TilePictureSet.h"
#include "tests/support/Files.h"
#include "tests/support/OverviewRule.h"
#include "tests/support/Windows.h"
#include "ui/dialogs/FileDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/ProgressBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The first three fields are object names, used to look up the menu action, the dialog it opens
// and the line edit holding the file name. The last is the text that edit shows in a newly built
// dialog.
struct MenuDialog {
    const char* action;
    const char* dialog;
    const char* name_box;
    const char* initial_name;
};

// Row order matters: the tests below pick rows 0 to 3 by index, and the literal 4 in the loops and
// counts is this table's length.
const MenuDialog menu_dialogs[] = {
    {"open", "dialog", "Text1", "EAW.TM"},
    {"Save_m", "Dialog1", "Text1", "EAW.tm"},
    {"open_el", "Dialog2", "Text1", "EAW16.hm"},
    {"save_el", "Dialog3", "Text2", "EAW16.hm"},
};

// Both sides of a path comparison need one spelling, so a joined "dir/sub" matches a label that
// uses the platform's separators.
QString native(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

}  // namespace

class MenuDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindow> window_;

    // The search is recursive and also finds hidden dialogs, so a closed dialog counts until it is
    // really deleted.
    QList<FileDialog*> dialogs_named(const char* name) const
    {
        return window_->findChildren<FileDialog*>(QString::fromLatin1(name));
    }

    // Returns null both when no dialog of that name exists after the trigger and when there are
    // two or more, so a non-null result already proves there is exactly one.
    FileDialog* choose(const MenuDialog& item)
    {
        child<QAction>(window_.get(), item.action)->trigger();
        const QList<FileDialog*> shown = dialogs_named(item.dialog);
        return shown.size() == 1 ? shown.first() : nullptr;
    }

private slots:
    // Runs before each test and each data row. The temporary folder is current only while the
    // window is constructed and is restored before start(), so a dialog showing it must have got
    // it from the construction.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir(dir_->path()).mkdir("sub"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_->path()));
        window_ = std::make_unique<MainWindow>(TilePictureSet(QUARNEL_TILESET_DIR));
        QVERIFY(QDir::setCurrent(before));
        window_->start();
    }

    // The window goes first, so no dialog is still alive when its folder is removed from disk.
    void cleanup()
    {
        window_.reset();
        dir_.reset();
    }

    // Passing the row index as an int avoids having to register MenuDialog as a Qt metatype.
    void one_of_each_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(menu_dialogs[i].dialog) << i;
    }

    // Choosing the item again shows the same dialog with what the user did in it; once closed,
    // the next choice builds it afresh.
    void one_of_each()
    {
        QFETCH(int, row);
        const MenuDialog& item = menu_dialogs[row];
        // The QPointer turns null when the dialog is deleted, which is how the closing is observed
        // further down.
        QPointer<FileDialog> first = choose(item);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(first->isWindow());
        QVERIFY(!first->isModal());
        QCOMPARE(first->parentWidget(), window_.get());
        QCOMPARE(child<QLabel>(first, "pathlabel")->toolTip(), native(dir_->path()));

        auto* dirs = child<QListWidget>(first, "Dir1");
        const QList<QListWidgetItem*> sub = dirs->findItems("sub", Qt::MatchExactly);
        QCOMPARE(sub.size(), 1);
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport. The
        // point is taken once, before the double click changes the folder.
        const QPoint at = dirs->visualItemRect(sub.first()).center();
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
        child<QLineEdit>(first, item.name_box)->setText("mine");

        QCOMPARE(choose(item), first.data());
        QCOMPARE(dialogs_named(item.dialog).size(), 1);
        QVERIFY(first->isVisible());
        QCOMPARE(child<QLineEdit>(first, item.name_box)->text(), QStringLiteral("mine"));
        QCOMPARE(child<QLabel>(first, "pathlabel")->toolTip(), native(dir_->path() + "/sub"));

        QTest::mouseClick(child<QPushButton>(first, "CancelButton"), Qt::LeftButton);
        // Deletion may wait for the event loop, so the check is retried while events are
        // processed.
        QTRY_VERIFY(first.isNull());
        FileDialog* again = choose(item);
        QVERIFY(again);
        // Neither "mine" nor the move into "sub" may survive the closing.
        QCOMPARE(child<QLineEdit>(again, item.name_box)->text(), QString::fromLatin1(item.initial_name));
        QCOMPARE(child<QLabel>(again, "pathlabel")->toolTip(), native(dir_->path()));
    }

    // All four at once, each its own; the start folder holds whatever the current folder is now.
    void all_four_at_once()
    {
        // A dialog that read the current folder on opening would show this one instead of the
        // start folder.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QList<FileDialog*> open;
        for (const MenuDialog& item : menu_dialogs)
            open.append(choose(item));
        QVERIFY(QDir::setCurrent(before));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(open[i] != nullptr);
            QVERIFY(open[i]->isVisible());
            QCOMPARE(child<QLabel>(open[i], "pathlabel")->toolTip(), native(dir_->path()));
        }
        // Rows 0 and 1 both call their edit "Text1", so this shows that typing in one dialog does
        // not reach the other.
        child<QLineEdit>(open[1], "Text1")->setText("one");
        QCOMPARE(child<QLineEdit>(open[0], "Text1")->text(), QStringLiteral("EAW.TM"));
        QCOMPARE(window_->findChildren<FileDialog*>().size(), 4);
    }

    // A map read through "Open map" shows on the overview at once, every pixel in its cell's
    // colour, without a "Refresh area" and without progress beyond the reading's; a height file
    // read through "Open elevaton" leaves the overview as it was.
    void open_map_shows_the_map_read()
    {
        // One byte for each of 640 x 320 cells.
        QByteArray codes(204800, Qt::Uninitialized);
        for (int i = 0; i < codes.size(); ++i)
            codes[i] = static_cast<char>((i % 640 * 5 + i / 640 * 11) % 59);  // base codes, all facing N
        QFile file(QDir(dir_->path()).filePath("varied.tm"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(codes), codes.size());
        file.close();
        // White beforehand, so a pixel of another colour afterwards must have been painted by the
        // reading.
        window_->overview().fill_box(1, 1, 640, 320, 0xFFFFFF);

        QPointer<FileDialog> open = choose(menu_dialogs[0]);
        QVERIFY(open);
        QListWidget* files = child<QListWidget>(open, "File1");
        files->setCurrentItem(files->findItems("varied.tm", Qt::MatchExactly).value(0));
        QCOMPARE(child<QLineEdit>(open, "Text1")->text(), QStringLiteral("varied.tm"));
        QTest::mouseClick(child<QPushButton>(open, "OKButton"), Qt::LeftButton);
        QTRY_VERIFY(open.isNull());
        // Cell (2, 1) is byte 1 of the file: (1 * 5 + 0 * 11) % 59 = 5.
        QCOMPARE(window_->state().terrain.cell(2, 1).code, std::uint8_t{5});
        const QImage shown = window_->overview().image();
        QCOMPARE(pixels_other_than(shown, 0xFFFFFFFF), 665 * 263);
        QCOMPARE(shown, paint_cells_in_turn(shown, window_->state().terrain, 1));
        QCOMPARE(window_->progress_bar().maximum_value(), 205000.0f);
        // The bar rests at the 204800 bytes read, 200 short of its maximum; a repaint that
        // advanced it would change this.
        QCOMPARE(window_->progress_bar().current_value(), 204800.0f);

        QFile heights(QDir(dir_->path()).filePath("h.hm"));
        QVERIFY(heights.open(QIODevice::WriteOnly));
        // Two bytes per cell, all 3, so the check below holds however the bytes are arranged.
        QCOMPARE(heights.write(QByteArray(409600, char(3))), 409600);
        heights.close();
        window_->overview().fill_box(1, 1, 640, 320, 0xFFFFFF);
        QPointer<FileDialog> open_heights = choose(menu_dialogs[2]);
        QListWidget* height_files = child<QListWidget>(open_heights, "File1");
        height_files->setCurrentItem(height_files->findItems("h.hm", Qt::MatchExactly).value(0));
        QTest::mouseClick(child<QPushButton>(open_heights, "OKButton"), Qt::LeftButton);
        QTRY_VERIFY(open_heights.isNull());
        QCOMPARE(window_->state().elevation.first(1, 1), std::uint8_t{3});
        QCOMPARE(pixels_other_than(window_->overview().image(), 0xFFFFFFFF), 0);
    }

    // A map opened from a folder of its own: every dialog then opens there, the save dialogs with
    // the names of the files last read or saved, and "Save map" through plain OK writes over the
    // map that was opened, never a new file in the working folder.
    void dialogs_open_beside_the_files_last_read_or_saved()
    {
        QTemporaryDir maps;
        QVERIFY(maps.isValid());
        const QString map_path = QDir(maps.path()).filePath("mine.tm");
        QVERIFY(write_file(map_path, QByteArray(204800, char(130))));
        const auto shown = [this](int row) {
            FileDialog* dialog = choose(menu_dialogs[row]);
            const QStringList seen{child<QLabel>(dialog, "pathlabel")->toolTip(),
                                   child<QLineEdit>(dialog, menu_dialogs[row].name_box)->text()};
            dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return seen;
        };
        const QString here = native(dir_->path()), there = native(maps.path());
        QCOMPARE(shown(1), (QStringList{here, "EAW.tm"}));

        use_file_dialog(*window_, "open", "dialog", {}, "Text1", native(map_path));
        QCOMPARE(window_->state().terrain.cell(1, 1).code, std::uint8_t{130});
        QCOMPARE(shown(0), (QStringList{there, "EAW.TM"}));
        QCOMPARE(shown(1), (QStringList{there, "mine.tm"}));
        // No height file yet: its dialogs open beside the map, with their own name.
        QCOMPARE(shown(2), (QStringList{there, "EAW16.hm"}));
        QCOMPARE(shown(3), (QStringList{there, "EAW16.hm"}));

        window_->document().apply_element(QRect(640, 320, 1, 1), 1, 1, std::nullopt);
        use_file_dialog(*window_, "Save_m", "Dialog1");
        const QByteArray saved = read_file(map_path);
        QCOMPARE(saved.size(), 204800);
        QCOMPARE(static_cast<std::uint8_t>(saved.at(204799)), window_->state().terrain.cell(640, 320).code);
        QVERIFY(saved.at(204799) != char(130));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(window_->state().map_saved, 1);

        // Heights saved elsewhere: their dialogs open there, the map's stay by the map.
        QTemporaryDir heights;
        QVERIFY(heights.isValid());
        use_file_dialog(*window_, "save_el", "Dialog3", {}, "Text2", native(QDir(heights.path()).filePath("h.hm")));
        QVERIFY(QFileInfo(QDir(heights.path()).filePath("h.hm")).isFile());
        QCOMPARE(shown(2), (QStringList{native(heights.path()), "EAW16.hm"}));
        QCOMPARE(shown(3), (QStringList{native(heights.path()), "h.hm"}));
        QCOMPARE(shown(1), (QStringList{there, "mine.tm"}));
    }

    // The main window ending (Yes to the warning) closes the dialogs with it.
    void exit_closes_the_dialogs()
    {
        QList<QPointer<FileDialog>> open;
        for (const MenuDialog& item : menu_dialogs)
            open.append(choose(item));
        // Has to exist before the trigger, because the warning is answered while the action is
        // still running.
        MessageBoxWatch boxes(QMessageBox::Yes);
        child<QAction>(window_.get(), "Exit")->trigger();
        QCOMPARE(boxes.count(), 1);
        // The window object is still owned by window_ here, so the dialogs vanish through the exit
        // itself and not through cleanup().
        for (const QPointer<FileDialog>& d : open)
            QTRY_VERIFY(d.isNull());
    }
};

QTEST_MAIN(MenuDialogsTest)
#include "test_menu_dialogs.moc"
