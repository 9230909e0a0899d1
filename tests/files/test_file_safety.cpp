// What both game files do when things go wrong: short files, special files, failing reads and
// saves (on a device, under a file-size limit, with system calls made to fail), files in the way,
// permissions, owners, modes, links and long names, and saving over a longer file.

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "render/PictureExport.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Passed as a table column so that one test body runs on the map and on the heights. The helpers
// below pick with a test for `map` and take whatever else comes as `elevation`, so a third value
// would be handled as heights without a compiler warning until each of them is changed.
enum class Kind { map, elevation };

// The bytes a save puts at the start of a file, and the least a read accepts: 204,800 for the map
// and 409,600 for the heights, as the refusal texts in short_file_is_refused spell out. Bytes past
// this size are a tail that a save has to keep.
qint64 size_of(Kind kind) { return kind == Kind::map ? map_file_size : elevation_file_size; }
const char* kind_name(Kind kind) { return kind == Kind::map ? "map" : "elevation"; }
// The injected-fault rows spell the name of the kept copy, ".EAW.tm.~old", out in full, so a
// change of the map's name here has to be made there too.
QString file_name(Kind kind) { return kind == Kind::map ? QStringLiteral("EAW.tm") : QStringLiteral("EAW16.hm"); }

// Progress is thrown away here. Tests that also count progress values call the readers directly
// with a recording sink.
bool read_path(Kind kind, const QString& path, EditorState& state, MessageReporter& messages)
{
    NullProgressSink none;
    return kind == Kind::map ? read_map_file(path, state, none, messages)
                             : read_elevation_file(path, state, none, messages);
}

// Goes through the whole path-based save, with its choice between replacing and writing in place.
// The state is not const because a successful save sets its saved flag, which saved_flag then
// reads.
bool write_path(Kind kind, const QString& path, EditorState& state, MessageReporter& messages)
{
    NullProgressSink none;
    return kind == Kind::map ? write_map_file(path, state, none, messages)
                             : write_elevation_file(path, state, none, messages);
}

// Runs the save without a path: `save` receives the finished bytes and decides where they go, so a
// test can hand them to a device that fails on demand. The fixed name "device" is what then
// appears in the error message, as in: Cannot save "device": Input/output error.
bool write_core(Kind kind, const ByteSave& save, EditorState& state, ProgressSink& progress, MessageReporter& messages)
{
    return kind == Kind::map ? write_map(save, QStringLiteral("device"), state, progress, messages)
                             : write_elevation(save, QStringLiteral("device"), state, progress, messages);
}

// Expected to be 1 after a save that reported success and 0 after a failed one, since the tests
// start from a freshly loaded state whose flag is 0.
std::int16_t saved_flag(Kind kind, const EditorState& state)
{
    return kind == Kind::map ? state.map_saved : state.elevation_saved;
}

// Random contents of the kind in the state; gives the bytes a save must then write.
QByteArray load_random(Kind kind, EditorState& state, quint32 seed)
{
    // Has to come before the decoding, because it empties the map and zeroes the heights. The
    // decoder then fills in the half that belongs to the kind, and the other half keeps this known
    // start.
    start_up(state);
    // The generator is seeded, so a given seed and size give the same bytes on each run and a
    // failure can be repeated.
    const QByteArray bytes = random_bytes(seed, size_of(kind));
    const bool ok = kind == Kind::map ? decode_map(bytes, state) : decode_heights(bytes, state.elevation);
    // A refused decode gives an empty array. A test that compares the saved file with it then
    // fails, instead of passing on a state that was not filled.
    return ok ? bytes : QByteArray();
}

// For tests whose single input is the kind. The column name must match the name in QFETCH.
void add_kinds()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("map") << Kind::map;
    QTest::newRow("elevation") << Kind::elevation;
}

// "ok flag messages" as a child reports a save or a read.
QString outcome(bool ok, std::int16_t flag, const RecordingReporter& messages)
{
    // A successful save reads "1 1 " with a trailing space, because the message list is empty; a
    // failed one reads like "0 0 Cannot save ...". The messages go in last, so a percent sign in a
    // path cannot be taken for a placeholder of a later arg().
    return QStringLiteral("%1 %2 %3").arg(ok).arg(flag).arg(messages.messages.join('|'));
}

// Gives the path in the encoding the system calls expect. The array is a temporary in most uses,
// so its constData() must be used up within the same full expression; a test that needs the
// pointer for several calls keeps the array in a variable.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The facts about a file that a save must not change, taken before and after it. The inode tells
// whether the same file was written or another one took its name.
struct Metadata {
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    int mode = 0;
};

Metadata metadata_of(const QString& path)
{
    // stat follows links, so for a link these are the facts of the file it leads to. A file that
    // does not exist gives zeros and no error, which is what the cases that start without a file
    // get; they do not compare the inode afterwards.
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return {};
    // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID
    // and sticky. A regular file with st_mode 0104755 becomes 04755, which can be compared
    // directly with the mode in a test row.
    return {info.st_ino, info.st_nlink, info.st_uid, info.st_gid, int(info.st_mode & 07777)};
}

bool is_root() { return ::geteuid() == 0; }

// The same numbers that become_nobody takes on, so a file given to this user and group belongs to
// the child that later saves it.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// libfiu's wrappers of the POSIX calls (Debian's fiu-utils) make a chosen system call fail where no
// real condition can be made: a sync, a rename, a read of a sound disk. They must be loaded before
// the program starts, so main starts the program again with them when they are there.
namespace fiu {

constexpr const char* wrappers = "/usr/lib/fiu/fiu_posix_preload.so";

using Callback = int(const char* name, int* failnum, void** failinfo, unsigned* flags);
using EnableExternal = int (*)(const char* name, int failnum, void* failinfo, unsigned flags, Callback* callback);
using Disable = int (*)(const char* name);
using Init = int (*)(unsigned flags);

// Looks the function up among the libraries already loaded, so the test program builds and runs
// without linking libfiu. A null result means that the library is not there, and callers must
// check for it before calling.
template <typename F> F find(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name)); }

bool loaded() { return find<EnableExternal>("fiu_enable_external") != nullptr; }

// Must run before any test work, because a successful execv replaces the whole process and starts
// main from the beginning. It returns in the cases where no restart is wanted or the restart did
// not work.
void start_with_wrappers(char** argv)
{
    // No restart if the wrappers are loaded already, if their library cannot be read, or if one
    // restart was tried. The environment variable ends what would otherwise be a loop: when
    // preloading has no effect, loaded() is still false in the new process and it would start
    // itself again and again.
    if (loaded() || ::access(wrappers, R_OK) != 0 || std::getenv("QUARNEL_FIU_STARTED") != nullptr)
        return;
    // A sanitizer's runtime has to stay the first library loaded.
    QByteArray preload;
    Dl_info info{};
    // The name of the library counts, not just the symbol: when the sanitizer is linked into the
    // program itself, dladdr gives the program's own name, which should not be preloaded, and the
    // list stays empty at this point.
    if (void* asan = ::dlsym(RTLD_DEFAULT, "__asan_init");
        asan != nullptr && ::dladdr(asan, &info) != 0 && std::strstr(info.dli_fname, "libasan") != nullptr)
        preload = QByteArray(info.dli_fname) + ' ';
    // The list is separated by spaces and its order is the load order: the sanitizer if there is
    // one, then the wrappers, then whatever the caller had set in LD_PRELOAD, which is kept.
    preload += wrappers;
    if (const char* earlier = std::getenv("LD_PRELOAD"))
        preload += ' ' + QByteArray(earlier);
    ::setenv("LD_PRELOAD", preload.constData(), 1);
    ::setenv("QUARNEL_FIU_STARTED", "1", 1);
    ::execv("/proc/self/exe", argv);
    // Without the wrappers the tests that need them skip.
}

