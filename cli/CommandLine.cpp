/*
 * Turns the program's arguments into one of four outcomes: a command run, a help or version text
 * printed, a refusal with an exit status, or the editor started with the files it was given. One
 * table of commands feeds the parsers, the help texts and the dispatch, so a new row reaches all
 * three. Arguments are parsed first with the options of every command known, to find the command's
 * name, and then with the options that apply. run_without_display is for use before an application
 * object exists, and run_with_application decides again on arguments from which Qt has taken its
 * own. Both return a status to exit with, or nullopt when the editor should start.
 */
#include "cli/CommandLine.h"

#include "cli/Commands.h"
#include "cli/InputFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace quarnel::cli {

namespace {

using Run = int (*)(const QCommandLineParser&, const QStringList&, Console&);

// One option, in the form QCommandLineOption wants it. set_up_all recognises an option shared by
// several commands by its first name, so commands that share one must put the same name first.
struct OptionRow {
    QStringList names;
    QString value;  // empty for a flag
    QString help;
};

// The rows are filled in by position, so the order of these fields must match the table in
// commands(). write_failure stands last with a default, which lets a row leave it out; diff sets
// it to 2, because 1 already means that the files differ.
struct CommandRow {
    QString name;
    QString synopsis;  // what follows the name in the usage line
    QString files;     // the file arguments alone
    // Both limits count the files without the command's name. import-map allows 0 because
    // --print-legend takes none; a range cannot say "none or two", so a single file passes this
    // check as well.
    int least_files;
    int most_files;
    QString description;
    std::vector<OptionRow> options;
    Run run;
    // The status when the results cannot be written to standard output.
    int write_failure = exit_failure;
};

// The last column a word may end in: a line of exactly 79 characters is still allowed.
constexpr int kTextWidth = 79;
// Where the help texts start. A term must leave two blanks before this column, so it may be 22
// characters long with its indent.
constexpr int kOptionColumn = 24;

// Kept out of the command rows: command_help and run_command append it to a row's options
// themselves, so a row listing it too would give the parser the same names twice.
OptionRow help_option() { return {{"h", "help"}, {}, "Show this help and exit."}; }
OptionRow version_option() { return {{"v", "version"}, {}, "Show the version and exit."}; }
OptionRow quiet_option()
{
    return {
        {"q", "quiet"}, {}, "Show no progress. Without it, progress shows on standard error while that is a terminal."};
}
OptionRow tiles_option()
{
    return {{"tiles"},
            "DIR",
            "Read the tile pictures from DIR, the folder that holds gif32 and gif64, in place of the usual places."};
}

// Built on the first call and kept until the program ends, so the row pointers find_command hands
// out stay valid. The order of the rows is the order in which the help and the no-display message
// name the commands.
const std::vector<CommandRow>& commands()
{
    static const std::vector<CommandRow> rows{
        {"info",
         "[--json] [--tiles DIR] FILE [FILE]",
         "FILE [FILE]",
         1,
         2,
         "Show what a map file and a height file hold, one of them or both, in either order. For the map: "
         "its size, the cells of each element in each direction, the cells whose code no element has and "
         "where they are, and whether the tile set can show every picture the map needs; for the heights: "
         "the lowest and highest height bytes and the number of cells at each height.",
         {{{"json"},
           {},
           "Write the same as JSON, every cell of an unknown code listed; its shape is given in the manual "
           "page."},
          tiles_option()},
         run_info},
        {"diff",
         "[--map | --heights] [--png OUT.png] A B",
         "A B",
         2,
         2,
         "List the cells of map files A and B whose codes differ, or the bytes of height files A and B that "
         "differ; a map file and a height file are not compared. The exit status is 0 when they are the "
         "same, 1 when they differ and 2 on trouble, as cmp(1) gives it.",
         {{{"map"}, {}, "Compare A and B as map files, whatever their sizes and names."},
          {{"heights"}, {}, "Compare A and B as height files, whatever their sizes and names."},
          {{"png"},
           "OUT.png",
           "Also write a picture of A, one pixel a cell, with the cells that differ in red; with - it goes to "
           "standard output in place of the list."}},
         run_diff,
         2},
        {"export",
         "[--scale N] [--heights [--bytes WHICH]] [--quiet] [--tiles DIR] -o OUT.png FILE [FILE]",
         "FILE [FILE]",
         1,
         2,
         "Write a PNG picture of the map file, one pixel a cell in the overview's colours or N pixels a cell "
         "in tiles (40,960 x 20,480 pixels at 64), drawn and written a band of rows at a time. A height file "
         "given beside it, in either order, is read too.",
         {{{"o", "output"}, "OUT.png", "The picture to write; - writes it to standard output."},
          {{"scale"}, "N", "Pixels a cell, 1 to 64: 1 draws overview colours, 2 and more the tiles. 1 by default."},
          {{"heights"},
           {},
           "Write the height bytes of the height file as a grey picture of 640 x 320 instead, the first "
           "bytes unless --bytes says otherwise; the height file may then stand alone."},
          {{"bytes"},
           "WHICH",
           "With --heights: first (the default) or second writes those bytes as an 8-bit grey picture, both "
           "writes both as a 16-bit grey picture, the first byte high and the second low, which "
           "import-heights reads back into both bytes as they were."},
          quiet_option(),
          tiles_option()},
         run_export},
        {"import-heights",
         "[--force] [--quiet] PICTURE HEIGHTS",
         "PICTURE HEIGHTS",
         2,
         2,
         "Write the height file HEIGHTS from a grey picture of any size stretched over the 640 x 320 cells: "
         "each cell takes the mean brightness of its part of the picture (a colour picture counts by its "
         "luma, 0.299 R + 0.587 G + 0.114 B) in both of its height bytes. A picture of 16-bit grey holds "
         "both bytes, the mean's high byte the first and its low byte the second, as export --heights "
         "--bytes both writes them. PICTURE - reads the picture from "
         "standard input. HEIGHTS is saved as the editor saves: the new file replaces the old one only once "
         "it is whole. A file there that is no height file, such as a map, is written over only with --force.",
         {{{"force"}, {}, "Write HEIGHTS even where a file of another kind stands."}, quiet_option()},
         run_import_heights},
        {"import-map",
         "[--legend FILE] [--force] [--quiet] PICTURE MAP | --print-legend [--legend FILE]",
         "PICTURE MAP",
         0,
         2,
         "Write the map file MAP from a picture of any size stretched over the 640 x 320 cells, as "
         "import-heights stretches it: each cell takes the mean colour of its part of the picture, and then "
         "the row of the legend whose colour is nearest to it (the least sum of the squares of the differences "
         "of red, green and blue; of two as near, the earlier row). A legend is a text file, one row a line: a "
         "colour #RRGGBB, an element 1 to 68 and a direction N, E, S or W, such as \"#0000C0 68 N\"; \"# \" "
         "begins a comment. It holds at most 1,024 rows, of lines of at most 1,000 bytes. Without --legend, "
         "the default legend has a row for each colour of the overview, the lowest element of that colour "
         "facing N, so that a picture written by export --scale 1 gives those elements back. PICTURE - reads "
         "the picture from standard input. MAP is saved as the editor saves; a file there that is no map "
         "file, such as a height file, is written over only with --force.",
         {{{"legend"}, "FILE", "Take the legend from FILE; - reads it from standard input."},
          {{"print-legend"},
           {},
           "Write the legend (the default one, or the one --legend reads) to standard output, to start a "
           "legend of one's own from, and write no map."},
          {{"force"}, {}, "Write MAP even where a file of another kind stands."},
          quiet_option()},
         run_import_map},
    };
    return rows;
}

// Matches the whole name, letter case included. Callers pass the first positional argument, which
// is an empty string where there is none; that finds no row and gives null.
const CommandRow* find_command(const QString& name)
{
    for (const CommandRow& row : commands())
        if (row.name == name)
            return &row;
    return nullptr;
}

void add_options(QCommandLineParser& parser, const std::vector<OptionRow>& options)
{
    // An empty value name makes the option a flag; any other makes the parser take the next word
    // as its value.
    for (const OptionRow& o : options)
        parser.addOption(QCommandLineOption(o.names, o.help, o.value));
}

void set_up(QCommandLineParser& parser)
{
    // Reads -tiles as --tiles and not as the letters t, i, l, e, s. It also keeps Qt's -platform
    // in one piece, so it turns up as the unknown name "platform", which only_qt_options can look
    // up.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options count wherever they stand, so "diff A B --map" means the same as "diff --map A B".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
}

// Knows every option of every command, to find the command among the arguments.
void set_up_all(QCommandLineParser& parser)
{
    set_up(parser);
    std::vector<OptionRow> all{help_option(), version_option(), tiles_option()};
    // Holds the names of the options already in the list above. A parser refuses a name it already
    // has, so a shared option such as --heights of diff and export may be added once.
    QStringList seen{"h", "help", "v", "version", "tiles"};
    for (const CommandRow& row : commands())
        for (const OptionRow& o : row.options)
            if (!seen.contains(o.names.first())) {
                // The first command to name an option decides here whether it takes a value.
                // Commands that share a name must agree on that, or this parser could take an
                // option's value for the command's name.
                seen << o.names;
                all.push_back(o);
            }
    add_options(parser, all);
}

// Qt's own options, which QApplication takes out of the arguments once it is made.
bool only_qt_options(const QStringList& names)
{
    // Names stand without dashes, as the parser reports unknown options. The value of such an
    // option is not known as one: in "-platform xcb EAW.tm" the word xcb counts as a positional
    // argument until Qt has removed the pair.
    static const QStringList qt{"platform",      "platformpluginpath",
                                "platformtheme", "plugin",
                                "qmljsdebugger", "qwindowgeometry",
                                "qwindowicon",   "qwindowtitle",
                                "reverse",       "session",
                                "display",       "geometry",
                                "style",         "stylesheet",
                                "widgetcount",   "nograb",
                                "dograb",        "sync",
                                "name",          "title"};
    for (const QString& n : names)
        if (!qt.contains(n))
            return false;
    // An empty list means parsing failed for another reason, such as --tiles without its value,
    // and that must be reported as an error at once.
    return !names.isEmpty();
}

// The words of text filled to the width, the first line going on from `column` and the others
// indented by `indent`.
QString wrapped(const QString& text, int indent, int column)
{
    // column is the number of characters already on the current line, including those the caller
    // has put there. Runs of blanks in the text shrink to one, and an empty text gives just the
    // newline.
    QString out;
    bool line_empty = true;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto length = static_cast<int>(word.size());
        // The 1 is the blank before the word. From column 70 a word of 8 letters ends at 79 and
        // stays; one of 9 would end at 80 and starts a new line.
        if (!line_empty && column + 1 + length > kTextWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            // Keeps the blank away from the first word of a new line, and lets a word too long for
            // any line stand there alone instead of breaking again and again.
            line_empty = true;
        }
        if (!line_empty) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += length;
        line_empty = false;
    }
    return out + QLatin1Char('\n');
}

