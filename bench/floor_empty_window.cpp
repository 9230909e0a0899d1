// The floor of start-up: an empty main window of the editor's size, with its two menus and an
// empty status line, centred on the screen and shown, and nothing else. bench_startup times it
// beside the editor.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.menuBar()->addMenu(QStringLiteral("Zoom"));
    window.resize(927, 650 + window.menuBar()->sizeHint().height() + window.statusBar()->sizeHint().height());
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    window.show();
    return app.exec();
}
