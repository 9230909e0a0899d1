#include "model/TilePictureSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace quarnel;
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

// HOME is read by for_this_system; each test that changes it puts it back.
class HomeOverride {
public:
    explicit HomeOverride(const QString& home) : old_(qgetenv("HOME")), had_(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
    }
    ~HomeOverride()
    {
        if (had_)
            qputenv("HOME", old_);
        else
            qunsetenv("HOME");
    }
    HomeOverride(const HomeOverride&) = delete;
    HomeOverride& operator=(const HomeOverride&) = delete;

private:
    QByteArray old_;
    bool had_;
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
        const TilePictureSet set(path_of(root.path()));
        QCOMPARE(set.tile_file("391.gif").filename(), fs::path("391.GIF"));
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

    void for_this_system_prefers_the_wine_drive()
    {
        QTemporaryDir home;
        QTemporaryDir exe;
        QVERIFY(home.isValid() && exe.isValid());
        const fs::path bundled = path_of(exe.filePath("EAW_tailes"));
        fs::create_directories(bundled);
        HomeOverride override_home(home.path());
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), bundled);
        const fs::path wine = path_of(home.filePath(".wine/drive_c/EAW_tailes"));
        fs::create_directories(wine);
        QCOMPARE(TilePictureSet::for_this_system(path_of(exe.path())).root(), wine);
    }
};

QTEST_GUILESS_MAIN(TestTilePictureSet)
#include "test_tile_picture_set.moc"