// A term and its text, the text in a column of its own as help2man reads it.
QString entry(const QString& term, const QString& text)
{
    const QString head = QStringLiteral("  ") + term;
    // "  -o, --output OUT.png" is 22 characters, and 22 + 2 is not above 24, so its text follows
    // on the same line after two blanks. "  import-heights PICTURE HEIGHTS" is 32, so its text
    // starts on the next line, in the same column.
    if (head.size() + 2 > kOptionColumn)
        return head + QLatin1Char('\n') + QString(kOptionColumn, QLatin1Char(' '))
               + wrapped(text, kOptionColumn, kOptionColumn);
    return head.leftJustified(kOptionColumn) + wrapped(text, kOptionColumn, kOptionColumn);
}

QString option_lines(const std::vector<OptionRow>& options)
{
    // One-letter names get one dash and longer ones two, joined with commas, and the value's name
    // follows once after the last form: "-o, --output OUT.png".
    QString out;
    for (const OptionRow& o : options) {
        QStringList forms;
        for (const QString& n : o.names)
            forms << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString term = forms.join(QStringLiteral(", "));
        if (!o.value.isEmpty())
            term += QLatin1Char(' ') + o.value;
        out += entry(term, o.help);
    }
    return out;
}

QString command_help(const CommandRow& row)
{
    // A copy, since the table is shared and constant; --help is added to it just as run_command
    // adds it to the parser, so the help lists what the parser accepts.
    std::vector<OptionRow> options = row.options;
    options.push_back(help_option());
    return QStringLiteral("Usage: quarnel %1 %2\n").arg(row.name, row.synopsis) + wrapped(row.description, 0, 0)
           + QStringLiteral("\nOptions:\n") + option_lines(options);
}