// A window of calls that fail, both ends included. With the defaults every call of the point fails
// with EIO; {point, EIO, 2, 2} fails just the second call; {point, EIO, 2} lets the first through
// and fails the rest. The tables fill this by position, so the order of the fields must stay.
struct Fault {
    QByteArray point;  // "posix/io/sync/fsync"
    int error = EIO;
    int from_call = 1;  // the calls of the point that fail, counting from 1
    int until_call = INT_MAX;
};

// The faults armed in this (child) process, with how often each point was called.
std::vector<std::pair<Fault, int>> armed;

// libfiu calls this whenever an enabled point is reached, and a result other than 0 makes the call
// fail with the error put in `failinfo`. The search stops at the first entry with the name, so a
// second fault for the same point would have no effect; give one point one window.
int decide(const char* name, int*, void** failinfo, unsigned*)
{
    for (auto& [fault, calls] : armed)
        if (fault.point == name) {
            // Counted before the comparison, so the first call is number 1, and counted whether or
            // not it fails. For a window of 2 to 2 the three first calls give 1, 2 and 3, and just
            // the middle one lies inside.
            ++calls;
            *failinfo = reinterpret_cast<void*>(static_cast<std::intptr_t>(fault.error));
            return calls >= fault.from_call && calls <= fault.until_call;
        }
    // A point that is not in the list goes on to the real system call.
    return 0;
}

// Meant to run inside a forked child: the faults then end with it, and the file checks the parent
// does afterwards use working system calls. Gives false when libfiu is absent or refuses, which
// the caller turns into a text that cannot match the expected result.
bool arm(const QList<Fault>& faults)
{
    const auto init = find<Init>("fiu_init");
    const auto enable = find<EnableExternal>("fiu_enable_external");
    if (init == nullptr || enable == nullptr || init(0) != 0)
        return false;
    armed.clear();
    // The list is filled completely before the first point is enabled. From then on decide may run
    // at a system call and walk through the list, so it must not grow any more.
    for (const Fault& fault : faults)
        armed.emplace_back(fault, 0);
    // The failure number 1 just has to differ from 0. The error given here is the one decide hands
    // over again at each call, and decide alone settles which calls fail.
    for (const Fault& fault : faults)
        if (enable(fault.point.constData(), 1, reinterpret_cast<void*>(static_cast<std::intptr_t>(fault.error)), 0,
                   &decide)
            != 0)
            return false;
    return true;
}

// Has to be called before the child reports back. run_in_child sends the text through a pipe with
// write(), and "posix/io/rw/write" is itself one of the faulted points; left enabled, it would
// make the report fail and the child exit with status 3.
void disarm(const QList<Fault>& faults)
{
    const auto disable = find<Disable>("fiu_disable");
    for (const Fault& fault : faults)
        disable(fault.point.constData());
}

}  // namespace fiu

using Faults = QList<fiu::Fault>;

// Where a save with faults starts from, and so which way it takes.
enum class Setup {
    replaced,        // a file of one link: replaced by a synced temporary file
    in_place,        // a file with a second hard link: written in place
    in_place_grows,  // the same, shorter than the new contents
    made,            // no file yet: a temporary file takes the name
    made_directly,   // no file, a name too long for a temporary one beside it
    read,            // not a save: reading the file
};

// What the file must hold afterwards.
enum class Left { old, saved, none, old_then_new };

}  // namespace

// QtTest columns can hold just types known to Qt's meta-type system. The macro has to stand
// outside a namespace and before the first use of the type in addColumn or QFETCH. The list type
// Faults needs no line of its own, since Qt derives QList from its element.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(fiu::Fault)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Left)

class FileSafetyTest : public QObject {
    Q_OBJECT

private:
    // Owns the folder of the current case. Giving it a new value in init destroys the previous
    // QTemporaryDir, which removes that folder and what is in it, so a case must not rely on files
    // from an earlier one.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
    QStringList entries() const
    {
        // Hidden names are included because the kept copy starts with a dot, and System because Qt
        // lists FIFOs and links that lead nowhere under it. The result is sorted by name, so
        // expected lists have to be written in that order, for example ".EAW.tm.~old", "EAW.tm",
        // "other name".
        return QDir(dir_->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Lets an ordinary user in a child write the test's folder, as a shared folder would be.
    void open_folder_to_all() { QCOMPARE(::chmod(native(dir_->path()).constData(), 0777), 0); }

private slots:
    // Each case gets a folder of its own, so that a leftover temporary file shows.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    // Runs after a failed or skipped case as well. QCOMPARE and QSKIP return from the test
    // function at once, so a case that set its folder to 0555 or 0666 may not have reached the
    // line that sets it back.
    void cleanup()
    {
        // A case may have locked its folder; the folder must still go.
        ::chmod(native(dir_->path()).constData(), 0700);
    }

    void short_file_is_refused_data()
    {
        // The sizes sit at the edges: nothing, one byte, and one byte less than needed, which is
        // the largest size still refused. `held` is the size as the message prints it, with
        // thousands grouped. The half-size row skips the disk and gives the bytes straight to the
        // reader.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("from_disk");
        QTest::addColumn<QString>("held");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            const qint64 whole = size_of(kind);
            // A column takes values of exactly its own type, so the plain numbers are written as
            // qint64. String literals are the exception: QtTest turns them into QString.
            QTest::addRow("%s, empty", k) << kind << qint64(0) << true << "0";
            QTest::addRow("%s, one byte", k) << kind << qint64(1) << true << "1";
            QTest::addRow("%s, one byte short", k)
                << kind << whole - 1 << true << (kind == Kind::map ? "204,799" : "409,599");
            QTest::addRow("%s, half, bytes only", k)
                << kind << whole / 2 << false << (kind == Kind::map ? "102,400" : "204,800");
        }
    }
    void short_file_is_refused()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, size);
        QFETCH(bool, from_disk);
        QFETCH(QString, held);
        EditorState state;
        // Both halves are filled with random data, so a refused read that touched either would
        // show. load_random must come first, because it resets the heights that the next lines
        // decode.
        load_random(Kind::map, state, 1);
        const QByteArray heights = random_bytes(2, elevation_file_size);
        QVERIFY(decode_heights(heights, state.elevation));
        // Set to 1 so that a refused read that cleared the flag would be noticed; the snapshot
        // includes it.
        state.map_saved = 1;
        const QByteArray before = snapshot(state);

