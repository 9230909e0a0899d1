#include "files/FileSystem.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char* argv[])
{
    // Before anything can write a file: a save past a file-size limit must fail, not kill the editor.
    quarnel::keep_running_past_file_size_limits();
    QApplication app(argc, argv);
    const std::filesystem::path exe_dir(QCoreApplication::applicationDirPath().toStdString());
    quarnel::MainWindow window(quarnel::TilePictureSet::for_this_system(exe_dir));
    // Other windows may still be open when the main window closes; the program ends with it.
    QObject::connect(&window, &quarnel::MainWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.start();
    return app.exec();
}
