// What both game files do when things go wrong: short files, failing reads and writes, saves that
// fail part-way, files in the way, permissions, and saving over a longer file.

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace quarnel;
using namespace quarnel::test;

namespace {

enum class Kind { map, elevation };

qint64 size_of(Kind kind) { return kind == Kind::map ? map_file_size : elevation_file_size; }

bool read_path(Kind kind, const QString& path, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    return kind == Kind::map ? read_map_file(path, state, progress, messages)
                             : read_elevation_file(path, state, progress, messages);
}

bool write_path(Kind kind, const QString& path, EditorState& state, MessageReporter& messages)
{
    NullProgressSink none;
    return kind == Kind::map ? write_map_file(path, state, none, messages)
                             : write_elevation_file(path, state, none, messages);
}

bool read_device(Kind kind, QIODevice& device, EditorState& state, MessageReporter& messages)
{
    NullProgressSink none;
    return kind == Kind::map ? read_map(device, QStringLiteral("device"), state, none, messages)
                             : read_elevation(device, QStringLiteral("device"), state, none, messages);
}

std::int16_t saved_flag(Kind kind, const EditorState& state)
{
    return kind == Kind::map ? state.map_saved : state.elevation_saved;
}

// Loads random contents of the kind into the state and gives the bytes a save must then write.
QByteArray load_random(Kind kind, EditorState& state, quint32 seed)
{
    start_up(state);
    QByteArray bytes = random_bytes(seed, size_of(kind));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    RecordingReporter messages;
    if (!read_device(kind, in, state, messages))
        return {};
    return bytes;
}

void add_kinds()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("map") << Kind::map;
    QTest::newRow("elevation") << Kind::elevation;
}

QString file_name(Kind kind) { return kind == Kind::map ? QStringLiteral("EAW.tm") : QStringLiteral("EAW16.hm"); }

}  // namespace

Q_DECLARE_METATYPE(Kind)

class FileSafetyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
    QStringList entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private slots:
    // Each case gets a folder of its own, so that a leftover temporary file shows.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void short_file_is_refused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("through_device");
        QTest::addColumn<QString>("held");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            const qint64 whole = size_of(kind);
            QTest::addRow("%s, empty", k) << kind << qint64(0) << false << "0";
            QTest::addRow("%s, one byte", k) << kind << qint64(1) << false << "1";
            QTest::addRow("%s, one byte short", k)
                << kind << whole - 1 << false << (kind == Kind::map ? "204,799" : "409,599");
            QTest::addRow("%s, half, device", k)
                << kind << whole / 2 << true << (kind == Kind::map ? "102,400" : "204,800");
        }
    }
    void short_file_is_refused()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, size);
        QFETCH(bool, through_device);
        QFETCH(QString, held);
        EditorState state;
        load_random(Kind::map, state, 1);
        load_random(Kind::elevation, state, 2);
        state.map_saved = 1;
        const QByteArray before = snapshot(state);

        QByteArray bytes = random_bytes(3, size);
        RecordingReporter messages;
        ProgressRecorder sink;
        bool ok = true;
        QString name = QStringLiteral("device");
        if (through_device) {
            QBuffer in(&bytes);
            QVERIFY(in.open(QIODevice::ReadOnly));
            NullProgressSink none;
            ok = read_device(kind, in, state, messages);
        } else {
            name = path(file_name(kind));
            QVERIFY(write_file(name, bytes));
            ok = read_path(kind, name, state, sink, messages);
            QCOMPARE(sink.value_count(), 0);
        }
        QVERIFY(!ok);
        QCOMPARE(snapshot(state), before);
        const QString needed = kind == Kind::map ? QStringLiteral("204,800") : QStringLiteral("409,600");
        QCOMPARE(messages.messages, QStringList{QStringLiteral("The file \"%1\" holds %2 bytes where %3 are needed.")
                                                    .arg(QDir::toNativeSeparators(name), held, needed)});
    }

    // A device that fails half-way, and files that cannot be opened: nothing changes, and the
    // message names the file and the reason.
    void failed_read_changes_nothing_data() { add_kinds(); }
    void failed_read_changes_nothing()
    {
        QFETCH(Kind, kind);
        EditorState state;
        const QByteArray old = load_random(kind, state, 4);
        const QByteArray before = snapshot(state);
        RecordingReporter messages;

        FailingDevice device(random_bytes(5, size_of(kind)), size_of(kind) / 2);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(!read_device(kind, device, state, messages));
        QCOMPARE(messages.messages, QStringList{QStringLiteral("Cannot read \"device\": Input/output error")});

        NullProgressSink none;
        const QString missing = path(QStringLiteral("missing ") + file_name(kind));
        QVERIFY(!read_path(kind, missing, state, none, messages));
        QCOMPARE(messages.messages.size(), 2);
        QVERIFY(messages.messages[1].contains(missing));
        QVERIFY(messages.messages[1].contains(QStringLiteral("No such file or directory")));

        QVERIFY(!read_path(kind, dir_->path(), state, none, messages));
        QCOMPARE(messages.messages.size(), 3);
        QVERIFY(messages.messages[2].contains(dir_->path()));
        QCOMPARE(snapshot(state), before);
    }

    void failed_device_write_keeps_the_flag_data() { add_kinds(); }
    void failed_device_write_keeps_the_flag()
    {
        QFETCH(Kind, kind);
        EditorState state;
        load_random(kind, state, 6);
        FailingDevice device({}, 1000);
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        RecordingReporter messages;
        NullProgressSink none;
        const bool ok = kind == Kind::map ? write_map(device, QStringLiteral("out"), state, none, messages)
                                          : write_elevation(device, QStringLiteral("out"), state, none, messages);
        QVERIFY(!ok);
        QCOMPARE(saved_flag(kind, state), std::int16_t(0));
        QCOMPARE(messages.messages, QStringList{QStringLiteral("Cannot save \"out\": No space left on device")});
    }

    // Saving replaces the first bytes and keeps the rest; a missing file is made.
    void save_over_longer_and_missing_files_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("old_size");  // -1: no file
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            QTest::addRow("%s, missing", k) << kind << qint64(-1);
            QTest::addRow("%s, shorter", k) << kind << qint64(100);
            QTest::addRow("%s, same size", k) << kind << size_of(kind);
            QTest::addRow("%s, longer", k) << kind << size_of(kind) + 12345;
            QTest::addRow("%s, much longer", k) << kind << size_of(kind) * 2 + (3 << 20);
        }
    }
    void save_over_longer_and_missing_files()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, old_size);
        EditorState state;
        const QByteArray codes = load_random(kind, state, 7);
        const QString target = path(file_name(kind));
        const QByteArray old = old_size < 0 ? QByteArray() : random_bytes(8, old_size);
        if (old_size >= 0)
            QVERIFY(write_file(target, old));
        RecordingReporter messages;
        QVERIFY(write_path(kind, target, state, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(saved_flag(kind, state), std::int16_t(1));
        const QByteArray now = read_file(target);
        const QByteArray expected = old.size() > codes.size() ? codes + old.mid(codes.size()) : codes;
        QCOMPARE(now.size(), expected.size());
        QVERIFY(now == expected);
        QCOMPARE(entries(), QStringList{file_name(kind)});
    }

    // A file limit lower than the file, as a full disk or a quota would give: the write fails,
    // in the first bytes or in the kept tail, and the old file stays as it was.
    void save_that_fails_part_way_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("old_size");
        QTest::addColumn<qint64>("limit");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            const qint64 whole = size_of(kind);
            QTest::addRow("%s, in the first bytes", k) << kind << whole << whole / 3;
            QTest::addRow("%s, one byte short", k) << kind << whole << whole - 1;
            QTest::addRow("%s, in the kept tail", k) << kind << whole + 50000 << whole + 100;
        }
    }
    void save_that_fails_part_way()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, old_size);
        QFETCH(qint64, limit);
        EditorState state;
        load_random(kind, state, 9);
        const QString target = path(file_name(kind));
        const QByteArray old = random_bytes(10, old_size);
        QVERIFY(write_file(target, old));

        const QString result = run_in_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                return QStringLiteral("<setrlimit failed>");
            RecordingReporter messages;
            const bool ok = write_path(kind, target, state, messages);
            return QStringLiteral("%1 %2 %3").arg(ok).arg(saved_flag(kind, state)).arg(messages.messages.join('|'));
        });
        QCOMPARE(result, QStringLiteral("0 0 Cannot save \"%1\": File too large").arg(target));
        QVERIFY(read_file(target) == old);
        QCOMPARE(entries(), QStringList{file_name(kind)});
    }

    void folder_in_the_way_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("missing_folder");
        QTest::addColumn<QString>("reason");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            QTest::addRow("%s, folder in place of the file", k) << kind << false << "Filename refers to a directory";
            QTest::addRow("%s, missing folder", k) << kind << true << "No such file or directory";
        }
    }
    void folder_in_the_way()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, missing_folder);
        QFETCH(QString, reason);
        EditorState state;
        load_random(kind, state, 11);
        QString target;
        if (missing_folder) {
            target = path(QStringLiteral("no such folder/") + file_name(kind));
        } else {
            target = path(file_name(kind));
            QVERIFY(QDir().mkdir(target));
            QVERIFY(write_file(target + QStringLiteral("/inside"), "kept"));
        }
        RecordingReporter messages;
        QVERIFY(!write_path(kind, target, state, messages));
        QCOMPARE(messages.messages, QStringList{QStringLiteral("Cannot save \"%1\": %2").arg(target, reason)});
        QCOMPARE(saved_flag(kind, state), std::int16_t(0));
        if (missing_folder) {
            QCOMPARE(entries(), QStringList());
        } else {
            QVERIFY(QFileInfo(target).isDir());
            QCOMPARE(read_file(target + QStringLiteral("/inside")), QByteArray("kept"));
            QCOMPARE(entries(), QStringList{file_name(kind)});
        }
    }

    void permission_bits_are_kept_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("mode");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            QTest::addRow("%s, 0600", k) << kind << 0600;
            QTest::addRow("%s, 0640", k) << kind << 0640;
            QTest::addRow("%s, 0755", k) << kind << 0755;
        }
    }
    void permission_bits_are_kept()
    {
        QFETCH(Kind, kind);
        QFETCH(int, mode);
        EditorState state;
        const QByteArray codes = load_random(kind, state, 12);
        const QString target = path(file_name(kind));
        QVERIFY(write_file(target, random_bytes(13, 10)));
        QCOMPARE(chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(mode)), 0);
        RecordingReporter messages;
        QVERIFY(write_path(kind, target, state, messages));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
        QVERIFY(read_file(target) == codes);
    }

    // Saving through a link writes the file it points to and leaves the link a link.
    void save_through_a_link()
    {
        EditorState state;
        const QByteArray codes = load_random(Kind::map, state, 14);
        const QString real = path(QStringLiteral("real.tm"));
        QVERIFY(write_file(real, random_bytes(15, map_file_size + 10)));
        const QByteArray old = read_file(real);
        QVERIFY(QFile::link(real, path(QStringLiteral("link.tm"))));
        RecordingReporter messages;
        QVERIFY(write_path(Kind::map, path(QStringLiteral("link.tm")), state, messages));
        QVERIFY(QFileInfo(path(QStringLiteral("link.tm"))).isSymLink());
        QVERIFY(read_file(real) == codes + old.mid(map_file_size));
    }

    // Files the user may not write or read, checked as an ordinary user even when the tests run
    // as root: the save fails and the old file is kept; the read fails and nothing changes.
    void no_permission_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("folder_mode");
        QTest::addColumn<int>("file_mode");
        QTest::addColumn<QString>("reason");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind == Kind::map ? "map" : "elevation";
            QTest::addRow("%s, read-only file", k) << kind << 0777 << 0444 << "is not writable";
            QTest::addRow("%s, read-only folder", k) << kind << 0555 << 0666 << "Permission denied";
            // Its tail could not be kept, so it is not saved over at all.
            QTest::addRow("%s, longer file that may be written, not read", k)
                << kind << 0777 << 0222 << "cannot be read to keep them: Permission denied";
        }
    }
    void no_permission()
    {
        QFETCH(Kind, kind);
        QFETCH(int, folder_mode);
        QFETCH(int, file_mode);
        QFETCH(QString, reason);
        EditorState state;
        load_random(kind, state, 16);
        const QString target = path(file_name(kind));
        const QByteArray old = random_bytes(17, size_of(kind) + 99);
        QVERIFY(write_file(target, old));
        QCOMPARE(chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(file_mode)), 0);
        QCOMPARE(chmod(QFile::encodeName(dir_->path()).constData(), static_cast<mode_t>(folder_mode)), 0);

        const QString result = run_in_child([&] {
            if (!become_nobody())
                return QStringLiteral("<no ordinary user>");
            RecordingReporter messages;
            const bool ok = write_path(kind, target, state, messages);
            return QStringLiteral("%1 %2 %3").arg(ok).arg(saved_flag(kind, state)).arg(messages.messages.join('|'));
        });
        chmod(QFile::encodeName(dir_->path()).constData(), 0700);
        if (result == QStringLiteral("<no ordinary user>"))
            QSKIP("cannot take an ordinary user's identity to check file permissions");
        QVERIFY2(result.startsWith(QStringLiteral("0 0 Cannot save \"%1\": ").arg(target)), qPrintable(result));
        QVERIFY2(result.contains(reason), qPrintable(result));
        QVERIFY(read_file(target) == old);
        QCOMPARE(entries(), QStringList{file_name(kind)});
    }

    void unreadable_file_data() { add_kinds(); }
    void unreadable_file()
    {
        QFETCH(Kind, kind);
        EditorState state;
        load_random(kind, state, 18);
        const QString target = path(file_name(kind));
        QVERIFY(write_file(target, random_bytes(19, size_of(kind))));
        QCOMPARE(chmod(QFile::encodeName(target).constData(), 0200), 0);
        QCOMPARE(chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);
        const QByteArray before = snapshot(state);

        const QString result = run_in_child([&] {
            if (!become_nobody())
                return QStringLiteral("<no ordinary user>");
            RecordingReporter messages;
            NullProgressSink none;
            const bool ok = read_path(kind, target, state, none, messages);
            const bool unchanged = snapshot(state) == before;
            return QStringLiteral("%1 %2 %3").arg(ok).arg(unchanged).arg(messages.messages.join('|'));
        });
        if (result == QStringLiteral("<no ordinary user>"))
            QSKIP("cannot take an ordinary user's identity to check file permissions");
        QCOMPARE(result, QStringLiteral("0 1 Cannot open \"%1\": Permission denied").arg(target));
    }
};

QTEST_APPLESS_MAIN(FileSafetyTest)
#include "test_file_safety.moc"
