#include "model/TilePictureSet.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace quarnel;
using quarnel::test::set_last_write_time;
namespace fs = std::filesystem;

namespace {

fs::path path_of(const QString& s) { return fs::path(s.toStdString()); }

void touch(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("GIF89a");
}

// HOME and WINEPREFIX are read by for_this_system; each test that changes one puts it back.
class VariableOverride {
public:
    VariableOverride(const char* name, const QString& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~VariableOverride()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    VariableOverride(const VariableOverride&) = delete;
    VariableOverride& operator=(const VariableOverride&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Many names for one empty file in a folder, made and taken away again through the folder's own
// descriptor, far faster than a path walk a name. Windows has no such calls; there a hundredth as
// many empty files are made one by one, each a round trip of its own.
class ManyLinks {
public:
#ifndef _WIN32
    ManyLinks(const fs::path& folder, int count) : count_(count)
    {
        folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0)
            return;
        const int seed = ::openat(folder_, "SEED", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (seed < 0)
            return;
        ::close(seed);
        for (made_ = 0; made_ < count_; ++made_)
            if (::linkat(folder_, "SEED", folder_, name(made_).c_str(), 0) != 0)
                return;
    }
    ~ManyLinks()
    {
        if (folder_ < 0)
            return;
        for (int i = 0; i < made_; ++i)
            ::unlinkat(folder_, name(i).c_str(), 0);
        ::unlinkat(folder_, "SEED", 0);
        ::close(folder_);
    }
#else
    ManyLinks(const fs::path& folder, int count) : count_(count / 100)
    {
        for (made_ = 0; made_ < count_; ++made_) {
            QFile file(QString::fromStdWString((folder / name(made_)).wstring()));
            if (!file.open(QIODevice::WriteOnly))
                return;
        }
    }
#endif
    ManyLinks(const ManyLinks&) = delete;
    ManyLinks& operator=(const ManyLinks&) = delete;
    bool made() const { return made_ == count_; }

private:
    static std::string name(int i) { return "E" + std::to_string(i) + ".GIF"; }
    int folder_ = -1;
    int count_;
    int made_ = 0;
};

}  // namespace

class TestTilePictureSet : public QObject {
    Q_OBJECT

private slots:
    void path_texts()
    {
        QCOMPARE(QString::fromStdString(TilePictureSet::thumbnail_path(5)),
                 QStringLiteral("c:\\EAW_tailes\\gif32\\5.gif"));
        QCOMPARE(QString::fromStdString(TilePictureSet::thumbnail_path(68)),
                 QStringLiteral("c:\\EAW_tailes\\gif32\\68.gif"));
        QCOMPARE(QString::fromStdString(TilePictureSet::tile_path("391.gif")),
                 QStringLiteral("c:\\EAW_tailes\\gif64\\391.gif"));
        QCOMPARE(QString::fromStdString(TilePictureSet::tile_path("")), QStringLiteral("c:\\EAW_tailes\\gif64\\"));
    }

    void without_a_root_the_texts_stand()
    {
        const TilePictureSet set;
        QCOMPARE(set.tile_file("391.gif"), fs::path("c:\\EAW_tailes\\gif64\\391.gif"));
        QCOMPARE(set.thumbnail_file(5), fs::path("c:\\EAW_tailes\\gif32\\5.gif"));
    }

    void resolve_maps_the_root_ignoring_case_data()
    {
        QTest::addColumn<QString>("on_disk");    // file created under the root
        QTest::addColumn<QString>("path_text");  // what the editor asks for
        QTest::addColumn<QString>("expected");   // relative to the root
        QTest::newRow("exact") << "gif64/391.gif"
                               << "c:\\EAW_tailes\\gif64\\391.gif"
                               << "gif64/391.gif";
        QTest::newRow("upper-case name") << "gif64/391.GIF"
                                         << "c:\\EAW_tailes\\gif64\\391.gif"
                                         << "gif64/391.GIF";
        QTest::newRow("upper-case folder") << "GIF64/391.gif"
                                           << "c:\\EAW_tailes\\gif64\\391.gif"
                                           << "GIF64/391.gif";
        QTest::newRow("both") << "Gif32/5.Gif"
                              << "c:\\EAW_tailes\\gif32\\5.gif"
                              << "Gif32/5.Gif";
        QTest::newRow("root text in other case") << "gif32/5.gif"
                                                 << "C:\\eaw_TAILES\\gif32\\5.gif"
                                                 << "gif32/5.gif";
        QTest::newRow("missing name kept as formed") << "GIF64/391.gif"
                                                     << "c:\\EAW_tailes\\gif64\\999.gif"
                                                     << "GIF64/999.gif";
        QTest::newRow("missing folder kept as formed") << "gif64/391.gif"
                                                       << "c:\\EAW_tailes\\gif32\\5.gif"
                                                       << "gif32/5.gif";
        QTest::newRow("empty picture name is the folder") << "GIF64/391.gif"
                                                          << "c:\\EAW_tailes\\gif64\\"
                                                          << "GIF64";
    }
    void resolve_maps_the_root_ignoring_case()
    {
        QFETCH(QString, on_disk);
        QFETCH(QString, path_text);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        touch(root.filePath(on_disk));
        const TilePictureSet set(path_of(root.path()));
        QCOMPARE(set.root(), path_of(root.path()));
        const fs::path got = set.resolve(path_text.toStdString());
        QCOMPARE(QString::fromStdString(got.lexically_relative(path_of(root.path())).generic_string()), expected);
    }

    void files_and_the_empty_name()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        touch(root.filePath("GIF64/391.GIF"));
        touch(root.filePath("gif32/5.gif"));
        const TilePictureSet set(path_of(root.path()));
        QVERIFY(fs::is_regular_file(set.tile_file("391.gif")));
        QVERIFY(fs::is_regular_file(set.thumbnail_file(5)));
        QVERIFY(!fs::exists(set.thumbnail_file(6)));
        // A cell nothing has been laid on names the folder, which no picture loader takes for a file.
        const fs::path empty = set.tile_file("");
        QVERIFY(fs::is_directory(empty));
        QCOMPARE(empty.filename(), fs::path("GIF64"));
    }

    void several_spellings_give_one_answer()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        touch(root.filePath("gif64/391.Gif"));
        touch(root.filePath("gif64/391.GIF"));
        if (QDir(root.filePath("gif64")).entryList(QDir::Files).size() != 2)
            QSKIP("this file system folds letter case: both spellings name one file");
        const TilePictureSet set(path_of(root.path()));
        QCOMPARE(set.tile_file("391.gif").filename(), fs::path("391.GIF"));
    }

