// Files as the desktop hands them over: dropped on any of the program's windows, told apart by
// their size, and the recent files at the end of the File menu, kept between runs.

#include "files/SettingsFile.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OverviewCanvas.h"
#include "ui/main/StatusLine.h"
#include "ui/widgets/RecentFilesMenu.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// A drag of these files over the widget and the drop, as the window system delivers them; true
// when the window took the drag.
bool drop_files(QWidget& target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    data.setText(paths.join(QLatin1Char('\n')));
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    // The files are read once the drop is over.
    QCoreApplication::processEvents();
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace

class TestDroppedAndRecentFiles : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // A settings file of each test's own, so that the recent files start empty.
        settings_ = std::make_unique<QTemporaryDir>();
        SettingsFile::use_for_program(settings_->filePath(QStringLiteral("quarnel.conf")));
        window_ = started_window_in(dir_.path());
        QVERIFY(write_file(path("a.tm"), QByteArray(204800, char(2))));
        QVERIFY(write_file(path("b.hm"), QByteArray(409600, char(9))));
        // Names that lie about their kind: the size tells.
        QVERIFY(write_file(path("map.hm.orig"), QByteArray(204800, char(3))));
        QVERIFY(write_file(path("heights.tm"), QByteArray(409600, char(11))));
        QVERIFY(write_file(path("odd.bin"), QByteArray(1000, char(1))));
    }
    void cleanup() { window_.reset(); }

    void files_dropped_on_any_window_are_read_data();
    void files_dropped_on_any_window_are_read();
    void refused_drops_read_nothing_data();
    void refused_drops_read_nothing();
    void no_drop_is_taken_while_a_box_asks();
    void recent_files_follow_the_file_menu();
    void a_recent_file_that_has_gone_is_dropped();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The window of that name, opened from its menu item; for a dialog, its name box.
    QWidget& target(const QString& name)
    {
        const std::pair<const char*, const char*> items[]
            = {{"Form2", "mapzoom"}, {"Form4", "elzoom"}, {"Dialog1", "Save_m"}, {"MapView", "mapview"}};
        if (name == QLatin1String("Form1"))
            return *window_;
        if (name == QLatin1String("Picture2"))
            return window_->overview();
        child<QAction>(*window_, "newmap").trigger();
        for (const auto& [window_name, item] : items)
            if (name == QLatin1String(window_name))
                child<QAction>(*window_, item).trigger();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return name == QLatin1String("Dialog1") ? child<QWidget>(*top, "Text1") : *top;
        qFatal("no window %s", qPrintable(name));
    }
    QStringList file_menu_texts() const
    {
        QStringList texts;
        for (QAction* item : child<QMenu>(*window_, "File").actions())
            texts.append(item->isSeparator() ? QStringLiteral("--") : item->text());
        return texts;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> settings_;
    std::unique_ptr<MainWindow> window_;
};

void TestDroppedAndRecentFiles::files_dropped_on_any_window_are_read_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("code");            // of cell (640, 320) afterwards
    QTest::addColumn<int>("height");          // its second height byte afterwards
    QTest::addColumn<QStringList>("status");  // the status line's files afterwards
    // After New map (the windows other than Form1 open with one): code 130, heights 0.
    QTest::newRow("Form1, map then heights")
        << "Form1" << QStringList{"a.tm", "b.hm"} << 2 << 9 << QStringList{"Map: a.tm", "Heights: b.hm"};
    QTest::newRow("the overview, heights then map")
        << "Picture2" << QStringList{"b.hm", "a.tm"} << 2 << 9 << QStringList{"Map: a.tm", "Heights: b.hm"};
    QTest::newRow("Form2, the heights alone")
        << "Form2" << QStringList{"b.hm"} << 130 << 9 << QStringList{"Map: new map *", "Heights: b.hm"};
    QTest::newRow("Form4, names that lie") << "Form4" << QStringList{"heights.tm", "map.hm.orig"} << 3 << 11
                                           << QStringList{"Map: map.hm.orig", "Heights: heights.tm"};
    QTest::newRow("Dialog1's name box, the map alone")
        << "Dialog1" << QStringList{"a.tm"} << 2 << 0 << QStringList{"Map: a.tm", "Heights: no file *"};
    QTest::newRow("MapView") << "MapView" << QStringList{"map.hm.orig", "b.hm"} << 3 << 9
                             << QStringList{"Map: map.hm.orig", "Heights: b.hm"};
}