// False when the stream did not take all of it.
bool print(FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    // A short count means the stream refused part of the text, but a full count may mean no more
    // than that the text reached the stream's buffer.
    const bool written = std::fwrite(bytes.constData(), 1, size, to) == size;
    // The flush comes first in the condition so that it happens even after a short write. A full
    // disk may show up only here, when the buffer is really written.
    return std::fflush(to) == 0 && written;
}

QString cannot_write_output(const QString& reason)
{
    return QStringLiteral("cannot write to standard output: %1").arg(reason);
}

// The status of a command once its results are flushed: results that never reached their reader
// (a full disk, a closed pipe) are no success.
int finished(Console& console, const CommandRow& row, int status)
{
    // Must come before the status is read: text still in the buffer has not failed yet.
    console.out.flush();
    if (console.out.status() == QTextStream::Ok)
        return status;
    // A stream set on a string has no device, hence the check for null.
    const QIODevice* device = console.out.device();
    console.error(
        cannot_write_output(device != nullptr ? device->errorString() : QStringLiteral("the system gave no reason")));
    // Replaces whatever status the command returned, even one that already told of a difference or
    // a failure.
    return row.write_failure;
}

// --help and --version: a text that could not be written is a failure, told on standard error.
int print_result(const QString& text)
{
    // Cleared so that an error left over from an earlier call is not given as the reason.
    errno = 0;
    if (print(stdout, text))
        return exit_success;
    // Saved before the message is put together, since the calls that build and print it may change
    // errno.
    const int error = errno;
    print(stderr, QStringLiteral("quarnel: %1\n")
                      .arg(cannot_write_output(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                                          : QStringLiteral("the system gave no reason"))));
    return exit_failure;
}

