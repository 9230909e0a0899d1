#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quarnel::cli {

// What the editor is to do at start-up: its tile folder (empty: the usual lookup) and the files
// to read as the Open dialogs would (empty: none).
struct EditorRequest {
    QString tiles;
    QString map;
    QString heights;
};

// quarnel [--tiles DIR] [FILE [FILE]] starts the editor with a map file and a height file, told
// apart by their sizes, in either order; quarnel COMMAND ... runs one of the commands that need no
// display (info, diff, export, import-heights); --help and --version print and exit. Options of
// Qt's own (-platform, -style, ...) are left to QApplication.
class CommandLine {
public:
    // For argv as the program got it, before any display is opened: prints the help, the version
    // or what is wrong with the command line (a word that is no command, files of no kind, no
    // display for the editor), or runs a command, and gives the exit status; nullopt when the
    // editor is to start, as `request` says.
    static std::optional<int> run_without_display(int& argc, char** argv, EditorRequest& request);
    // The same for the arguments that QApplication left once it took its own.
    static std::optional<int> run_with_application(const QStringList& arguments, EditorRequest& request);

    // One command, the program's name first ("quarnel", "info", "EAW.tm"), writing to the streams.
    static int run_command(const QStringList& arguments, QTextStream& out, QTextStream& err);

    static QString help_text();
    static QString version_text();
};

}  // namespace quarnel::cli