void TestDroppedAndRecentFiles::files_dropped_on_any_window_are_read()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(int, code);
    QFETCH(int, height);
    QFETCH(QStringList, status);
    QWidget& on = this->target(target);
    const QString typed = target == QLatin1String("Dialog1") ? static_cast<QLineEdit&>(on).text() : QString();
    QStringList paths;
    for (const QString& file : files)
        paths.append(path(file));

    MessageBoxWatch boxes;
    QVERIFY(drop_files(on, paths));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(int{window_->state().terrain.cell(640, 320).code}, code);
    QCOMPARE(int{window_->state().elevation.second(640, 320)}, height);
    // Read as the Open dialogs read: saved work; and the path is not typed into a box it fell on.
    QCOMPARE((QStringList{child<QLabel>(window_->status_line(), "mapfile").text(),
                          child<QLabel>(window_->status_line(), "heightsfile").text()}),
             status);
    if (target == QLatin1String("Dialog1"))
        QCOMPARE(static_cast<QLineEdit&>(on).text(), typed);
}

void TestDroppedAndRecentFiles::refused_drops_read_nothing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("a size of neither kind")
        << QStringList{"a.tm", "odd.bin"}
        << "cannot tell whether \"%1odd.bin\" is a map or a height file: it is 1,000 bytes, where a map has "
           "204,800 and a height file 409,600, and its name ends in neither .tm nor .hm";
    QTest::newRow("two maps") << QStringList{"a.tm", "map.hm.orig"}
                              << "\"%1a.tm\" and \"%1map.hm.orig\" are both maps: one map and one height file at most";
    QTest::newRow("three files") << QStringList{"a.tm", "b.hm", "heights.tm"}
                                 << "3 files cannot be opened at once: one map and one height file at most";
}

// Nothing of a drop that cannot be told apart is read: the message says why, naming the files.
void TestDroppedAndRecentFiles::refused_drops_read_nothing()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QStringList paths;
    for (const QString& file : files)
        paths.append(path(file));
    const QByteArray before = content_snapshot(window_->state());
    MessageBoxWatch boxes;
    QVERIFY(drop_files(*window_, paths));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.only_error_boxes());
    QCOMPARE(boxes.last().text, message.arg(QDir::toNativeSeparators(dir_.path() + QLatin1Char('/'))));
    QVERIFY(content_snapshot(window_->state()) == before);
}

// A drop while a box waits for an answer (here the exit's warning) is not taken: no read begins
// inside another command.
void TestDroppedAndRecentFiles::no_drop_is_taken_while_a_box_asks()
{
    const QByteArray before = content_snapshot(window_->state());
    bool taken = true;
    ModalWatch<QMessageBox> during([&](QMessageBox& box) {
        taken = drop_files(*window_, {path("a.tm")});
        box.button(QMessageBox::No)->click();
    });
    child<QAction>(*window_, "Exit").trigger();
    QCoreApplication::processEvents();
    QVERIFY(!taken);
    QVERIFY(window_->isVisible());
    QVERIFY(content_snapshot(window_->state()) == before);
    // Once it is answered, drops are taken again.
    QVERIFY(drop_files(*window_, {path("a.tm")}));
    QCOMPARE(window_->state().terrain.cell(1, 1).code, std::uint8_t{2});
}

