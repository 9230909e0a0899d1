// The map view's size and place in the settings file. Only a regular file (or a link to one), or
// none, is read and written: whatever else stands there is left exactly as it was, the view opens
// at its usual size, and the program says so once. A saved place that does not fit the screen is
// made to fit it. (POSIX only: FIFOs and symbolic links.)

#include "files/SettingsFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Windows.h"
#include "ui/mapview/MapView.h"
#include "ui/widgets/EditorSession.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The view's own size when nothing usable is saved.
constexpr QSize kUsualSize(1240, 760);

// What a path names, without following a link: its type, a link's target, a file's bytes.
struct Standing {
    mode_t type = 0;
    QString target;
    QByteArray bytes;
    bool operator==(const Standing&) const = default;
};

Standing standing_at(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    Standing s;
    s.type = info.st_mode & S_IFMT;
    s.target = QFileInfo(path).symLinkTarget();
    if (S_ISREG(info.st_mode))
        s.bytes = read_file(path);
    return s;
}

}  // namespace

class TestMapViewSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    RecordingReporter complaints_;

    QString settings_path() const { return dir_->filePath(QStringLiteral("quarnel.conf")); }

    // The map view opened from the main window and closed again, which saves its place; gives
    // the place it opened at.
    static QRect open_and_close_the_view()
    {
        auto w = started_window();
        child<QAction>(*w, "mapview").trigger();
        MapView* view = w->map_view();
        const QRect opened = view->geometry();
        view->close();
        return opened;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        complaints_.messages.clear();
        SettingsFile::use_for_program(settings_path(), &complaints_);
    }

    void what_is_no_regular_file_is_left_alone_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo"
                                << "it is not a regular file but a FIFO";
        // A scratch FIFO stands in for the device a link could lead to.
        QTest::newRow("a link to a device") << "link to fifo"
                                            << "it is a link to a FIFO";
        QTest::newRow("a link that leads nowhere") << "link to nothing"
                                                   << "it is a link that leads nowhere";
        QTest::newRow("a folder") << "folder"
                                  << "it is not a regular file but a folder";
        QTest::newRow("two megabytes") << "large file"
                                       << "it is 2,097,152 bytes, more than the 1,048,576 that "
                                          "settings may be";
    }
    void what_is_no_regular_file_is_left_alone()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        const QString path = settings_path();
        const QString device = dir_->filePath(QStringLiteral("device"));
        std::unique_ptr<UnwrittenFifo> fifo;
        if (standing == "fifo") {
            fifo = std::make_unique<UnwrittenFifo>(path);
        } else if (standing == "link to fifo") {
            fifo = std::make_unique<UnwrittenFifo>(device);
            QVERIFY(QFile::link(device, path));
        } else if (standing == "link to nothing") {
            QVERIFY(QFile::link(device, path));
        } else if (standing == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(write_file(path, QByteArray(2 * 1024 * 1024, '#')));
        }
        QVERIFY(!fifo || fifo->made());
        const Standing before = standing_at(path);
        const Standing device_before = standing_at(device);

        QCOMPARE(open_and_close_the_view().size(), kUsualSize);
        QCOMPARE(complaints_.messages, QStringList{"the settings file \"" + path + "\" is not used: " + reason
                                                   + "; windows open at their usual sizes and places"});
        QVERIFY(standing_at(path) == before);
        QVERIFY(standing_at(device) == device_before);
        QVERIFY(!fifo || !fifo->reader_was_waiting());
    }

    void a_saved_place_fits_the_screen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("opened");
        // The offscreen platform's screen is 800 x 800; the view is never smaller than 480 x 360.
        QTest::newRow("100,000 pixels square") << QRect(0, 0, 100000, 100000) << QRect(0, 0, 800, 800);
        QTest::newRow("72 x 151") << QRect(100, 100, 72, 151) << QRect(100, 100, 480, 360);
        QTest::newRow("larger than the screen, at its edge") << QRect(500, 300, 900, 600) << QRect(0, 200, 800, 600);
        QTest::newRow("on the screen") << QRect(60, 90, 720, 480) << QRect(60, 90, 720, 480);
    }
    void a_saved_place_fits_the_screen()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, opened);
        if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 800, 800))
            QSKIP("the screen is not the offscreen platform's 800 x 800");
        // A window's place as Qt keeps it, written where the view reads it.
        QWidget window;
        window.show();
        window.setGeometry(saved);
        SettingsFile::program().set_value(QStringLiteral("MapView/geometry"), window.saveGeometry());

        EditorSession session(bundled_tiles(), QDir::currentPath());
        start_up(session.document().unrecorded_state());
        const MapView view(session);
        // Before it shows, where the platform may still nudge its frame onto the screen.
        QCOMPARE(view.geometry(), opened);
        QCOMPARE(complaints_.messages, QStringList());
    }
};

QTEST_MAIN(TestMapViewSettings)
#include "test_map_view_settings.moc"