// Writes straight to standard error, for the paths that have no Console. It sets no status; the
// caller returns exit_usage itself.
void usage_error(const QString& text, const QString& help_command)
{
    print(stderr, QStringLiteral("quarnel: %1\nTry \"%2 --help\".\n").arg(text, help_command));
}

// What is wrong with the folder --tiles names, if it was given; empty when nothing is.
QString tile_folder_error(const QCommandLineParser& parser)
{
    // Asked of the options found, since not every command knows --tiles.
    if (!parser.optionNames().contains(QStringLiteral("tiles")))
        return {};
    // When --tiles is given more than once, value() returns the last one, so that is the folder
    // checked.
    const QString folder = parser.value(QStringLiteral("tiles"));
    const QFileInfo info(folder);
    // Asked before isDir, which is false for a missing path too; the other way round, a mistyped
    // path would be reported as "not a folder".
    if (!info.exists())
        return QStringLiteral("the tile folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder));
    if (!info.isDir())
        return QStringLiteral("the tile folder \"%1\" is not a folder").arg(QDir::toNativeSeparators(folder));
    return {};
}

// The editor's own arguments: [--tiles DIR] [MAP [HEIGHTS]].
std::optional<int> editor_request(const QStringList& arguments, EditorRequest& request)
{
    // Knows the editor's three options alone, so "quarnel --force", which the parser of all
    // commands accepts, is refused here.
    QCommandLineParser parser;
    set_up(parser);
    add_options(parser, {help_option(), version_option(), tiles_option()});
    if (!parser.parse(arguments)) {
        usage_error(parser.errorText(), QStringLiteral("quarnel"));
        return exit_usage;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 2) {
        usage_error(QStringLiteral("the editor reads at most a map and a height file, not %1 files").arg(files.size()),
                    QStringLiteral("quarnel"));
        return exit_usage;
    }
    // Empty when --tiles was not given. It is set before the remaining checks, so request may be
    // partly filled when a status comes back; it is complete once nullopt is returned.
    request.tiles = parser.value(QStringLiteral("tiles"));
    if (const QString wrong = tile_folder_error(parser); !wrong.isEmpty()) {
        usage_error(wrong, QStringLiteral("quarnel"));
        return exit_usage;
    }
    // A word that is neither a command nor a file is a mistyped command ("exprot"), not a map.
    if (!files.isEmpty() && !QFileInfo::exists(files.first())) {
        print(stderr, QStringLiteral("quarnel: '%1' is not a command (see quarnel --help)\n").arg(files.first()));
        return exit_usage;
    }
    // A local result, so that the map and the heights reach request only after tell_apart has
    // found nothing wrong.
    GameFiles told;
    if (const QString wrong = tell_apart(files, told); !wrong.isEmpty()) {
        print(stderr, QStringLiteral("quarnel: %1\n").arg(wrong));
        return exit_usage;
    }
    request.map = told.map;
    request.heights = told.heights;
    return std::nullopt;
}

// Whether the editor finds a display to open. On X11 and Wayland systems that is a server named
// in the environment, unless Qt is told to use a platform that needs none (offscreen, vnc, ...);
// elsewhere there always is one.
bool display_available(const QStringList& arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The environment is read first and the arguments after it, so -platform on the command line
    // overrides QT_QPA_PLATFORM, and the last -platform wins.
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Starts after the program's name and stops one short of the end, because both options need a
    // word after them; a -platform that ends the line is ignored.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform"))
            platform = arguments[i + 1];
        else if (arguments[i] == QLatin1String("-display"))
            x11 = true;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty())
        return x11 || wayland;
    // A list of platforms is tried in order; each may carry options after a colon.
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Cuts the options off: "vnc:size=800x600" gives "vnc".
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        // xcb counts if an X display is named, and names that begin with wayland if a Wayland
        // display is; any other platform is taken to need no server. With "wayland;xcb" and
        // DISPLAY alone set, the first fails and the second succeeds.
        if (name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return true;
    }
    return false;
#else
    (void)arguments;
    return true;
#endif
}