    // A tile folder of 200,000 entries with the names in upper case, as a Windows copy leaves them:
    // the folder is listed once for all 68 thumbnails, not once a name, and again only when it
    // changes.
    void a_big_folder_is_listed_once_until_it_changes()
    {
        // A memory file system where there is one: the entries are made and removed in a second.
        const QString shm = QStringLiteral("/dev/shm");
        QTemporaryDir root(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                               ? shm + QStringLiteral("/quarnel-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/quarnel-XXXXXX"));
        QVERIFY(root.isValid());
        const fs::path folder = path_of(root.filePath("GIF32"));
        fs::create_directories(folder);
        ManyLinks entries(folder, 200'000);
        QVERIFY(entries.made());
        for (int n = 1; n <= 68; ++n)
            touch(root.filePath(QStringLiteral("GIF32/%1.GIF").arg(n)));
        // Long before now, so that the listing is trusted at once.
        const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
        set_last_write_time(folder, an_hour_ago);
        set_last_write_time(path_of(root.path()), an_hour_ago);

        const TilePictureSet set(path_of(root.path()));
        for (int n = 1; n <= 68; ++n)
            QCOMPARE(set.thumbnail_file(n), folder / (std::to_string(n) + ".GIF"));
        // The root once (for GIF32), GIF32 once.
        QCOMPARE(set.folder_listings(), 2);

        // A name added to the folder is found after one more listing.
        touch(root.filePath("GIF32/69.GIF"));
        set_last_write_time(folder, an_hour_ago + std::chrono::minutes(1));
        QCOMPARE(set.thumbnail_file(69), folder / "69.GIF");
        QCOMPARE(set.thumbnail_file(68), folder / "68.GIF");
        QCOMPARE(set.folder_listings(), 3);
        // And a name taken away is no longer found in another case.
        fs::remove(folder / "69.GIF");
        set_last_write_time(folder, an_hour_ago + std::chrono::minutes(2));
        QCOMPARE(set.thumbnail_file(69), folder / "69.gif");
        QCOMPARE(set.folder_listings(), 4);
    }

    // A change made within a tick of the folder's clock after it was listed can leave the folder's
    // time as it was; a listing taken that close to the folder's time is taken once more when the
    // tick is surely over, so that such a change is seen within seconds.
    void a_listing_taken_as_the_folder_changed_is_taken_again()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        touch(root.filePath("gif64/391.gif"));
        const fs::path folder = path_of(root.filePath("gif64"));
        const auto changed = fs::file_time_type::clock::now() - std::chrono::seconds(2);
        set_last_write_time(folder, changed);
        const TilePictureSet set(path_of(root.path()));
        QCOMPARE(set.tile_file("391.gif"), folder / "391.gif");

        // A new spelling, made while the folder's time stands still.
        touch(root.filePath("gif64/392.GIF"));
        set_last_write_time(folder, changed);
        QTest::qSleep(1200);
        QCOMPARE(set.tile_file("392.gif"), folder / "392.GIF");
    }

