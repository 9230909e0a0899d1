// The file-system helper: what it reads from a regular file, and how it refuses everything else
// without blocking.

#include "files/FileSystem.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quarnel;
using namespace quarnel::test;

// Every test shares the one temporary folder, so a file written by one is still there for the
// next; each test therefore uses file names of its own. The folder goes with the object at the end
// of the run.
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
        // A negative `leading` sets no limit: this row expects all ten bytes.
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
        // The size is the file's, not the count of bytes returned: with `leading` 4, `bytes` holds
        // 4 while `size` is still 10.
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
        // This reason is the system's own text for the failed lookup, unlike the rows above, where
        // the file exists but has the wrong type.
        QTest::newRow("missing") << path("missing") << QStringLiteral("No such file or directory");
    }
    void refuses_what_is_not_a_regular_file()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // The special files are made here, chosen by the end of the path, so "missing" matches
        // neither branch and stays absent. An existing one is kept, because mkfifo and bind both
        // fail on a name already taken.
        if (file.endsWith(QLatin1String("fifo")) && !QFile::exists(file))
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        if (file.endsWith(QLatin1String("socket")) && !QFile::exists(file)) {
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The whole path and its closing zero must fit in `sun_path`; qstrncpy cuts a longer
            // one short, and bind would then create a different name.
            qstrncpy(address.sun_path, QFile::encodeName(file).constData(), sizeof address.sun_path);
            QCOMPARE(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            // Closing the descriptor leaves the name bound in the folder, so the path still leads
            // to a socket.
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
        // The shift is done in 64 bits, as 8 << 30 is 8589934592 and overflows an int.
        QVERIFY(big.resize(qint64{8} << 30));
        big.close();
        const FileRead read = read_regular_file(path("big"), {.refuse_above = 1 << 20});
        QVERIFY(!read.ok);
        // A refusal for size still reports the size it found, here far above the limit of 1 << 20,
        // or 1048576.
        QCOMPARE(read.size, qint64{8} << 30);
        QCOMPARE(read.reason, QStringLiteral("it is 8589934592 bytes long, more than the 1048576 it may be"));
    }

    void stamp_changes_with_the_content()
    {
        QVERIFY(write_file(path("stamped"), "one"));
        const auto first = file_stamp(path("stamped"));
        QVERIFY(first && first->regular);
        QCOMPARE(first->size, qint64{3});
        // An untouched file must give an equal stamp twice; otherwise the inequality below would
        // prove nothing.
        QCOMPARE(file_stamp(path("stamped")), first);
        // Replaced by another file of the same size: a new inode, so a new stamp.
        QVERIFY(write_file(path("other"), "two"));
        // The replacement was written while the old file still existed, so the two cannot share an
        // inode number. The old one must go before the rename, because QFile::rename does not
        // overwrite.
        QVERIFY(QFile::remove(path("stamped")));
        QVERIFY(QFile::rename(path("other"), path("stamped")));
        QVERIFY(file_stamp(path("stamped")) != first);
        QVERIFY(!file_stamp(path("nothing here")));
    }
};

QTEST_APPLESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
