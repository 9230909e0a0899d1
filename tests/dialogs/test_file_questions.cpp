// The questions asked around the files through the real dialogs: a file opened beside the copy
// that an interrupted save left of its old contents, and a file saved over after another program
// changed it since it was read.

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Windows.h"
#include "ui/main/MainWindow.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quarnel;
using namespace quarnel::test;

namespace {

struct Kind {
    const char* file;
    qint64 size;
    const char* open_item;
    const char* open_dialog;
    const char* save_item;
    const char* save_dialog;
    const char* save_name_box;
};
const Kind kMap{"EAW.tm", map_file_size, "open", "dialog", "Save_m", "Dialog1", "Text1"};
const Kind kHeights{"EAW16.hm", elevation_file_size, "open_el", "Dialog2", "save_el", "Dialog3", "Text2"};

// Bytes of the size whose cells the map reader keeps as they are (base codes 0 to 58 facing N,
// any height byte).
QByteArray file_bytes(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 59);
    return bytes;
}

// What the editor holds of the file's kind, as the file would hold it.
QByteArray held(MainWindow& w, const Kind& kind)
{
    const EditorState& s = w.state();
    if (kind.size == map_file_size)
        return encode_map(s.terrain);
    return encode_heights(s.elevation).toByteArray();
}

}  // namespace

Q_DECLARE_METATYPE(const Kind*)

class TestFileQuestions : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        files_ = std::make_unique<QTemporaryDir>();
        QVERIFY(files_->isValid());
        window_ = started_window_in(dir_.path());
        child<QAction>(*window_, "newmap").trigger();
    }
    void cleanup() { window_.reset(); }

    void a_kept_copy_is_offered_before_the_file_is_read_data();
    void a_kept_copy_is_offered_before_the_file_is_read();
    void save_asks_before_writing_over_a_file_changed_since_data();
    void save_asks_before_writing_over_a_file_changed_since();

private:
    QString path(const Kind& kind) const { return files_->filePath(QString::fromLatin1(kind.file)); }

    QTemporaryDir dir_;                     // the working folder
    std::unique_ptr<QTemporaryDir> files_;  // where the files are, a folder of each test's own
    std::unique_ptr<MainWindow> window_;
};

void TestFileQuestions::a_kept_copy_is_offered_before_the_file_is_read_data()
{
    QTest::addColumn<const Kind*>("kind");
    QTest::addColumn<int>("answer");
    // What the editor holds afterwards: the old contents, the file as it stood, or nothing of it.
    QTest::addColumn<QString>("read");
    QTest::newRow("map, Restore") << &kMap << int{QMessageBox::Yes} << "old";
    QTest::newRow("map, Open as it is") << &kMap << int{QMessageBox::Discard} << "mixed";
    QTest::newRow("map, Cancel") << &kMap << int{QMessageBox::Cancel} << "";
    QTest::newRow("heights, Restore") << &kHeights << int{QMessageBox::Yes} << "old";
    QTest::newRow("heights, Cancel") << &kHeights << int{QMessageBox::Cancel} << "";
}

