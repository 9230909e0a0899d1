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
};

QTEST_MAIN(TestProgramIdentity)
#include "test_program_identity.moc"
