// The file-system helper: what it reads from a regular file, how it refuses everything else
// without blocking, and how it tells a file changed by another program since it was read or saved.

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quarnel;
using namespace quarnel::test;

Q_DECLARE_METATYPE(quarnel::FileChange)

class TestFileSystem : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void reads_a_regular_file_data()
    {
        QTest::addColumn<qint64>("leading");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("whole") << qint64{-1} << QByteArray("0123456789");
        QTest::newRow("leading bytes") << qint64{4} << QByteArray("0123");
        QTest::newRow("more than there is") << qint64{100} << QByteArray("0123456789");
    }
    void reads_a_regular_file()
    {
        QFETCH(qint64, leading);
        QFETCH(QByteArray, expected);
        QVERIFY(write_file(path("ten"), "0123456789"));
        const FileRead read = read_regular_file(path("ten"), {.leading = leading});
        QVERIFY2(read.ok, qPrintable(read.reason));
        QCOMPARE(read.bytes, expected);
        QCOMPARE(read.size, qint64{10});
    }

    void refuses_what_is_not_a_regular_file_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << dir_.path() << QStringLiteral("it is not a regular file but a folder");
        QTest::newRow("FIFO") << path("fifo") << QStringLiteral("it is not a regular file but a FIFO");
        QTest::newRow("character device")
            << QStringLiteral("/dev/null") << QStringLiteral("it is not a regular file but a character device");
        QTest::newRow("socket") << path("socket") << QStringLiteral("it is not a regular file but a socket");
        QTest::newRow("missing") << path("missing") << QStringLiteral("No such file or directory");
    }
    void refuses_what_is_not_a_regular_file()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        if (file.startsWith(QLatin1String("/dev/")) && !is_character_device(file))
            QSKIP(qPrintable(file + QStringLiteral(" is no character device here")));
        if (file.endsWith(QLatin1String("fifo")) && !QFile::exists(file))
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        if (file.endsWith(QLatin1String("socket")) && !QFile::exists(file)) {
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(file).constData(), sizeof address.sun_path);
            QCOMPARE(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            close(s);
        }
        // A FIFO with no writer would hold a blocking open for ever; this returns at once.
        const FileRead read = read_regular_file(file);
        QVERIFY(!read.ok);
        QCOMPARE(read.reason, reason);
        QVERIFY(read.bytes.isEmpty());
    }

    void refuses_a_file_above_the_size_before_reading_it()
    {
        // Sparse: 8 GiB on the books, nothing on the disk; reading it would take many seconds.
        QFile big(path("big"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64{8} << 30));
        big.close();
        const FileRead read = read_regular_file(path("big"), {.refuse_above = 1 << 20});
        QVERIFY(!read.ok);
        QCOMPARE(read.size, qint64{8} << 30);
        QCOMPARE(read.reason, QStringLiteral("it is 8589934592 bytes long, more than the 1048576 it may be"));
    }

    void stamp_changes_with_the_content()
    {
        QVERIFY(write_file(path("stamped"), "one"));
        const auto first = file_stamp(path("stamped"));
        QVERIFY(first && first->regular);
        QCOMPARE(first->size, qint64{3});
        QCOMPARE(file_stamp(path("stamped")), first);
        // Replaced by another file of the same size: a new inode, so a new stamp.
        QVERIFY(write_file(path("other"), "two"));
        QVERIFY(QFile::remove(path("stamped")));
        QVERIFY(QFile::rename(path("other"), path("stamped")));
        QVERIFY(file_stamp(path("stamped")) != first);
        QVERIFY(!file_stamp(path("nothing here")));
    }

    // The stamp a read or a save gives is that of the file as it was then; any change another
    // program makes after it shows, however small, and the editor's own save gives a new stamp.
    void changes_since_a_read_or_a_save_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<FileChange>("told");
        QTest::newRow("untouched") << "none" << FileChange::none;
        QTest::newRow("a byte more") << "size" << FileChange::changed;
        QTest::newRow("its time set an hour back") << "time" << FileChange::changed;
        QTest::newRow("replaced by another file of the same size and time") << "file" << FileChange::changed;
        QTest::newRow("removed") << "removed" << FileChange::removed;
        QTest::newRow("saved again by the editor") << "saved" << FileChange::none;
    }
    void changes_since_a_read_or_a_save()
    {
        QFETCH(QString, change);
        QFETCH(FileChange, told);
        const QString map = path("EAW.tm");
        const QString heights = path("EAW16.hm");
        const QByteArray map_bytes(map_file_size, char(130));
        const QByteArray height_bytes = random_bytes(40, elevation_file_size);
        // A time of whole seconds, that a replacement can be given exactly.
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        for (const auto& [file, bytes] : {std::pair{map, map_bytes}, std::pair{heights, height_bytes}}) {
            QVERIFY(write_file(file, bytes));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        EditorState state;
        start_up(state);
        NullProgressSink none;
        RecordingReporter messages;
        FileStamp map_read;
        FileStamp heights_saved;
        QVERIFY(read_map_file(map, state, none, messages, map_read));
        QVERIFY(write_elevation_file(heights, state, none, messages, heights_saved));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(map_read, *file_stamp(map));
        QCOMPARE(heights_saved, *file_stamp(heights));

        for (const QString& file : {map, heights}) {
            QFile f(file);
            if (change == u"size") {
                QVERIFY(f.open(QIODevice::Append) && f.write("x") == 1);
            } else if (change == u"time") {
                QVERIFY(f.open(QIODevice::ReadWrite)
                        && f.setFileTime(time.addSecs(-3600), QFileDevice::FileModificationTime));
            } else if (change == u"file") {
                QVERIFY(write_file(path("new"), read_file(file)));
                QFile made(path("new"));
                QVERIFY(made.open(QIODevice::ReadWrite) && made.setFileTime(time, QFileDevice::FileModificationTime));
                made.close();
                QVERIFY(QFile::remove(file) && QFile::rename(path("new"), file));
            } else if (change == u"removed") {
                QVERIFY(QFile::remove(file));
            }
        }
        FileStamp map_saved = map_read;
        if (change == u"saved") {
            QVERIFY(write_map_file(map, state, none, messages, map_saved));
            QVERIFY(map_saved != map_read);  // a new file took the old one's place
        }
        QCOMPARE(change_since(map, map_saved), told);
        QCOMPARE(change_since(heights, heights_saved), change == u"saved" ? FileChange::none : told);
    }
};

QTEST_APPLESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
