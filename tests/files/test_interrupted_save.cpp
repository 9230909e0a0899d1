// POSIX only (fork, SIGKILL and a pwrite of the test's own): saves that the program does not live
// to finish. A child saves while its disk is slow: the write it is stalled in has put down half its
// bytes when the child is killed. A file written in place then holds part new, part old contents,
// and the copy of its old contents kept beside it puts it back exactly; a file replaced by a
// temporary one is untouched, and the temporary file left behind goes at the next save. While a
// kept copy stands, saves wait for it to be restored or removed.

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "render/PictureExport.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The slow disk, armed in a child only: the pwrite of number `stall_at` (from 0) puts down the
// first half of its bytes, tells the parent through `told`, and never returns.
int stall_at = -1;
int pwrites = 0;
int told = -1;

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset)
{
    using Real = ssize_t (*)(int, const void*, size_t, off_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pwrite"));
    if (stall_at >= 0 && pwrites++ == stall_at) {
        real(fd, data, count / 2, offset);
        const char half = 'h';
        static_cast<void>(::write(told, &half, 1));
        for (;;)
            ::pause();
    }
    return real(fd, data, count, offset);
}

namespace {

enum class Kind { map, heights, picture };

QByteArray native(const QString& path) { return QFile::encodeName(path); }

struct Status {
    ino_t inode = 0;
    nlink_t links = 0;
    qint64 modified_ns = 0;
};

Status status_of(const QString& path)
{
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return {};
    return {info.st_ino, info.st_nlink, qint64{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Runs `save` in a child whose pwrite number `stall` stalls half done, and kills the child there.
// Gives false when the child never reached that write.
bool kill_while_saving(int stall, const std::function<void()>& save)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(pipe_fds[0]);
        told = pipe_fds[1];
        stall_at = stall;
        ::alarm(20);
        save();
        ::_exit(0);  // the save ended without reaching the stalled write
    }
    ::close(pipe_fds[1]);
    char half = 0;
    const bool stalled = ::read(pipe_fds[0], &half, 1) == 1;
    ::close(pipe_fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return stalled && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Random contents of the kind in the state, and the bytes a save of them writes.
QByteArray load(Kind kind, EditorState& state, quint32 seed)
{
    start_up(state);
    if (kind == Kind::map) {
        const QByteArray bytes = random_bytes(seed, map_file_size);
        return decode_map(bytes, state) ? bytes : QByteArray();
    }
    const QByteArray bytes = random_bytes(seed, elevation_file_size);
    return decode_heights(bytes, state.elevation) ? bytes : QByteArray();
}

bool save(Kind kind, const QString& path, EditorState& state, MessageReporter& messages)
{
    NullProgressSink none;
    switch (kind) {
    case Kind::map:
        return write_map_file(path, state, none, messages);
    case Kind::heights:
        return write_elevation_file(path, state, none, messages);
    case Kind::picture:
        return export_heights_picture(path, state.elevation, HeightPictureBytes::first, none, messages);
    }
    return false;
}

const char* name_of(Kind kind)
{
    return kind == Kind::map ? "EAW.tm" : kind == Kind::heights ? "EAW16.hm" : "heights.png";
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class InterruptedSaveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
    QStringList entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // A file with a second name is written in place. Killed half way through its write, it holds
    // new bytes, then old; the copy kept beside it holds the old file whole and puts it back, with
    // its time, in the same file, and goes; the next save is done and leaves nothing beside it.
    void killed_in_place_and_restored_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("stall");  // the pwrite that stalls: the picture's third piece
        QTest::addColumn<qint64>("old_size");
        QTest::newRow("map") << Kind::map << 0 << map_file_size + 5000;
        QTest::newRow("heights") << Kind::heights << 0 << elevation_file_size;
        QTest::newRow("picture") << Kind::picture << 2 << qint64(300000);
    }
    void killed_in_place_and_restored()
    {
        QFETCH(Kind, kind);
        QFETCH(int, stall);
        QFETCH(qint64, old_size);
        const QString target = path(name_of(kind));
        const QByteArray old = random_bytes(1, old_size);
        QVERIFY(write_file(target, old));
        QCOMPARE(::link(native(target).constData(), native(path("other name")).constData()), 0);
        const Status before = status_of(target);
        QVERIFY(!kept_copy_of(target));

        EditorState state;
        const QByteArray codes = load(kind, state, 2);
        QVERIFY(kill_while_saving(stall, [&] {
            RecordingReporter messages;
            save(kind, target, state, messages);
        }));

        // The fault itself: new bytes where the write got to, old ones after them.
        const QByteArray mixed = read_file(target);
        QCOMPARE(mixed.size(), old.size());
        QVERIFY(mixed != old);
        if (kind != Kind::picture) {
            QVERIFY(mixed.left(codes.size() / 2) == codes.left(codes.size() / 2));
            QVERIFY(mixed.mid(codes.size() / 2) == old.mid(codes.size() / 2));
        }
        const std::optional<KeptCopy> copy = kept_copy_of(target);
        QVERIFY(copy);
        QCOMPARE(copy->path, path(QStringLiteral(".%1.~old").arg(name_of(kind))));
        QCOMPARE(copy->size, old.size());
        QCOMPARE(copy->modified_ns, before.modified_ns);
        QVERIFY(read_file(copy->path) == old);

        // Saving now would write over the only whole copy of the old contents.
        RecordingReporter refused;
        QVERIFY(!save(kind, target, state, refused));
        QCOMPARE(refused.messages,
                 QStringList{QStringLiteral("Cannot save \"%1\": a copy of its contents from before a save that was "
                                            "interrupted stands beside it as \"%2\"; restore the file from it or "
                                            "remove it first")
                                 .arg(target, copy->path)});
        QVERIFY(read_file(target) == mixed);

        const FileSave restored = restore_kept_copy(target);
        QVERIFY2(restored.ok, qPrintable(restored.reason));
        QVERIFY(read_file(target) == old);
        QVERIFY(read_file(path("other name")) == old);
        const Status after = status_of(target);
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.links, nlink_t(2));
        QCOMPARE(after.modified_ns, before.modified_ns);
        QCOMPARE(restored.stamp, *file_stamp(target));
        QVERIFY(!kept_copy_of(target));
        QCOMPARE(entries(), QStringList({name_of(kind), "other name"}));

        RecordingReporter messages;
        QVERIFY(save(kind, target, state, messages));
        QCOMPARE(messages.messages, QStringList());
        if (kind != Kind::picture)
            QVERIFY(read_file(target) == codes + old.mid(codes.size()));
        QCOMPARE(status_of(target).inode, before.inode);
        QCOMPARE(entries(), QStringList({name_of(kind), "other name"}));
    }

    // A file of one name is replaced by a temporary file: killed while that is written, the file is
    // as it was and the temporary file stays, hidden, until the next save of the file removes it.
    void killed_while_replacing_leaves_the_file_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("map") << Kind::map;
        QTest::newRow("picture") << Kind::picture;
    }
    void killed_while_replacing_leaves_the_file()
    {
        QFETCH(Kind, kind);
        const QString target = path(name_of(kind));
        const QByteArray old = random_bytes(3, map_file_size + 7);
        QVERIFY(write_file(target, old));
        const Status before = status_of(target);
        EditorState state;
        load(kind, state, 4);
        QVERIFY(kill_while_saving(0, [&] {
            RecordingReporter messages;
            save(kind, target, state, messages);
        }));
        QVERIFY(read_file(target) == old);
        QCOMPARE(status_of(target).inode, before.inode);
        QVERIFY(!kept_copy_of(target));
        const QStringList left = entries();
        QCOMPARE(left.size(), 2);
        QVERIFY2(left.at(0).startsWith(QStringLiteral(".%1.~").arg(name_of(kind))), qPrintable(left.join(' ')));

        RecordingReporter messages;
        QVERIFY(save(kind, target, state, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(entries(), QStringList{name_of(kind)});
    }

    // What a save takes for an interrupted save's temporary file: a regular file of the temporary
    // name that no running save holds locked. Anything else beside the file stays.
    void leftovers_that_are_removed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by an interrupted save") << ".EAW.tm.~0az9qx" << false << true;
        QTest::newRow("held by a save that runs") << ".EAW.tm.~0az9qx" << true << false;
        QTest::newRow("five letters") << ".EAW.tm.~0az9q" << false << false;
        QTest::newRow("a capital letter") << ".EAW.tm.~0Az9qx" << false << false;
        QTest::newRow("another file's") << ".EAW.hm.~0az9qx" << false << false;
        QTest::newRow("the kept copy's name") << ".EAW.tm.~old" << false << false;
    }
    void leftovers_that_are_removed()
    {
        QFETCH(QString, name);
        QFETCH(bool, locked);
        QFETCH(bool, removed);
        QVERIFY(write_file(path(name), "not ours to lose"));
        const int fd = ::open(native(path(name)).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        if (locked)
            QCOMPARE(::flock(fd, LOCK_EX), 0);
        EditorState state;
        const QByteArray codes = load(Kind::map, state, 5);
        RecordingReporter messages;
        const bool saved = save(Kind::map, path("EAW.tm"), state, messages);
        ::close(fd);
        const bool copy_stands = name.endsWith(QLatin1String("~old"));
        QCOMPARE(saved, !copy_stands);
        QCOMPARE(QFileInfo::exists(path(name)), !removed);
        QCOMPARE(entries().contains(QStringLiteral("EAW.tm")), saved);
    }

    // A copy can also be given up: the file stays as it is, and saves go on.
    void a_kept_copy_discarded()
    {
        const QString target = path("EAW.tm");
        QVERIFY(write_file(target, "what the interrupted save left"));
        QVERIFY(write_file(path(".EAW.tm.~old"), "what was there before it"));
        QVERIFY(kept_copy_of(target));
        const FileSave discarded = discard_kept_copy(target);
        QVERIFY2(discarded.ok, qPrintable(discarded.reason));
        QVERIFY(!kept_copy_of(target));
        QCOMPARE(read_file(target), QByteArray("what the interrupted save left"));
        QCOMPARE(restore_kept_copy(target).reason, QStringLiteral("there is no copy of its old contents beside it"));
        EditorState state;
        load(Kind::map, state, 6);
        RecordingReporter messages;
        QVERIFY(save(Kind::map, target, state, messages));
        QCOMPARE(entries(), QStringList{"EAW.tm"});
    }
};

QTEST_MAIN(InterruptedSaveTest)
#include "test_interrupted_save.moc"