int no_display()
{
    // The names come from the table, so the message keeps up with it. The last one is taken off to
    // stand after "and", which needs a table of at least one row.
    QStringList names;
    for (const CommandRow& row : commands())
        names << row.name;
    const QString last = names.takeLast();
    print(stderr, QStringLiteral("quarnel: the editor needs a display, and there is none to open; the commands %1 "
                                 "and %2 need none\n")
                      .arg(names.join(QStringLiteral(", ")), last));
    return exit_usage;
}

QStringList arguments_of(int argc, char** argv)
{
    QStringList arguments;
#ifdef _WIN32
    // main's argv holds the names in the code page, which loses what it cannot spell; the wide
    // command line holds them whole, as QCoreApplication::arguments() reads them.
    // Another argv (a test's) is taken as it is; Qt's entry point hands main a copy of the
    // C runtime's.
    bool own = __argv != nullptr && argc == __argc;
    // Compares every argument with the C runtime's. If one differs, the process's command line
    // describes some other set of arguments, and reading it would replace those the caller passed.
    for (int i = 0; own && i < argc; ++i)
        own = std::strcmp(argv[i], __argv[i]) == 0;
    int count = 0;
    wchar_t** wide = own ? ::CommandLineToArgvW(::GetCommandLineW(), &count) : nullptr;
    // CommandLineToArgvW returns one block, which the caller releases with a single LocalFree once
    // the strings are copied. On failure it returns null, and the narrow argv below is used
    // instead.
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        ::LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Qt's own complaints (a decoder's "libpng error: Read Error") are left out: the command says what
// failed, with the file and the reason, itself.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug, info, warning and critical messages are dropped; a fatal one is still printed, as the
    // process ends with it.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "quarnel: %s\n", qPrintable(message));
        std::abort();
    }
}

