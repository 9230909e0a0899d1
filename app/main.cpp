#include "app/ProgramIdentity.h"
#include "cli/CommandLine.h"
#include "files/FileSystem.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDir>

#include <filesystem>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// A GUI program starts without a console; its commands write to the console they were started
// from, unless their output goes to a file or a pipe already. Both streams are binary, so that
// they carry the same bytes as elsewhere (an "\n" stays one byte, a picture written to standard
// output stays whole).
void use_the_console_started_from()
{
    const auto unset = [](DWORD stream) {
        const HANDLE handle = ::GetStdHandle(stream);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool out_unset = unset(STD_OUTPUT_HANDLE);
    const bool err_unset = unset(STD_ERROR_HANDLE);
    if ((out_unset || err_unset) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // The text is UTF-8, as elsewhere; the console shows it so.
        ::SetConsoleOutputCP(CP_UTF8);
        if (out_unset)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (err_unset)
            (void)std::freopen("CONOUT$", "w", stderr);
    }
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace
#endif

namespace {

// The last of start-up, after the icon: the heap it used and freed (the icon's seven sizes
// decoded and handed on among it) goes back to the system rather than staying with the editor
// until something needs as much again.
void give_back_freed_heap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    use_the_console_started_from();
#endif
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
    quarnel::set_program_name();
    if (const std::optional<int> status = quarnel::cli::CommandLine::run_with_application(app.arguments(), request))
        return *status;
    const std::filesystem::path exe_dir = quarnel::std_path(QCoreApplication::applicationDirPath());
    quarnel::MainWindow window(request.tiles.isEmpty()
                                   ? quarnel::TilePictureSet::for_this_system(exe_dir)
                                   : quarnel::TilePictureSet(quarnel::std_path(QDir(request.tiles).absolutePath())));
    quarnel::set_program_icon_after_first_frame(window, give_back_freed_heap);
    // Other windows may still be open when the main window closes; the program ends with it.
    QObject::connect(&window, &quarnel::MainWindow::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.start();
    window.read_files(request.map, request.heights);
    return app.exec();
}
