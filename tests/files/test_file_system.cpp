// The file-system helper: what it reads from a regular file, how it refuses everything else
// without blocking, and how it tells a file changed by another program since it was read or saved;
// on Windows also how a save keeps the file and what it says when another program is in the way.

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

Q_DECLARE_METATYPE(quarnel::FileChange)

#ifdef _WIN32
namespace {

HANDLE open_shared(const QString& path, DWORD share)
{
    return ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                         GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What stays the same for one file whatever its names: its volume and index.
QByteArray identity(const QString& path)
{
    const HANDLE handle = open_shared(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known ? QByteArray::number(info.dwVolumeSerialNumber) + ':' + QByteArray::number(info.nFileIndexHigh) + ':'
                       + QByteArray::number(info.nFileIndexLow)
                 : QByteArray("<unknown>");
}

// The other program of the test below: holds the file open for itself alone until its input ends.
int hold_alone(const char* path)
{
    const HANDLE handle = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 3;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    ::CloseHandle(handle);
    return 0;
}

}  // namespace
#endif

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
#ifndef _WIN32
        QTest::newRow("FIFO") << path("fifo") << QStringLiteral("it is not a regular file but a FIFO");
        QTest::newRow("character device")
            << QStringLiteral("/dev/null") << QStringLiteral("it is not a regular file but a character device");
        QTest::newRow("socket") << path("socket") << QStringLiteral("it is not a regular file but a socket");
#else
        // Device names name the device in any folder and with any extension.
        const QString device = QStringLiteral("it is not a regular file but a device");
        QTest::newRow("NUL") << QStringLiteral("NUL") << device;
        QTest::newRow("CON in a folder") << path("CON") << device;
        QTest::newRow("COM1 with an extension") << path("com1.tm") << device;
        QTest::newRow("LPT9 with spaces") << path("lpt9 .hm") << device;
        QTest::newRow("the device space") << QStringLiteral("\\\\.\\PhysicalDrive0") << device;
#endif
        QTest::newRow("missing") << path("missing") << QStringLiteral("No such file or directory");
    }
    void refuses_what_is_not_a_regular_file()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        if (file.startsWith(QLatin1String("/dev/")) && !is_character_device(file))
            QSKIP(qPrintable(file + QStringLiteral(" is no character device here")));
#ifndef _WIN32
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
#endif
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
        QCOMPARE(file_stamp(path("stamped")), first);
        // Replaced by another file of the same size: a new inode, so a new stamp.
        QVERIFY(write_file(path("other"), "two"));
        QVERIFY(QFile::remove(path("stamped")));
        QVERIFY(QFile::rename(path("other"), path("stamped")));
        QVERIFY(file_stamp(path("stamped")) != first);
        QVERIFY(!file_stamp(path("nothing here")));
    }

#ifdef _WIN32
    // A device's name is refused by the save before anything is opened, as by the read.
    void a_save_refuses_a_device_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("NUL") << QStringLiteral("NUL");
        QTest::newRow("CON in a folder") << path("con");
        QTest::newRow("COM1 with an extension") << path("COM1.tm");
        QTest::newRow("AUX with another") << path("aux.hm.bak");
    }
    void a_save_refuses_a_device()
    {
        QFETCH(QString, file);
        const FileSave save = save_regular_file(file, QByteArray(16, 'x'));
        QVERIFY(!save.ok);
        QCOMPARE(save.reason, QStringLiteral("it is not a regular file but a device"));
        QCOMPARE(kind_of_special_file(file), QStringLiteral("a device"));
        // Nothing made by that name either.
        QVERIFY(!QDir(dir_.path()).entryList().contains(QFileInfo(file).fileName(), Qt::CaseInsensitive));
    }

    // Written in place: the same file under both its names afterwards, its tail past the new
    // bytes kept.
    void a_save_in_place_keeps_the_file()
    {
        const QByteArray old = random_bytes(1, 4096);
        QVERIFY(write_file(path("kept.hm"), old));
        QVERIFY(::CreateHardLinkW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path("other name")).utf16()),
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path("kept.hm")).utf16()), nullptr));
        const QByteArray before = identity(path("kept.hm"));
        const QByteArray leading = random_bytes(2, 1000);
        const FileSave save = save_regular_file(path("kept.hm"), leading);
        QVERIFY2(save.ok, qPrintable(save.reason));
        QCOMPARE(identity(path("kept.hm")), before);
        const QByteArray expected = leading + old.mid(leading.size());
        QCOMPARE(read_file(path("kept.hm")), expected);
        QCOMPARE(read_file(path("other name")), expected);
    }

    // A write that fails half-way, on a disk that fills up, leaves the file as it was: the bytes
    // before put back, its old size again. QUARNEL_SMALL_DISK names a folder on a small disk of
    // its own (windows/stage.sh gives one); Windows has no way for a test to fill a disk safely.
    void a_failed_write_is_rolled_back()
    {
        const QString disk = qEnvironmentVariable("QUARNEL_SMALL_DISK");
        if (disk.isEmpty())
            QSKIP("QUARNEL_SMALL_DISK names no small disk to fill");
        QTemporaryDir folder(disk + QStringLiteral("/quarnel-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("full.tm"));
        const QByteArray old = random_bytes(3, 4096);
        QVERIFY(write_file(file, old));
        // Every free byte taken, then the file grown past its end.
        QFile filler(folder.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {}
        filler.close();
        const FileSave save = save_regular_file(file, random_bytes(4, 1 << 20));
        QVERIFY(!save.ok);
        QCOMPARE(save.reason,
                 QString::fromLocal8Bit(std::strerror(ENOSPC)) + QStringLiteral("; the file was left as it was"));
        QCOMPARE(read_file(file), old);
    }

    // Another program that keeps the file to itself: the read and the save say so, and the file
    // stays as it was.
    void a_file_another_program_holds_says_so()
    {
        const QByteArray old = random_bytes(5, 2048);
        QVERIFY(write_file(path("held.tm"), old));
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-alone"), QDir::toNativeSeparators(path("held.tm"))});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

        const QString reason = QStringLiteral(
            "another program has the file open and lets no other program use it; close it there and try again");
        const FileSave save = save_regular_file(path("held.tm"), QByteArray(2048, 'x'));
        const FileRead read = read_regular_file(path("held.tm"));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY(!save.ok);
        QCOMPARE(save.reason, reason);
        QVERIFY(!read.ok);
        QCOMPARE(read.reason, reason);
        QCOMPARE(read_file(path("held.tm")), old);
    }
#endif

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

int main(int argc, char* argv[])
{
#ifdef _WIN32
    if (argc == 3 && std::strcmp(argv[1], "--hold-alone") == 0)
        return hold_alone(argv[2]);
#endif
    QCoreApplication app(argc, argv);
    TestFileSystem test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_file_system.moc"