        const QByteArray bytes = random_bytes(3, size);
        RecordingReporter messages;
        ProgressRecorder sink;
        bool ok = true;
        QString name = QStringLiteral("bytes");
        if (from_disk) {
            name = path(file_name(kind));
            QVERIFY(write_file(name, bytes));
            ok = kind == Kind::map ? read_map_file(name, state, sink, messages)
                                   : read_elevation_file(name, state, sink, messages);
        } else {
            ok = kind == Kind::map ? read_map(bytes, name, state, sink, messages)
                                   : read_elevation(bytes, name, state, sink, messages);
        }
        QVERIFY(!ok);
        // The size must be checked before any progress is told: a refused file may not start the
        // progress display.
        QCOMPARE(sink.value_count(), 0);
        QCOMPARE(snapshot(state), before);
        const QString needed = kind == Kind::map ? QStringLiteral("204,800") : QStringLiteral("409,600");
        QCOMPARE(messages.messages, QStringList{QStringLiteral("The file \"%1\" holds %2 bytes where %3 are needed.")
                                                    .arg(QDir::toNativeSeparators(name), held, needed)});
    }

    // Files that cannot be opened: nothing changes, and the message names the file and the reason.
    void failed_read_changes_nothing_data() { add_kinds(); }
    void failed_read_changes_nothing()
    {
        QFETCH(Kind, kind);
        EditorState state;
        load_random(kind, state, 4);
        const QByteArray before = snapshot(state);
        RecordingReporter messages;
        // Two ways of failing go into one reporter, first a name that does not exist and then the
        // test's own folder, so the expected list below also fixes the order of the messages.
        const QString missing = path(QStringLiteral("missing ") + file_name(kind));
        QVERIFY(!read_path(kind, missing, state, messages));
        QVERIFY(!read_path(kind, dir_->path(), state, messages));
        QCOMPARE(messages.messages,
                 QStringList(
                     {QStringLiteral("Cannot open \"%1\": No such file or directory").arg(missing),
                      QStringLiteral("Cannot open \"%1\": it is not a regular file but a folder").arg(dir_->path())}));
        QCOMPARE(snapshot(state), before);
    }

    // A FIFO, a link to one, a socket and a device are refused, by reading and by saving, at once
    // (a blocked open would hold the child until its alarm ends it) and left as they were.
    void special_files_are_refused_data()
    {
        QTest::addColumn<Kind>("kind");
        // The value names how the special file is made, except for "/dev/null", which is itself
        // the path to use.
        QTest::addColumn<QString>("special");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("what");
        for (Kind kind : {Kind::map, Kind::elevation})
            for (bool saving : {false, true}) {
                const char* k = kind_name(kind);
                const char* op = saving ? "save" : "read";
                QTest::addRow("%s, %s, FIFO", k, op) << kind << "fifo" << saving << "a FIFO";
                // The link has an ordinary file name, so the refusal has to look at what the link
                // leads to and not at the link.
                QTest::addRow("%s, %s, link to a FIFO", k, op) << kind << "link" << saving << "a FIFO";
                QTest::addRow("%s, %s, socket", k, op) << kind << "socket" << saving << "a socket";
                QTest::addRow("%s, %s, /dev/null", k, op) << kind << "/dev/null" << saving << "a character device";
            }
    }
    void special_files_are_refused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, special);
        QFETCH(bool, saving);
        QFETCH(QString, what);
        if (special.startsWith(QLatin1String("/dev/")) && !is_character_device(special))
            QSKIP(qPrintable(special + QStringLiteral(" is no character device here")));
        QString target = special;
        int socket_fd = -1;
        if (special == QLatin1String("fifo") || special == QLatin1String("link")) {
            QCOMPARE(::mkfifo(native(path("fifo")).constData(), 0666), 0);
            target = path("fifo");
            if (special == QLatin1String("link")) {
                target = path(file_name(kind));
                QVERIFY(QFile::link(path("fifo"), target));
            }
        } else if (special == QLatin1String("socket")) {
            target = path("socket");
            // bind is what creates the socket's entry in the folder. The path has to fit into
            // sun_path; qstrncpy would cut a longer one, and the stat of `target` below would then
            // find no such file and stop the test.
            socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, native(target).constData(), sizeof address.sun_path);
            QCOMPARE(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
        // Follows the link in the link case, so it is the FIFO that is compared before and after.
        struct stat before {};
        QCOMPARE(::stat(native(target).constData(), &before), 0);

        EditorState state;
        load_random(kind, state, 5);
        const QByteArray state_before = snapshot(state);
        // The child works on its own copy of `state` after the fork, and nothing it does to it
        // reaches the parent. Whether the state changed must therefore be worked out in the child
        // and sent back as part of the text.
        const QString result = run_in_child([&] {
            ::alarm(10);
            RecordingReporter messages;
            const bool ok
                = saving ? write_path(kind, target, state, messages) : read_path(kind, target, state, messages);
            const bool unchanged = snapshot(state) == state_before;
            return QStringLiteral("%1 %2 ").arg(unchanged).arg(ok) + messages.messages.join('|');
        });
        if (socket_fd >= 0)
            ::close(socket_fd);
        // The leading "1 0" means that the state is unchanged and the call gave false. If the open
        // had blocked, the alarm would have ended the child and the text would be the one for a
        // failed child, so this comparison fails instead of the test hanging.
        QCOMPARE(result, QStringLiteral("1 0 Cannot %1 \"%2\": it is not a regular file but %3")
                             .arg(saving ? QStringLiteral("save") : QStringLiteral("open"), target, what));
        struct stat after {};
        QCOMPARE(::stat(native(target).constData(), &after), 0);
        // st_mode holds the type besides the permissions. Together with the inode and the device
        // number it shows that no regular file took the special file's place, which a save run as
        // root could otherwise do even to a device.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }

    // The core of a save on a device that fails at each step a save takes: the old bytes are put
    // back, the flag stays, the message says what failed and whether the way back failed too.
    void save_on_a_failing_device_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("in_place");
        QTest::addColumn<qint64>("old_size");
        QTest::addColumn<qint64>("fail_writes_after");  // -1: never
        QTest::addColumn<bool>("lasting");              // a write or sync failure that stays
        QTest::addColumn<int>("failing_sync");
        QTest::addColumn<bool>("fail_truncate");
        QTest::addColumn<qint64>("fail_reads_after");  // -1: never; -2: the size cannot be told
        QTest::addColumn<QString>("reason");           // empty: the save is done
        QTest::addColumn<Left>("left");
        const QString io = QStringLiteral("Input/output error");
        const QString back = QStringLiteral("; the file was left as it was");
        const QString damaged
            = QStringLiteral(", and writing its old contents back failed too (Input/output error), so "
                             "the file may be damaged");
        const QString unsynced = QStringLiteral("the disk did not confirm the new contents: Input/output error");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            const qint64 whole = size_of(kind);
            // 100 bytes more than a save writes, so that there is a tail: it must survive a write
            // in place and be copied for a replacement.
            const qint64 longer = whole + 100;
            // clang-format off
            QTest::addRow("%s, in place, done", k)                          << kind << true << longer << qint64(-1) << false << 0 << false << qint64(-1) << QString() << Left::saved;
            QTest::addRow("%s, in place, first write fails", k)             << kind << true << longer << qint64(0) << false << 0 << false << qint64(-1) << io + back << Left::old;
            QTest::addRow("%s, in place, write fails part-way", k)          << kind << true << longer << whole / 2 << false << 0 << false << qint64(-1) << io + back << Left::old;
            QTest::addRow("%s, in place, sync fails", k)                    << kind << true << longer << qint64(-1) << false << 1 << false << qint64(-1) << unsynced + back << Left::old;
            // `lasting` is what separates this row from the one before last. A failure that passes
            // lets the old bytes go back; one that stays also stops the way back, and what the
            // device then holds is not checked.
            QTest::addRow("%s, in place, writes stay failing", k)           << kind << true << longer << whole / 2 << true << 0 << false << qint64(-1) << io + damaged << Left::none;
            // The old bytes do get written back, but the sync that should confirm them fails as
            // well. The message therefore has to warn of damage although the contents compare
            // equal to the old ones.
            QTest::addRow("%s, in place, syncs stay failing", k)            << kind << true << longer << qint64(-1) << true << 1 << false << qint64(-1) << unsynced + damaged << Left::old;
            // The old file has 100 bytes and the write stops after 1,000, so going back takes more
            // than rewriting the first 100 bytes: the file must also be cut to its old length.
            QTest::addRow("%s, in place, shorter file grows, write fails", k) << kind << true << qint64(100) << qint64(1000) << false << 0 << false << qint64(-1) << io + back << Left::old;
            // The same growth with a truncate that fails. The first 100 bytes are the old ones
            // again, and the new contents from byte 100 on stay behind them.
            QTest::addRow("%s, in place, cannot be shortened back", k)      << kind << true << qint64(100) << qint64(-1) << false << 1 << true << qint64(-1) << unsynced + damaged << Left::old_then_new;
            // The old bytes are read before the first write, so when this fails nothing needs to
            // be put back, and the reason has no words about the file being left as it was.
            QTest::addRow("%s, in place, old bytes unreadable", k)          << kind << true << longer << qint64(-1) << false << 0 << false << qint64(10) << QStringLiteral("its first %1 bytes cannot be read to keep them: Input/output error").arg(grouped_count(whole)) << Left::old;
            QTest::addRow("%s, replacement, done", k)                       << kind << false << longer << qint64(-1) << false << 0 << false << qint64(-1) << QString() << Left::saved;
            QTest::addRow("%s, replacement, write fails part-way", k)       << kind << false << longer << whole / 3 << false << 0 << false << qint64(-1) << io << Left::none;
            QTest::addRow("%s, replacement, tail unreadable", k)            << kind << false << longer << qint64(-1) << false << 0 << false << qint64(50) << QStringLiteral("its bytes past the first %1 cannot be read to keep them: Input/output error").arg(grouped_count(whole)) << Left::none;
            QTest::addRow("%s, replacement, sync fails", k)                 << kind << false << longer << qint64(-1) << false << 1 << false << qint64(-1) << unsynced << Left::none;
            QTest::addRow("%s, in place, size unknown", k)                  << kind << true << longer << qint64(-1) << false << 0 << false << qint64(-2) << "its size cannot be told: " + io << Left::old;
            QTest::addRow("%s, replacement, old size unknown", k)           << kind << false << longer << qint64(-1) << false << 0 << false << qint64(-2) << "its old size cannot be told: " + io << Left::none;
            // clang-format on
        }
    }
    void save_on_a_failing_device()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, in_place);
        QFETCH(qint64, old_size);
        QFETCH(qint64, fail_writes_after);
        QFETCH(bool, lasting);
        QFETCH(int, failing_sync);
        QFETCH(bool, fail_truncate);
        QFETCH(qint64, fail_reads_after);
        QFETCH(QString, reason);
        QFETCH(Left, left);
        EditorState state;
        const QByteArray codes = load_random(kind, state, 6);
        const QByteArray old = random_bytes(7, old_size);
        // In place the old file is the device; a replacement is written to a new one and reads the old.
        FailingFile device(in_place ? old : QByteArray());
        FailingFile old_file(old);
        device.fail_writes_after = fail_writes_after;
        device.lasting_write_failure = lasting;
        device.failing_sync = failing_sync;
        device.lasting_sync_failure = lasting;
        device.fail_truncate = fail_truncate;
        FailingFile& read_side = in_place ? device : old_file;
        // The table's -2 stands for an unknown size and not for a read limit. It is raised to -1
        // here, so the reads themselves work, and the next line turns it into the separate size
        // failure.
        read_side.fail_reads_after = std::max<qint64>(fail_reads_after, -1);
        read_side.fail_size = fail_reads_after == -2;
        // The lambda holds references to the devices and to `in_place`, so it must be used while
        // they are in scope. A replacement also gets the old file, from which it takes the bytes
        // past the new contents.
        const ByteSave save = [&](QByteArrayView bytes) {
            return in_place ? write_in_place(device, bytes) : write_replacement(device, bytes, &old_file);
        };
        RecordingReporter messages;
        ProgressRecorder sink;
        const bool ok = write_core(kind, save, state, sink, messages);

        QCOMPARE(ok, reason.isEmpty());
        QCOMPARE(saved_flag(kind, state), std::int16_t(ok ? 1 : 0));
        if (ok) {
            QCOMPARE(messages.messages, QStringList());
            // One value for each map byte, and one for each two bytes of the heights: 409,600 / 2
            // = 204,800, so both kinds report the same number.
            QCOMPARE(sink.value_count(), kind == Kind::map ? map_file_size : elevation_file_size / 2);
        } else {
            QCOMPARE(messages.messages, QStringList{QStringLiteral("Cannot save \"device\": ") + reason});
            // Bytes may have reached the device before it failed, but a failed save must not have
            // told any progress.
            QCOMPARE(sink.value_count(), 0);
        }
        switch (left) {
        case Left::old:
            QVERIFY(device.contents == old);
            break;
        case Left::saved:
            // For the map, 204,800 new bytes followed by the last 100 of the old 204,900.
            QVERIFY(device.contents == codes + old.mid(codes.size()));
            // Exactly one sync: none would leave the contents unconfirmed, and a second would mean
            // that a save without trouble took the way back.
            QCOMPARE(device.syncs, 1);
            break;
        case Left::old_then_new:
            QVERIFY(device.contents == old + codes.mid(old.size()));
            break;
        case Left::none:  // a damaged file, or a replacement that is thrown away
            break;
        }
        // A replacement may read the old file but not change it, whether it succeeds or fails.
        QVERIFY(old_file.contents == old);
    }

    // Saving replaces the first bytes and keeps the rest; a missing file is made.
    void save_over_longer_and_missing_files_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("old_size");  // -1: no file
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            QTest::addRow("%s, missing", k) << kind << qint64(-1);
            QTest::addRow("%s, shorter", k) << kind << qint64(100);
            QTest::addRow("%s, same size", k) << kind << size_of(kind);
            QTest::addRow("%s, longer", k) << kind << size_of(kind) + 12345;
            // The parentheses keep the shift from being read as one more table value. For the map
            // this is 409,600 + 3,145,728 = 3,555,328 bytes, so the kept tail, 3,350,528 bytes, is
            // many times larger than the new contents.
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
        // An old file that is not longer than the new contents leaves no tail, so a file of 100
        // bytes ends up as exactly the new bytes.
        const QByteArray expected = old.size() > codes.size() ? codes + old.mid(codes.size()) : codes;
        QCOMPARE(now.size(), expected.size());
        QVERIFY(now == expected);
        // The folder may hold the saved file and nothing else; a temporary file left after success
        // fails here.
        QCOMPARE(entries(), QStringList{file_name(kind)});
    }

    // A file-size limit lower than the file, as a quota would give (prlimit --fsize): with the
    // signal ignored as main does first, the write fails in the first bytes or in the kept tail,
    // the child lives on to report it, and the old file stays as it was, replaced or in place.
    void save_that_fails_part_way_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("old_size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("hard_link");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            const qint64 whole = size_of(kind);
            QTest::addRow("%s, in the first bytes", k) << kind << whole << whole / 3 << false;
            QTest::addRow("%s, one byte short", k) << kind << whole << whole - 1 << false;
            // The limit lies 100 bytes past the new contents: for the map 204,800 bytes fit, and
            // the copy of the 50,000-byte tail breaks off after 100 of them.
            QTest::addRow("%s, in the kept tail", k) << kind << whole + 50000 << whole + 100 << false;
            QTest::addRow("%s, in place, below the old size", k) << kind << whole + 50000 << whole / 3 << true;
            // The file starts at 102,400 bytes for the map and may grow to 204,790, so the save
            // passes the old end before it fails 10 bytes short. The file then has to be shortened
            // again.
            QTest::addRow("%s, in place, growing the file", k) << kind << whole / 2 << whole - 10 << true;
        }
    }
    void save_that_fails_part_way()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, old_size);
        QFETCH(qint64, limit);
        QFETCH(bool, hard_link);
        EditorState state;
        load_random(kind, state, 9);
        const QString target = path(file_name(kind));
        const QByteArray old = random_bytes(10, old_size);
        QVERIFY(write_file(target, old));
        if (hard_link)
            QCOMPARE(::link(native(target).constData(), native(path("other name")).constData()), 0);
        const Metadata before = metadata_of(target);

        const QString result = run_in_child([&] {
            // Must come before the save. By default a write past the limit raises SIGXFSZ, which
            // ends the process; with the signal ignored the write returns an error, and that gives
            // the text "File too large".
            keep_running_past_file_size_limits();
            // Sets the soft and the hard limit, and an ordinary process cannot raise a hard limit
            // again. It applies to the whole process, so it belongs in the child; in the parent it
            // would limit the files of the later cases too.
            const rlimit small{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
                return QStringLiteral("<setrlimit failed>");
            RecordingReporter messages;
            const bool ok = write_path(kind, target, state, messages);
            return outcome(ok, saved_flag(kind, state), messages);
        });
        QCOMPARE(result, QStringLiteral("0 0 Cannot save \"%1\": File too large%2")
                             .arg(target, hard_link ? QStringLiteral("; the file was left as it was") : QString()));
        QVERIFY(read_file(target) == old);
        // Holds for both ways: a failed replacement must not have taken the name, and a write in
        // place stays in the same file.
        QCOMPARE(metadata_of(target).inode, before.inode);
        QCOMPARE(entries(), hard_link ? QStringList({file_name(kind), "other name"}) : QStringList{file_name(kind)});
    }

    void folder_in_the_way_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("way");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            QTest::addRow("%s, folder in place of the file", k) << kind << "folder";
            QTest::addRow("%s, missing folder", k) << kind << "missing";
            QTest::addRow("%s, a file where a folder should be", k) << kind << "file";
            QTest::addRow("%s, links in a circle", k) << kind << "circle";
        }
    }
    void folder_in_the_way()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, way);
        EditorState state;
        load_random(kind, state, 11);
        QString target;
        QString reason;
        QStringList left;
        if (way == QLatin1String("missing")) {
            target = path(QStringLiteral("no such folder/") + file_name(kind));
            reason = QStringLiteral("the folder \"%1\" does not exist").arg(path("no such folder"));
        } else if (way == QLatin1String("file")) {
            QVERIFY(write_file(path("plain"), "kept"));
            target = path(QStringLiteral("plain/") + file_name(kind));
            reason = QStringLiteral("a part of \"%1\" is not a folder").arg(path("plain"));
            left = QStringList{"plain"};
        } else if (way == QLatin1String("circle")) {
            // QFile::link takes the target first and the new link second, so these two lines make
            // "a" lead to "b" and "b" back to "a". Neither leads to a file.
            QVERIFY(QFile::link(path("b"), path("a")));
            QVERIFY(QFile::link(path("a"), path("b")));
            target = path("a");
            reason = QStringLiteral("its links lead round in a circle");
            left = QStringList{"a", "b"};
        } else {
            target = path(file_name(kind));
            QVERIFY(QDir().mkdir(target));
            // With something inside, the checks below can show that the save neither removed nor
            // emptied the folder.
            QVERIFY(write_file(target + QStringLiteral("/inside"), "kept"));
            reason = QStringLiteral("it is not a regular file but a folder");
        }
        RecordingReporter messages;
        QVERIFY(!write_path(kind, target, state, messages));
        QCOMPARE(messages.messages, QStringList{QStringLiteral("Cannot save \"%1\": %2").arg(target, reason)});
        QCOMPARE(saved_flag(kind, state), std::int16_t(0));
        if (way == QLatin1String("folder")) {
            QVERIFY(QFileInfo(target).isDir());
            QCOMPARE(read_file(target + QStringLiteral("/inside")), QByteArray("kept"));
            left = QStringList{file_name(kind)};
        }
        if (way == QLatin1String("file"))
            QCOMPARE(read_file(path("plain")), QByteArray("kept"));
        QCOMPARE(entries(), left);
    }

    // What the old file was stays: its owner, group, every mode bit, its links and its inode
    // where it is written in place. Who saves: the test itself (root in CI) or an ordinary user.
    void what_the_file_was_is_kept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<uid_t>("owner");  // who owns the old file; -1: whoever runs the test
        QTest::addColumn<gid_t>("group");
        QTest::addColumn<bool>("saved_by_nobody");
        QTest::addColumn<bool>("hard_link");
        QTest::addColumn<int>("folder_mode");
        QTest::addColumn<bool>("attribute");  // with an extended attribute that a new file would lack
        // True asks for the same inode. False means that the inode is not checked, not that it has
        // to differ.
        QTest::addColumn<bool>("same_inode");
        QTest::addColumn<bool>("needs_root");
        // chown leaves an owner or group of -1 as it is, so a row can set one, both or neither.
        // The casts give the values the exact types of the columns.
        const auto self = static_cast<uid_t>(-1);
        const auto same = static_cast<gid_t>(-1);
        // clang-format off
        QTest::newRow("0600")                                  << 0600 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("0640")                                  << 0640 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("0755")                                  << 0755 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("0444, saved by root")                   << 0444 << self << same << false << false << 0700 << false << false << true;
        QTest::newRow("0000, saved by root")                   << 0000 << self << same << false << false << 0700 << false << false << true;
        QTest::newRow("set-user-ID 04755")                     << 04755 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("set-group-ID 02755")                    << 02755 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("sticky 01644")                          << 01644 << self << same << false << false << 0700 << false << false << false;
        QTest::newRow("every bit 07777, saved by root")        << 07777 << self << same << false << false << 0700 << false << false << true;
        QTest::newRow("another user's file, saved by root")    << 0640 << nobody << nogroup << false << false << 0700 << false << false << true;
        // The child is the file's owner and in its group. The set-group-ID bit has to survive a
        // save by that ordinary user.
        QTest::newRow("own set-group-ID file, ordinary user")  << 02775 << nobody << nogroup << true << false << 0777 << false << false << true;
        // A replacement would leave the second name with the old contents, so such a file has to
        // be written in place.
        QTest::newRow("hard link")                             << 0644 << self << same << false << true << 0700 << false << true << false;
        // The user may write the file through its group, but an ordinary user cannot give a new
        // file to root. Keeping the owner thus means writing into the existing file.
        QTest::newRow("shared map of another, group-writable") << 0664 << uid_t(0) << nogroup << true << false << 0777 << false << true << true;
        // The file may be written, but the folder does not let this user create a temporary file
        // or rename one, so writing in place is the way left.
        QTest::newRow("writable file in a read-only folder")   << 0666 << uid_t(0) << gid_t(0) << true << false << 0555 << false << true << true;
        QTest::newRow("extended attribute")                    << 0644 << self << same << false << false << 0700 << true << true << false;
        // clang-format on
    }
    void what_the_file_was_is_kept()
    {
        QFETCH(int, mode);
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        QFETCH(bool, saved_by_nobody);
        QFETCH(bool, hard_link);
        QFETCH(int, folder_mode);
        QFETCH(bool, attribute);
        QFETCH(bool, same_inode);
        QFETCH(bool, needs_root);
        if (needs_root && !is_root())
            QSKIP("needs root to give files away or to take an ordinary user's identity");
        EditorState state;
        const QByteArray codes = load_random(Kind::map, state, 12);
        const QString target = path(file_name(Kind::map));
        const QByteArray old = random_bytes(13, map_file_size + 777);
        QVERIFY(write_file(target, old));
        const QByteArray name = native(target);
        // The order matters: writing to a file or changing its owner can clear the set-user-ID and
        // set-group-ID bits, so the mode is set after both.
        if (owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1))
            QCOMPARE(::chown(name.constData(), owner, group), 0);
        QCOMPARE(::chmod(name.constData(), static_cast<mode_t>(mode)), 0);
        if (hard_link)
            QCOMPARE(::link(name.constData(), native(path("other name")).constData()), 0);
        if (attribute && ::setxattr(name.constData(), "user.quarnel", "kept", 4, 0) != 0)
            QSKIP("this file system keeps no extended attributes");
        const Metadata before = metadata_of(target);
        // Checks the test's own setup. If the system dropped a bit in chmod, the comparison after
        // the save would otherwise prove less than the row says.
        QCOMPARE(before.mode, mode);
        // Comes after the file, its second name and its attribute are made, since a row may take
        // away the right to write the folder.
        QCOMPARE(::chmod(native(dir_->path()).constData(), static_cast<mode_t>(folder_mode)), 0);

        const QString result = run_in_child([&] {
            // Giving up root cannot be undone within the process, so it happens in the child. The
            // parent keeps its rights for the checks and the clean-up.
            if (saved_by_nobody && !become_nobody())
                return QStringLiteral("<no ordinary user>");
            RecordingReporter messages;
            const bool ok = write_path(Kind::map, target, state, messages);
            return outcome(ok, state.map_saved, messages);
        });
        QCOMPARE(::chmod(native(dir_->path()).constData(), 0700), 0);
        if (result == QLatin1String("<no ordinary user>"))
            QSKIP("cannot take an ordinary user's identity");
        QCOMPARE(result, QStringLiteral("1 1 "));
        // The new map followed by the 777 bytes that the old file had beyond it.
        const QByteArray expected = codes + old.mid(map_file_size);
        QVERIFY(read_file(target) == expected);
        const Metadata after = metadata_of(target);
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(after.group, before.group);
        QCOMPARE(after.mode, before.mode);
        QCOMPARE(after.links, before.links);
        if (same_inode)
            QCOMPARE(after.inode, before.inode);
        if (hard_link)
            QVERIFY(read_file(path("other name")) == expected);
        if (attribute) {
            // Larger than the value and filled with zeros, so the four bytes read are followed by
            // a zero and can be taken as a string.
            char value[8] = {};
            QCOMPARE(::getxattr(name.constData(), "user.quarnel", value, sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
        QCOMPARE(entries(),
                 hard_link ? QStringList({file_name(Kind::map), "other name"}) : QStringList{file_name(Kind::map)});
    }

    // A name of 255 bytes leaves no room for a temporary name beside it: it is made and then
    // saved over in place. One byte more is more than the file system takes.
    void long_names_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("255 bytes") << 255;
        QTest::newRow("256 bytes") << 256;
    }
    void long_names()
    {
        QFETCH(int, length);
        // Three bytes go to ".tm", so 252 or 253 letters bring the name to 255 or 256 bytes. The
        // letter takes one byte in the file system's encoding, so characters and bytes agree.
        const QString name = QString(length - 3, QLatin1Char('n')) + QStringLiteral(".tm");
        const QString target = path(name);
        // Two rounds on the same name: the first makes the file and the second saves over it. The
        // seeds differ, so a second save that wrote nothing would leave the wrong bytes. The name
        // that is too long has to be refused both times and leave the folder empty.
        for (quint32 seed : {14u, 15u}) {
            EditorState state;
            const QByteArray codes = load_random(Kind::map, state, seed);
            RecordingReporter messages;
            const bool ok = write_path(Kind::map, target, state, messages);
            if (length > 255) {
                QVERIFY(!ok);
                QCOMPARE(messages.messages,
                         QStringList{QStringLiteral("Cannot save \"%1\": the name is too long").arg(target)});
                QCOMPARE(entries(), QStringList());
                continue;
            }
            QVERIFY2(ok, qPrintable(messages.messages.join('|')));
            QVERIFY(read_file(target) == codes);
            QCOMPARE(entries(), QStringList{name});
        }
    }

    // Saving through a link writes the file it points to and leaves the link a link.
    void save_through_a_link()
    {
        EditorState state;
        const QByteArray codes = load_random(Kind::map, state, 16);
        QVERIFY(QDir().mkdir(path("real")));
        const QString real = path(QStringLiteral("real/real.tm"));
        QVERIFY(write_file(real, random_bytes(17, map_file_size + 10)));
        const QByteArray old = read_file(real);
        // The target is relative, so it has to be resolved from the folder of the link and not
        // from the process's working folder.
        QVERIFY(QFile::link(QStringLiteral("real/real.tm"), path(QStringLiteral("link.tm"))));
        RecordingReporter messages;
        QVERIFY(write_path(Kind::map, path(QStringLiteral("link.tm")), state, messages));
        // A save that renamed a new file onto the given path would have turned the link into a
        // regular file and left the real one old.
        QVERIFY(QFileInfo(path(QStringLiteral("link.tm"))).isSymLink());
        QVERIFY(read_file(real) == codes + old.mid(map_file_size));
        // Looks in the folder of the real file, hidden names included, for anything a save through
        // the link may have left there.
        QCOMPARE(QDir(path("real")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"real.tm"});
    }

    // What an ordinary user may not do, checked as one even when the tests run as root: the save
    // fails with a message that says why, and the old file is kept.
    void no_permission_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("folder_mode");
        QTest::addColumn<int>("file_mode");  // -1: no file
        QTest::addColumn<QString>("reason");
        for (Kind kind : {Kind::map, Kind::elevation}) {
            const char* k = kind_name(kind);
            // The folder is open to everybody, so this user could rename a new file over the
            // read-only one. The save is expected to respect the file's own mode and refuse.
            QTest::addRow("%s, read-only file", k)
                << kind << 0777 << 0444 << "the file is not writable: Permission denied";
            // The new contents could be written, but the old file is 99 bytes longer than they are
            // and this tail cannot be read. Going on would lose it, so the save has to stop.
            QTest::addRow("%s, longer file that may be written, not read", k)
                << kind << 0777 << 0222
                << QStringLiteral("its bytes past the first %1 cannot be read to keep them: Permission denied")
                       .arg(grouped_count(size_of(kind)));
            QTest::addRow("%s, new file in a read-only folder", k)
                << kind << 0555 << -1 << "the folder \"%1\" cannot be written: Permission denied";
            // Without the execute bit a folder cannot be entered, whatever the mode of the file
            // inside, so the reason names the folder.
            QTest::addRow("%s, folder that may not be entered", k)
                << kind << 0666 << 0666 << "the folder \"%1\" cannot be opened: Permission denied";
        }
    }
    void no_permission()
    {
        QFETCH(Kind, kind);
        QFETCH(int, folder_mode);
        QFETCH(int, file_mode);
        QFETCH(QString, reason);
        EditorState state;
        load_random(kind, state, 18);
        const QString target = path(file_name(kind));
        const QByteArray old = random_bytes(19, size_of(kind) + 99);
        if (file_mode >= 0) {
            QVERIFY(write_file(target, old));
            QCOMPARE(::chmod(native(target).constData(), static_cast<mode_t>(file_mode)), 0);
        }
        QCOMPARE(::chmod(native(dir_->path()).constData(), static_cast<mode_t>(folder_mode)), 0);

        const QString result = run_in_child([&] {
            if (!become_nobody())
                return QStringLiteral("<no ordinary user>");
            RecordingReporter messages;
            const bool ok = write_path(kind, target, state, messages);
            return outcome(ok, saved_flag(kind, state), messages);
        });
        QCOMPARE(::chmod(native(dir_->path()).constData(), 0700), 0);
        if (result == QLatin1String("<no ordinary user>"))
            QSKIP("cannot take an ordinary user's identity to check file permissions");
        // The folder's path is known just now and not when the table is built. The rows without a
        // placeholder are left alone, since arg() would print a warning for them.
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(dir_->path());
        QCOMPARE(result, QStringLiteral("0 0 Cannot save \"%1\": %2").arg(target, reason));
        if (file_mode >= 0) {
            QVERIFY(read_file(target) == old);
            QCOMPARE(entries(), QStringList{file_name(kind)});
        } else {
            QCOMPARE(entries(), QStringList());
        }
    }

    void unreadable_file_data() { add_kinds(); }
    void unreadable_file()
    {
        QFETCH(Kind, kind);
        EditorState state;
        load_random(kind, state, 20);
        const QString target = path(file_name(kind));
        QVERIFY(write_file(target, random_bytes(21, size_of(kind))));
        QCOMPARE(::chmod(native(target).constData(), 0200), 0);
        // The temporary folder is closed to other users at first. It is opened here so that the
        // child gets as far as the file, and the refusal comes from the file's mode 0200.
        QCOMPARE(::chmod(native(dir_->path()).constData(), 0755), 0);
        const QByteArray before = snapshot(state);

        const QString result = run_in_child([&] {
            if (!become_nobody())
                return QStringLiteral("<no ordinary user>");
            RecordingReporter messages;
            const bool ok = read_path(kind, target, state, messages);
            const bool unchanged = snapshot(state) == before;
            return QStringLiteral("%1 %2 %3").arg(ok).arg(unchanged).arg(messages.messages.join('|'));
        });
        if (result == QLatin1String("<no ordinary user>"))
            QSKIP("cannot take an ordinary user's identity to check file permissions");
        QCOMPARE(result, QStringLiteral("0 1 Cannot open \"%1\": Permission denied").arg(target));
    }

    // System calls made to fail where no real condition can be made: each failure ends in its own
    // message, with the old file kept byte for byte and no temporary file left behind, except
    // where the message says the file was replaced or may be damaged.
    void injected_faults_data()
    {
        using fiu::Fault;
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QString>("message");  // %1 the file, %2 its folder
        QTest::addColumn<Left>("left");
        const QString cannot = QStringLiteral("Cannot save \"%1\": ");
        const QString unsynced = QStringLiteral("the disk did not confirm the new contents: Input/output error");
        const QString back = QStringLiteral("; the file was left as it was");
        const QString damaged
            = QStringLiteral(", and writing its old contents back failed too (Input/output error), so "
                             "the file may be damaged");
        // Written in place, the file keeps a copy of its old contents beside it until the new ones are
        // on the disk; it stays when they could not be put back.
        const QString kept = QStringLiteral("; its old contents are kept in \"%2/.EAW.tm.~old\"");
        const Fault every_write{"posix/io/rw/pwrite"};
        // clang-format off
        QTest::newRow("replaced, write fails")          << Setup::replaced << Faults{every_write} << cannot + "Input/output error" << Left::old;
        QTest::newRow("replaced, disk full")            << Setup::replaced << Faults{{"posix/io/rw/pwrite", ENOSPC}} << cannot + "No space left on device" << Left::old;
        QTest::newRow("replaced, tail unreadable")      << Setup::replaced << Faults{{"posix/io/rw/pread"}} << cannot + "its bytes past the first 204,800 cannot be read to keep them: Input/output error" << Left::old;
        // The first fsync is that of the temporary file, before the rename, so the old file still
        // has its name and nothing has to be put back.
        QTest::newRow("replaced, sync fails")           << Setup::replaced << Faults{{"posix/io/sync/fsync", EIO, 1, 1}} << cannot + unsynced << Left::old;
        QTest::newRow("replaced, close fails")         << Setup::replaced << Faults{{"posix/io/oc/close", EIO, 1, 1}} << cannot + "Input/output error" << Left::old;
        QTest::newRow("replaced, rename fails")         << Setup::replaced << Faults{{"posix/io/dir/rename"}} << cannot + "the new contents could not take the old file's place: Input/output error" << Left::old;
        // The second fsync is that of the folder, after the rename. The new contents are already
        // in place and stay there, yet the save counts as failed and the saved flag remains 0.
        QTest::newRow("replaced, folder sync fails")    << Setup::replaced << Faults{{"posix/io/sync/fsync", EIO, 2, 2}} << cannot + "the new contents are in place, but the folder \"%2\" could not be synced to the disk, so they may be lost if the system stops now: Input/output error" << Left::saved;
        QTest::newRow("in place, write fails once")     << Setup::in_place << Faults{{"posix/io/rw/pwrite", ENOSPC, 1, 1}} << cannot + "No space left on device" + back << Left::old;
        QTest::newRow("in place, sync fails once")      << Setup::in_place << Faults{{"posix/io/sync/fdatasync", EIO, 1, 1}} << cannot + unsynced + back << Left::old;
        QTest::newRow("in place, old bytes unreadable") << Setup::in_place << Faults{{"posix/io/rw/pread"}} << cannot + "its first 204,800 bytes cannot be read to keep them: Input/output error" << Left::old;
        // The first pwrite puts the new bytes in, the sync after it fails, and the second pwrite,
        // the first one of the way back, fails too. So the file holds the new contents, and the
        // old ones survive in the copy beside it.
        QTest::newRow("in place, no way back")          << Setup::in_place << Faults{{"posix/io/sync/fdatasync"}, {"posix/io/rw/pwrite", EIO, 2}} << cannot + unsynced + damaged + kept << Left::saved;
        QTest::newRow("in place, cannot shorten back")  << Setup::in_place_grows << Faults{{"posix/io/sync/fdatasync"}, {"posix/io/rw/ftruncate"}} << cannot + unsynced + damaged + kept << Left::old_then_new;
        QTest::newRow("in place, grown, sync fails")    << Setup::in_place_grows << Faults{{"posix/io/sync/fdatasync", EIO, 1, 1}} << cannot + unsynced + back << Left::old;
        QTest::newRow("made, write fails")              << Setup::made << Faults{every_write} << cannot + "Input/output error" << Left::none;
        QTest::newRow("made, sync fails")               << Setup::made << Faults{{"posix/io/sync/fsync", EIO, 1, 1}} << cannot + unsynced << Left::none;
        // Without a temporary file the target itself is created first, so after a failure the save
        // has to remove it again; the folder is expected to be empty.
        QTest::newRow("made directly, write fails")     << Setup::made_directly << Faults{every_write} << cannot + "Input/output error" << Left::none;
        QTest::newRow("made directly, sync fails")      << Setup::made_directly << Faults{{"posix/io/sync/fsync", EIO, 1, 1}} << cannot + unsynced << Left::none;
        QTest::newRow("read fails")                     << Setup::read << Faults{{"posix/io/rw/read"}} << "Cannot open \"%1\": Input/output error" << Left::old;
        // clang-format on
    }
    void injected_faults()
    {
        QFETCH(Setup, setup);
        QFETCH(Faults, faults);
        QFETCH(QString, message);
        QFETCH(Left, left);
        if (!fiu::loaded())
            QSKIP("libfiu's POSIX wrappers (Debian's fiu-utils) are not installed");
        EditorState state;
        const QByteArray codes = load_random(Kind::map, state, 22);
        // 252 letters and ".tm" make 255 bytes, the longest name that long_names shows to be
        // accepted, which leaves no room for the longer name of a temporary file.
        const QString name = setup == Setup::made_directly ? QString(252, QLatin1Char('n')) + QStringLiteral(".tm")
                                                           : file_name(Kind::map);
        const QString target = path(name);
        QByteArray old;
        QStringList names{name};
        if (setup != Setup::made && setup != Setup::made_directly) {
            // 100 bytes for the cases in which the file grows, otherwise 5,000 bytes more than a
            // map so that there is a tail to keep.
            old = random_bytes(23, setup == Setup::in_place_grows ? 100 : map_file_size + 5000);
            QVERIFY(write_file(target, old));
        }
        if (setup == Setup::in_place || setup == Setup::in_place_grows) {
            QCOMPARE(::link(native(target).constData(), native(path("other name")).constData()), 0);
            names << QStringLiteral("other name");
        }
        const Metadata before = metadata_of(target);
        const QByteArray state_before = snapshot(state);

        const QString result = run_in_child([&] {
            if (!fiu::arm(faults))
                return QStringLiteral("<libfiu cannot be armed>");
            RecordingReporter messages;
            const bool ok = setup == Setup::read ? read_path(Kind::map, target, state, messages)
                                                 : write_path(Kind::map, target, state, messages);
            fiu::disarm(faults);
            // The snapshot includes the saved flag, so this also shows that a failed save did not
            // touch it.
            const bool unchanged = snapshot(state) == state_before;
            return QStringLiteral("%1 ").arg(unchanged) + outcome(ok, state.map_saved, messages);
        });
        // Both values go in with one call, so a percent sign in the first path cannot be replaced
        // by the second. Messages that name no folder get one value, because arg() warns about a
        // value it cannot place.
        message = message.contains(QLatin1String("%2")) ? message.arg(target, dir_->path()) : message.arg(target);
        QCOMPARE(result, QStringLiteral("1 0 0 ") + message);
        // Put in front because the dot sorts before the letters in entries().
        if (message.contains(QLatin1String("kept in")))
            names.prepend(QStringLiteral(".EAW.tm.~old"));

        switch (left) {
        case Left::old:
            QVERIFY(read_file(target) == old);
            if (setup != Setup::replaced)
                QCOMPARE(metadata_of(target).inode, before.inode);
            break;
        case Left::saved:
            QVERIFY(read_file(target) == codes + old.mid(codes.size()));
            break;
        case Left::old_then_new:
            QVERIFY(read_file(target) == old + codes.mid(old.size()));
            break;
        case Left::none:
            // No file existed before these saves, so a failed one has to leave the folder empty,
            // without the target or a temporary file.
            names.clear();
            break;
        }
        QCOMPARE(entries(), names);
    }

    // The picture export goes through the same safe save, streamed: a failed sync is told and
    // leaves the old picture as it was; a picture with a second name is written in place, its old
    // contents put back from the copy kept beside it when that fails; its owner, mode and links
    // stay; a special file or a circle of links is refused before anything is written.
    void picture_export_is_saved_safely_data()
    {
        using fiu::Fault;
        QTest::addColumn<QString>("setup");  // "one name", "two names", "another owner", "circle", "FIFO"
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QString>("message");   // %1 the picture, %2 its folder; empty: saved
        QTest::addColumn<QStringList>("left");  // the names in the folder afterwards
        const QString cannot = QStringLiteral("Cannot save \"%1\": ");
        const QString unsynced = QStringLiteral("the disk did not confirm the new contents: Input/output error");
        const QStringList one{"heights.png"};
        const QStringList two{"heights.png", "other name"};
        const QStringList kept{".heights.png.~old", "heights.png", "other name"};
        // clang-format off
        QTest::newRow("one name, saved")                      << "one name" << Faults{} << QString() << one;
        QTest::newRow("one name, sync fails")                 << "one name" << Faults{{"posix/io/sync/fsync", EIO, 1, 1}} << cannot + unsynced << one;
        // The first 19 writes go through, so the failure comes in the middle of the streamed
        // picture and not at its start.
        QTest::newRow("one name, disk full")                  << "one name" << Faults{{"posix/io/rw/pwrite", ENOSPC, 20}} << cannot + "No space left on device" << one;
        QTest::newRow("one name, rename fails")               << "one name" << Faults{{"posix/io/dir/rename"}} << cannot + "the new contents could not take the old file's place: Input/output error" << one;
        QTest::newRow("two names, saved in place")            << "two names" << Faults{} << QString() << two;
        QTest::newRow("two names, data sync fails")           << "two names" << Faults{{"posix/io/sync/fdatasync", EIO, 1, 1}} << cannot + unsynced + "; the file was left as it was" << two;
        // Just the 20th write fails. Part of the new picture is in the file by then, and the later
        // writes that put the old contents back succeed.
        QTest::newRow("two names, write fails part-way")      << "two names" << Faults{{"posix/io/rw/pwrite", EIO, 20, 20}} << cannot + "Input/output error" << two;
        // The copy beside the picture is written with write() and the picture with pwrite(), so
        // this fault hits the copy alone. Without a copy the save must not begin to overwrite the
        // picture.
        QTest::newRow("two names, no copy can be kept")       << "two names" << Faults{{"posix/io/rw/write", ENOSPC}} << cannot + "it is written in place, and no copy of its old contents can be kept beside it: No space left on device" << two;
        QTest::newRow("two names, old contents cannot go back") << "two names" << Faults{{"posix/io/sync/fdatasync"}} << cannot + unsynced + ", and writing its old contents back failed (the disk did not confirm the old contents: Input/output error), so the file may be damaged; its old contents are kept in \"%2/.heights.png.~old\"" << kept;
        QTest::newRow("another owner's picture, saved by root") << "another owner" << Faults{} << QString() << one;
        QTest::newRow("links in a circle")                    << "circle" << Faults{} << cannot + "its links lead round in a circle" << QStringList{"heights.png", "loop"};
        QTest::newRow("a FIFO")                               << "FIFO" << Faults{} << cannot + "it is not a regular file but a FIFO" << one;
        // clang-format on
    }
    void picture_export_is_saved_safely()
    {
        QFETCH(QString, setup);
        QFETCH(Faults, faults);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        // The rows without faults do not need libfiu and still run where it is not installed.
        if (!faults.isEmpty() && !fiu::loaded())
            QSKIP("libfiu's POSIX wrappers (Debian's fiu-utils) are not installed");
        if (setup == QLatin1String("another owner") && !is_root())
            QSKIP("needs root to give a file to another user");
        const QString target = path("heights.png");
        // Random bytes and not a picture, so old contents left in place by mistake could not be
        // read back as the new image.
        const QByteArray old = random_bytes(30, 250000);
        if (setup == QLatin1String("circle")) {
            QVERIFY(QFile::link(path("loop"), target));
            QVERIFY(QFile::link(target, path("loop")));
        } else if (setup == QLatin1String("FIFO")) {
            QCOMPARE(::mkfifo(native(target).constData(), 0600), 0);
        } else {
            QVERIFY(write_file(target, old));
            QCOMPARE(::chmod(native(target).constData(), 0640), 0);
        }
        if (setup == QLatin1String("two names"))
            QCOMPARE(::link(native(target).constData(), native(path("other name")).constData()), 0);
        if (setup == QLatin1String("another owner"))
            QCOMPARE(::chown(native(target).constData(), nobody, nogroup), 0);
        struct stat before {};
        // lstat looks at the entry itself. stat would fail on the circle of links, and for a link
        // it is the link that has to stay.
        QCOMPARE(::lstat(native(target).constData(), &before), 0);
        EditorState state;
        load_random(Kind::elevation, state, 31);

        const QString result = run_in_child([&] {
            ::alarm(20);
            if (!faults.isEmpty() && !fiu::arm(faults))
                return QStringLiteral("<libfiu cannot be armed>");
            NullProgressSink none;
            RecordingReporter messages;
            const bool ok = export_heights_picture(target, state.elevation, HeightPictureBytes::first, none, messages);
            fiu::disarm(faults);
            return QStringLiteral("%1 %2").arg(ok).arg(messages.messages.join('|'));
        });
        message = message.contains(QLatin1String("%2")) ? message.arg(target, dir_->path()) : message.arg(target);
        // An empty message stands for success, so the expected text is "1 " then and "0 " followed
        // by the message otherwise.
        QCOMPARE(result, QStringLiteral("%1 %2").arg(message.isEmpty()).arg(message));
        QCOMPARE(entries(), left);

        struct stat after {};
        QCOMPARE(::lstat(native(target).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_nlink, before.st_nlink);
        if (setup == QLatin1String("two names"))
            QCOMPARE(after.st_ino, before.st_ino);
        // Links and FIFOs have no contents to compare. Where the copy was left behind, the picture
        // may be damaged, so its bytes are not checked either.
        if (!S_ISREG(before.st_mode) || left.contains(QStringLiteral(".heights.png.~old")))
            return;
        if (!message.isEmpty()) {
            QVERIFY(read_file(target) == old);
            QCOMPARE(after.st_ino, before.st_ino);
            // The modification time has to be the old one to the nanosecond, also in the cases
            // where the file was written in place and then put back.
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            return;
        }
        // The new picture: the first height bytes in grey, under every name the file has.
        for (const QString& name : left) {
            // Qt recognises the format from the contents too, so the second name is read as a
            // picture although it has no ".png" ending.
            const QImage picture(path(name));
            // Of the 640 by 320 pixels a sample follows: 7 rows, from 1 to 319 in steps of 53, by
            // 18 columns, from 1 to 630 in steps of 37. The heights are counted from 1 and the
            // pixels from 0, hence the subtraction.
            QCOMPARE(picture.size(), QSize(640, 320));
            for (int y = 1; y <= 320; y += 53)
                for (int x = 1; x <= 640; x += 37)
                    QCOMPARE(qGray(picture.pixel(x - 1, y - 1)), int(state.elevation.first(x, y)));
        }
    }
};

int main(int argc, char** argv)
{
    // Comes first because a restart runs main again from the top; whatever was done before it
    // would be done twice. When it returns, the tests run in this process, with or without the
    // wrappers.
    fiu::start_with_wrappers(argv);
    FileSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_safety.moc"