int run_here(const QStringList& arguments)
{
    // The handler holds for the whole process and is not put back, so from here on Qt's warnings
    // stay silent.
    qInstallMessageHandler(quiet);
    // The streams write what they still hold when they are destroyed, but by then the status is
    // settled; finished() flushes the output earlier so that a failure can still change it.
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CommandLine::run_command(arguments, out, err);
}

}  // namespace

// Where the tile set is looked for without --tiles (TilePictureSet::for_this_system).
#ifdef _WIN32
constexpr char kTileFolders[] = "Without --tiles, c:\\EAW_tailes where it exists, else EAW_tailes beside the "
                                "executable. ";
#else
// Plain text that nothing checks against the real search, so a change to the folders or their
// order has to be made here as well. The QUARNEL_ names must be macros for string literals, since
// they are joined with their neighbours at compile time.
constexpr char kTileFolders[] = "Without --tiles, the first of these folders that exists: "
                                "$WINEPREFIX/drive_c/EAW_tailes and ~/.wine/drive_c/EAW_tailes (a Wine C: drive), "
                                "EAW_tailes beside the executable, the installed set " QUARNEL_TILESET_FROM_EXECUTABLE
                                " from the executable's folder, " QUARNEL_INSTALL_TILESET_DIR ". ";
#endif

QString CommandLine::version_text() { return QStringLiteral("quarnel " QUARNEL_VERSION "\n"); }

QString CommandLine::help_text()
{
    QString text = QStringLiteral("Usage: quarnel [--tiles DIR] [FILE [FILE]]\n");
    // The table is gone through three times: here for the synopses, then for the descriptions with
    // the file arguments alone, and last for the options, where a command without any gets no
    // heading.
    for (const CommandRow& row : commands())
        text += QStringLiteral("  or:  quarnel %1 %2\n").arg(row.name, row.synopsis);
    text += wrapped(QStringLiteral("Edit the terrain of European Air War: the tile map (EAW.tm, 640 x 320 tiles of "
                                   "one code byte) and the height map (EAW16.hm, two height bytes a tile)."),
                    0, 0);
    text += QLatin1Char('\n');
    text += wrapped(QStringLiteral("Without a command the editor starts, on a display, and reads the map file and "
                                   "the height file given (one of them or both, in either order) as its \"Open "
                                   "map\" and \"Open elevaton\" dialogs would, telling what went wrong in the same "
                                   "boxes. The commands need no display; they report errors on standard error "
                                   "with the file and the reason, and never change a file they read."),
                    0, 0);
    text += QLatin1Char('\n');
    text += wrapped(QStringLiteral("A map file and a height file are told apart by their sizes, 204,800 and "
                                   "409,600 bytes; a file of another size by its name's ending, .tm or .hm."),
                    0, 0);
    text += QStringLiteral("\nOptions:\n") + option_lines({help_option(), version_option(), tiles_option()});
    text += QStringLiteral("\nCommands:\n");
    for (const CommandRow& row : commands())
        text += entry(row.name + QLatin1Char(' ') + row.files, row.description);
    for (const CommandRow& row : commands())
        if (!row.options.empty())
            text += QStringLiteral("\nOptions of %1:\n").arg(row.name) + option_lines(row.options);
    text += QLatin1Char('\n');
    text += wrapped(QStringLiteral("\"quarnel COMMAND --help\" shows the help of one command."), 0, 0);
    text += QStringLiteral("\nTile pictures:\n");
    // The two blanks are written by hand, so wrapped is told that the line already stands at
    // column 2.
    text += QStringLiteral("  ")
            + wrapped(QLatin1String(kTileFolders)
                          + QStringLiteral("Thumbnails are read from its gif32 folder, tiles from gif64; names are "
                                           "matched without regard to letter case."),
                      2, 2);
    text += QStringLiteral("\nExit status:\n");
    text += QStringLiteral("  0  success; for diff, the files are the same\n"
                           "  1  a file could not be read or written; for diff, the files differ\n"
                           "  2  the command line is wrong; for diff, also any other trouble\n");
    return text;
}

