#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::filesystem::path exe_dir(QCoreApplication::applicationDirPath().toStdString());
    quarnel::MainWindow window(quarnel::TilePictureSet::for_this_system(exe_dir));
    // Other windows may still be open when the main window closes; the program ends with it.
    QObject::connect(&window, &quarnel::MainWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.start();
    return app.exec();
}
