#include "app/ProgramIdentity.h"
#include "cli/CommandLine.h"
#include "files/FileSystem.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDir>

#include <filesystem>

int main(int argc, char* argv[])
{
    // Before anything can write a file: a save past a file-size limit must fail, not kill the editor.
    quarnel::keep_running_past_file_size_limits();
    QCoreApplication::setApplicationName(QStringLiteral("quarnel"));
    // Where the map view keeps its size and place: ~/.config/quarnel/quarnel.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("quarnel"));
    quarnel::cli::EditorRequest request;
    // --help, --version and the commands run before any display is opened, so that they work
    // where there is none.
    if (const std::optional<int> status = quarnel::cli::CommandLine::run_without_display(argc, argv, request))
        return *status;

    QApplication app(argc, argv);
    quarnel::set_program_identity();
    if (const std::optional<int> status = quarnel::cli::CommandLine::run_with_application(app.arguments(), request))
        return *status;
    const std::filesystem::path exe_dir(QCoreApplication::applicationDirPath().toStdString());
    quarnel::MainWindow window(request.tiles.isEmpty()
                                   ? quarnel::TilePictureSet::for_this_system(exe_dir)
                                   : quarnel::TilePictureSet(QDir(request.tiles).absolutePath().toStdString()));
    // Other windows may still be open when the main window closes; the program ends with it.
    QObject::connect(&window, &quarnel::MainWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.start();
    window.read_files(request.map, request.heights);
    return app.exec();
}