    void other_folders_are_not_mapped()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const TilePictureSet set(path_of(root.path()));
        for (const char* text : {"c:\\EAW_tailes2\\gif64\\391.gif", "d:\\EAW_tailes\\gif64\\391.gif", "c:\\EAW", ""})
            QCOMPARE(set.resolve(text), fs::path(text));
        QCOMPARE(set.resolve("c:\\EAW_tailes"), path_of(root.path()));
    }

    void first_existing_takes_the_first_folder()
    {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const fs::path wine = path_of(base.filePath("wine/EAW_tailes"));
        const fs::path bundled = path_of(base.filePath("bin/EAW_tailes"));
        const fs::path installed = path_of(base.filePath("share/EAW_tailes"));

        QCOMPARE(TilePictureSet::first_existing({wine, bundled, installed}).root(), installed);  // none: the last
        fs::create_directories(installed);
        QCOMPARE(TilePictureSet::first_existing({wine, bundled, installed}).root(), installed);
        fs::create_directories(bundled);
        QCOMPARE(TilePictureSet::first_existing({wine, bundled, installed}).root(), bundled);
        // A file by the folder's name does not count.
        QDir().mkpath(base.filePath("wine"));
        touch(base.filePath("wine/EAW_tailes"));
        QCOMPARE(TilePictureSet::first_existing({wine, bundled, installed}).root(), bundled);
        fs::remove(wine);
        fs::create_directories(wine);
        QCOMPARE(TilePictureSet::first_existing({wine, bundled, installed}).root(), wine);
        QCOMPARE(TilePictureSet::first_existing({}).root(), fs::path());
    }

#ifndef _WIN32
    void for_this_system_prefers_the_wine_drive()
    {
        QTemporaryDir home;
        QTemporaryDir prefix;
        QTemporaryDir exe;
        QVERIFY(home.isValid() && prefix.isValid() && exe.isValid());
        const fs::path bundled = path_of(exe.filePath("EAW_tailes"));
        fs::create_directories(bundled);
        VariableOverride override_home("HOME", home.path());
        VariableOverride no_prefix("WINEPREFIX", QString());
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), bundled);
        const fs::path wine = path_of(home.filePath(".wine/drive_c/EAW_tailes"));
        fs::create_directories(wine);
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), wine);

        // The prefix Wine is told to use comes first; one without the folder is passed over.
        VariableOverride override_prefix("WINEPREFIX", prefix.path());
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), wine);
        const fs::path prefixed = path_of(prefix.filePath("drive_c/EAW_tailes"));
        fs::create_directories(prefixed);
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), prefixed);
    }
#else
    void for_this_system_takes_the_set_beside_the_executable()
    {
        if (fs::is_directory("c:\\EAW_tailes"))
            QSKIP("c:\\EAW_tailes exists here, and it comes first");
        QTemporaryDir exe;
        QVERIFY(exe.isValid());
        // Nothing beside it: the texts stand as they are, naming c:\EAW_tailes.
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), fs::path());
        const fs::path bundled = path_of(exe.filePath("EAW_tailes"));
        fs::create_directories(bundled);
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), bundled);
    }
#endif
};

QTEST_GUILESS_MAIN(TestTilePictureSet)
#include "test_tile_picture_set.moc"