// A save in place that stopped half way leaves the file part old, part new, and a complete copy
// of the old contents beside it, ".NAME.~old" (made here as the save makes it).
void TestFileQuestions::a_kept_copy_is_offered_before_the_file_is_read()
{
#ifdef Q_OS_WIN
    QSKIP("saves on Windows keep no copy of a file's old contents beside it");
#endif
    QFETCH(const Kind*, kind);
    QFETCH(int, answer);
    QFETCH(QString, read);
    const QByteArray old_bytes = file_bytes(kind->size, 1);
    QByteArray mixed = old_bytes;
    mixed.replace(0, kind->size / 2, file_bytes(kind->size / 2, 2));
    const QString file = path(*kind);
    const QString copy = files_->filePath(QStringLiteral(".%1.~old").arg(QLatin1String(kind->file)));
    QVERIFY(write_file(file, mixed));
    QVERIFY(write_file(copy, old_bytes));
    const QByteArray before = held(*window_, *kind);

    MessageBoxAnswer box(static_cast<QMessageBox::StandardButton>(answer));
    use_file_dialog(*window_, kind->open_item, kind->open_dialog, {}, "Text1", QDir::toNativeSeparators(file));
    QVERIFY(box.seen.seen);
    QCOMPARE(box.seen.title, QStringLiteral("Interrupted save"));
    QCOMPARE(box.seen.text,
             QStringLiteral("A save of \"%1\" was interrupted, and the file may hold part of its old contents and part "
                            "of the new. A complete copy of the old contents, %2 bytes, stands beside it as \"%3\".\n\n"
                            "Restore the file from the copy, or open the file as it is and remove the copy?")
                 .arg(QDir::toNativeSeparators(file),
                      kind->size == map_file_size ? QStringLiteral("204,800") : QStringLiteral("409,600"),
                      QDir::toNativeSeparators(copy)));
    QCOMPARE(box.seen.buttons, QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(box.seen.default_button, QMessageBox::Yes);

    if (read == QLatin1String("old")) {
        QCOMPARE(read_file(file), old_bytes);
        QCOMPARE(held(*window_, *kind), old_bytes);
    } else if (read == QLatin1String("mixed")) {
        QCOMPARE(read_file(file), mixed);
        QCOMPARE(held(*window_, *kind), mixed);
    } else {
        // Nothing read, and both files stand as they were for a later answer.
        QCOMPARE(held(*window_, *kind), before);
        QCOMPARE(read_file(file), mixed);
        QCOMPARE(read_file(copy), old_bytes);
        return;
    }
    QVERIFY(!QFile::exists(copy));
    // What was read is saved work, and saves of the file go through again.
    QCOMPARE(kind->size == map_file_size ? window_->state().map_saved : window_->state().elevation_saved, 1);
    use_file_dialog(*window_, kind->save_item, kind->save_dialog);
    QCOMPARE(read_file(file), held(*window_, *kind));
}

void TestFileQuestions::save_asks_before_writing_over_a_file_changed_since_data()
{
    QTest::addColumn<const Kind*>("kind");
    QTest::addColumn<QString>("change");  // what another program does to the file after it was read
    QTest::addColumn<int>("answer");      // to the question, when one is asked
    QTest::addColumn<bool>("asks");
    const int overwrite = QMessageBox::Save, cancel = QMessageBox::Cancel;
    QTest::newRow("map, nothing changed") << &kMap << "none" << cancel << false;
    QTest::newRow("map, its time, Overwrite") << &kMap << "time" << overwrite << true;
    QTest::newRow("map, its time, Cancel") << &kMap << "time" << cancel << true;
    QTest::newRow("map, its size, Cancel") << &kMap << "size" << cancel << true;
    QTest::newRow("map, another file in its place, Overwrite") << &kMap << "file" << overwrite << true;
    QTest::newRow("map, saved under another name") << &kMap << "elsewhere" << cancel << false;
    QTest::newRow("heights, its time, Cancel") << &kHeights << "time" << cancel << true;
    QTest::newRow("heights, another file in its place, Cancel") << &kHeights << "file" << cancel << true;
}

// The other program's change has its bytes; Overwrite writes the editor's over them and Cancel
// keeps them, with the work still unsaved and the dialog open.
void TestFileQuestions::save_asks_before_writing_over_a_file_changed_since()
{
    QFETCH(const Kind*, kind);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    const QString file = path(*kind);
    QVERIFY(write_file(file, file_bytes(kind->size, 3)));
    use_file_dialog(*window_, kind->open_item, kind->open_dialog, {}, "Text1", QDir::toNativeSeparators(file));
    QCOMPARE(held(*window_, *kind), file_bytes(kind->size, 3));
    // The editor's work: cell (640, 320) laid with element 5, height 7.
    window_->document().apply_element(QRect(640, 320, 1, 1), 1, 5, std::uint8_t{7});
    QVERIFY(held(*window_, *kind) != file_bytes(kind->size, 3));

    QByteArray theirs = file_bytes(kind->size, 4);
    if (change == QLatin1String("time")) {
        // The same bytes, a day later: what a program that rewrote them leaves.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QDateTime later = f.fileTime(QFileDevice::FileModificationTime).addDays(1);
        QVERIFY(f.setFileTime(later, QFileDevice::FileModificationTime));
        theirs = file_bytes(kind->size, 3);
    } else if (change == QLatin1String("size")) {
        theirs = file_bytes(kind->size + 10, 3);
        QVERIFY(write_file(file, theirs));
    } else if (change == QLatin1String("file")) {
        // A new file of the same size put in its place, as a program that saves by renaming does.
        const QString beside = file + QStringLiteral(".new");
        QVERIFY(write_file(beside, theirs));
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(beside, file));
    } else {
        theirs = file_bytes(kind->size, 3);
    }
    const QString target = change == QLatin1String("elsewhere") ? files_->filePath(QStringLiteral("other")) : file;

    MessageBoxWatch boxes(static_cast<QMessageBox::StandardButton>(answer));
    use_file_dialog(*window_, kind->save_item, kind->save_dialog, {}, kind->save_name_box,
                    change == QLatin1String("elsewhere") ? QStringLiteral("other") : QString());
    QCOMPARE(boxes.count(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(boxes.last().title, QStringLiteral("File changed"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("\"%1\" was changed by another program since it was read or saved here. Overwrite it?")
                     .arg(QDir::toNativeSeparators(file)));
        QCOMPARE(boxes.last().buttons, QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(boxes.last().default_button, QMessageBox::Cancel);
    }
    const bool written = !asks || answer == QMessageBox::Save;
    const QByteArray mine = held(*window_, *kind);
    QByteArray expected_there = written ? mine : theirs;
    // A longer file keeps its bytes past the game file's.
    if (written && theirs.size() > kind->size && target == file)
        expected_there += theirs.mid(kind->size);
    QCOMPARE(read_file(target), expected_there);
    if (target != file)
        QCOMPARE(read_file(file), theirs);
    QCOMPARE(kind->size == map_file_size ? window_->state().map_saved : window_->state().elevation_saved,
             written ? 1 : 0);

    // Once written, what is on the disk is what the editor knows: the next save asks nothing.
    if (written) {
        MessageBoxWatch again;
        use_file_dialog(*window_, kind->save_item, kind->save_dialog);
        QCOMPARE(again.count(), 0);
    }
}

QTEST_MAIN(TestFileQuestions)
#include "test_file_questions.moc"
