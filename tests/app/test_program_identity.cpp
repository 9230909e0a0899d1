// What the desktop knows the editor by: the desktop entry's name, and the icon on every window.

#include "app/ProgramIdentity.h"
#include "tests/support/Windows.h"
#include "ui/mapview/MapView.h"

#include <QAction>
#include <QGuiApplication>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

class TestProgramIdentity : public QObject {
    Q_OBJECT

private slots:
    // Runs first: the icon is not there yet.
    void the_icon_comes_once_the_main_window_has_shown_its_first_frame()
    {
        set_program_name();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.quarnel.Quarnel"));
        auto w = std::make_unique<MainWindow>(bundled_tiles());
        bool icon_when_then = false;
        int thens = 0;
        set_program_icon_after_first_frame(*w, [&] {
            icon_when_then = !QApplication::windowIcon().isNull();
            ++thens;
        });
        QVERIFY(QApplication::windowIcon().isNull());
        w->start();
        QVERIFY(QApplication::windowIcon().isNull());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_COMPARE(thens, 1);
        QVERIFY(icon_when_then);
        QCOMPARE(w->windowIcon().pixmap(QSize(48, 48)).size(), QSize(48, 48));
        // Once only, whatever paints come after.
        w->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(thens, 1);
        QApplication::setWindowIcon(QIcon());
    }

    void every_window_shows_the_icon()
    {
        set_program_identity();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.quarnel.Quarnel"));

        auto w = started_window();
        w->show();
        for (const char* item : {"mapview", "elzoom", "open"})
            child<QAction>(*w, item).trigger();
        QStringList windows;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            windows << top->objectName();
            const QImage icon = top->windowIcon().pixmap(QSize(32, 32)).toImage();
            QCOMPARE(icon.size(), QSize(32, 32));
            // The icon's sea by its left edge and the forest in its middle.
            QCOMPARE(QColor(icon.pixel(2, 16)), QColor(0x00, 0x00, 0xC0));
            QCOMPARE(QColor(icon.pixel(17, 17)), QColor(0x00, 0x40, 0x00));
        }
        windows.sort();
        QCOMPARE(windows, (QStringList{"Form1", "Form4", "MapView", "dialog"}));
    }

    // The window manager is handed every size drawn at the build, and any size shows as Qt's own
    // icon of the same files shows it: the file drawn for it, or the next larger made smaller.
    void the_icon_shows_as_an_icon_of_its_files_would()
    {
        set_program_identity();
        const QIcon icon = QApplication::windowIcon();
        QIcon files;
        const QList<QSize> drawn{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
        for (const QSize& size : drawn)
            files.addFile(QStringLiteral(":/icons/quarnel-%1.png").arg(size.width()), size);
        QCOMPARE(icon.availableSizes(), drawn);
        QList<QSize> asked = drawn;
        asked << QSize(20, 20) << QSize(40, 40) << QSize(100, 100) << QSize(300, 300) << QSize(64, 32);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            for (const QSize& size : asked) {
                const QString what = QStringLiteral("%1 x %2, mode %3").arg(size.width()).arg(size.height()).arg(mode);
                QVERIFY2(icon.actualSize(size, mode) == files.actualSize(size, mode), qPrintable(what));
                QVERIFY2(icon.pixmap(size, mode).toImage() == files.pixmap(size, mode).toImage(), qPrintable(what));
            }
        }
    }
};

QTEST_MAIN(TestProgramIdentity)
#include "test_program_identity.moc"