// The files read or saved, newest first, after the Part's items and a separator; an item opens
// its file, which goes first again; only the last eight stay, and they are there in the next run.
void TestDroppedAndRecentFiles::recent_files_follow_the_file_menu()
{
    const QStringList part{"New map", "Open map", "Open elevaton", "Save map", "Save elevation", "Exit"};
    QCOMPARE(file_menu_texts(), part);

    use_file_dialog(*window_, "open", "dialog", QStringLiteral("a.tm"));
    use_file_dialog(*window_, "open_el", "Dialog2", QStringLiteral("b.hm"));
    use_file_dialog(*window_, "Save_m", "Dialog1", {}, "Text1", QStringLiteral("c.tm"));
    const QString folder = QDir::toNativeSeparators(dir_.path() + QLatin1Char('/'));
    const QStringList three{"--", "&1 Map: " + folder + "c.tm", "&2 Heights: " + folder + "b.hm",
                            "&3 Map: " + folder + "a.tm"};
    QCOMPARE(file_menu_texts(), part + three);

    // The third opens a.tm, over the c.tm the map holds now.
    window_->document().apply_element(QRect(1, 1, 1, 1), 1, 5, std::nullopt);
    child<QAction>(*window_, "recentfile3").trigger();
    QCOMPARE(window_->state().terrain.cell(1, 1).code, std::uint8_t{2});
    QCOMPARE(file_menu_texts().mid(7), (QStringList{"&1 Map: " + folder + "a.tm", "&2 Map: " + folder + "c.tm",
                                                    "&3 Heights: " + folder + "b.hm"}));

    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("m%1.tm").arg(i);
        QVERIFY(write_file(path(name), QByteArray(204800, char(i))));
        use_file_dialog(*window_, "open", "dialog", name);
    }
    const QStringList eight = file_menu_texts().mid(7);
    QCOMPARE(eight.size(), 8);
    QCOMPARE(eight.first(), "&1 Map: " + folder + "m9.tm");
    QCOMPARE(eight.last(), "&8 Map: " + folder + "m2.tm");

    // A menu of their own, as another window's File menu carries, holds the same items alone.
    QMenu own;
    new RecentFilesMenu(own, window_->session().files(), window_->progress(), *window_, RecentFilesMenu::Place::Alone);
    QStringList alone;
    for (QAction* item : own.actions())
        alone.append(item->text());
    QCOMPARE(alone, eight);
    QVERIFY(own.isEnabled());

    // A file with "&" in its name shows it as it is.
    QVERIFY(write_file(path("a&b.tm"), QByteArray(204800, char(2))));
    use_file_dialog(*window_, "open", "dialog", QStringLiteral("a&b.tm"));
    QCOMPARE(child<QAction>(*window_, "recentfile1").text(), "&1 Map: " + folder + "a&&b.tm");

    // The next run finds them.
    const QStringList kept = file_menu_texts();
    window_->state().map_saved = 1;
    window_->state().elevation_saved = 1;
    window_.reset();
    window_ = started_window_in(dir_.path());
    QCOMPARE(file_menu_texts(), kept);
}

void TestDroppedAndRecentFiles::a_recent_file_that_has_gone_is_dropped()
{
    use_file_dialog(*window_, "open", "dialog", QStringLiteral("a.tm"));
    use_file_dialog(*window_, "open_el", "Dialog2", QStringLiteral("b.hm"));
    QVERIFY(QFile::remove(path("a.tm")));
    window_->document().apply_element(QRect(1, 1, 1, 1), 1, 5, std::nullopt);
    const QByteArray before = content_snapshot(window_->state());
    MessageBoxWatch boxes;
    child<QAction>(*window_, "recentfile2").trigger();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.only_error_boxes());
    QCOMPARE(boxes.last().text, QStringLiteral("\"%1\" is no longer there, and is taken off the recent files.")
                                    .arg(QDir::toNativeSeparators(path("a.tm"))));
    QVERIFY(content_snapshot(window_->state()) == before);
    const QString folder = QDir::toNativeSeparators(dir_.path() + QLatin1Char('/'));
    QCOMPARE(file_menu_texts().mid(6), (QStringList{"--", "&1 Heights: " + folder + "b.hm"}));

    // The last gone too: the File menu is the menu's own items again, a menu of their own disabled.
    QMenu own;
    new RecentFilesMenu(own, window_->session().files(), window_->progress(), *window_, RecentFilesMenu::Place::Alone);
    QVERIFY(QFile::remove(path("b.hm")));
    child<QAction>(*window_, "recentfile1").trigger();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(file_menu_texts().size(), 6);
    QVERIFY(own.actions().isEmpty());
    QVERIFY(!own.isEnabled());
}

QTEST_MAIN(TestDroppedAndRecentFiles)
#include "test_dropped_and_recent_files.moc"