int CommandLine::run_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Console console{out, err};
    QCommandLineParser all;
    set_up_all(all);
    // The result is ignored on purpose: an option unknown to every command does not hide the
    // command's name, and the second parser reports it with that command's own hint.
    all.parse(arguments);
    const CommandRow* row = find_command(all.positionalArguments().value(0));
    if (row == nullptr) {
        console.error(QStringLiteral("there is no command \"%1\"").arg(all.positionalArguments().value(0)));
        return exit_usage;
    }
    // Knows the options of this command alone, so "info --force EAW.tm" gets past the first parser
    // and is refused by this one.
    QCommandLineParser parser;
    set_up(parser);
    std::vector<OptionRow> options = row->options;
    options.push_back(help_option());
    add_options(parser, options);
    const QString help_command = QStringLiteral("quarnel ") + row->name;
    if (!parser.parse(arguments)) {
        console.error(parser.errorText());
        err << "Try \"" << help_command << " --help\".\n";
        err.flush();
        return exit_usage;
    }
    // Comes before the checks of the tile folder and the number of files, so "export --help" works
    // with no file named.
    if (parser.isSet(QStringLiteral("help"))) {
        out << command_help(*row);
        return finished(console, *row, exit_success);
    }
    if (const QString wrong = tile_folder_error(parser); !wrong.isEmpty()) {
        console.error(wrong);
        return exit_usage;
    }
    QStringList files = parser.positionalArguments();
    // The lookup above took the first positional argument as the command, so that is the one to
    // drop. "export -o out.png EAW.tm" leaves one file, since out.png belongs to -o.
    files.removeFirst();  // the command's name
    if (files.size() < row->least_files || files.size() > row->most_files) {
        console.error(QStringLiteral("%1 takes %2, not %3 file names").arg(row->name, row->synopsis).arg(files.size()));
        err << "Try \"" << help_command << " --help\".\n";
        err.flush();
        return exit_usage;
    }
    // The command has finished before finished() flushes, so the flush covers all it wrote to the
    // output stream.
    return finished(console, *row, row->run(parser, files, console));
}

std::optional<int> CommandLine::run_without_display(int& argc, char** argv, EditorRequest& request)
{
    // Copied before an application object exists, since Qt takes its own options out of argc and
    // argv when one is made.
    const QStringList arguments = arguments_of(argc, argv);
    QCommandLineParser all;
    set_up_all(all);
    const bool parsed = all.parse(arguments);
    // Asked before --help and --version, so "diff --help" reaches the help of diff and not the
    // general one.
    if (find_command(all.positionalArguments().value(0)) != nullptr) {
        // No display: the pictures are drawn into images, and Qt needs only its core for that.
        QCoreApplication app(argc, argv);
        return run_here(arguments);
    }
    // Looked at even if parsing failed, because the parser still records the options it knows:
    // "--help --bogus" prints the help.
    if (all.isSet(QStringLiteral("help")))
        return print_result(help_text());
    if (all.isSet(QStringLiteral("version")))
        return print_result(version_text());
    if (!parsed) {
        // A name neither this program nor Qt knows ends the run here, before a display is opened.
        if (!only_qt_options(all.unknownOptionNames())) {
            usage_error(all.errorText(), QStringLiteral("quarnel"));
            return exit_usage;
        }
        // The rest is checked once QApplication has taken its own options.
    } else if (const std::optional<int> status = editor_request(arguments, request)) {
        return status;
    }
    // Told before Qt would abort for want of one.
    if (!display_available(arguments))
        return no_display();
    // request is filled by now unless Qt's own options stood among the arguments; in that case
    // run_with_application has to fill it.
    return std::nullopt;
}

// Expects the arguments as the application object leaves them. A command can come to light only
// now: in "-platform offscreen info EAW.tm" the first word without a dash was offscreen, and once
// Qt has removed that pair it is info.
std::optional<int> CommandLine::run_with_application(const QStringList& arguments, EditorRequest& request)
{
    QCommandLineParser all;
    set_up_all(all);
    all.parse(arguments);
    if (find_command(all.positionalArguments().value(0)) != nullptr)
        return run_here(arguments);
    // Any option still unknown at this point is a usage error, as Qt has already taken its own.
    return editor_request(arguments, request);
}

}  // namespace quarnel::cli
