/*
 * Turns a picture into a map file by matching its cell colours to a legend, or with --print-legend
 * writes the legend out and stops. The legend is settled first, as both uses need it, and a broken
 * one ends the command before the picture is read. The picture then becomes cell colours, the
 * colours become rows by nearest match in the legend, and the rows become the terrain that is
 * saved. The target is checked between legend and picture, so a refusal leaves it untouched.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "cli/StandardStreams.h"
#include "files/MapFile.h"
#include "render/TerrainFromPicture.h"

#include <QImage>

namespace quarnel::cli {

namespace {

// The legend --legend names (- for standard input), or the default one; nullopt after telling why.
std::optional<TerrainLegend> chosen_legend(const QCommandLineParser& options, const ElementCatalogue& catalogue,
                                           Console& console)
{
    if (!options.isSet(QStringLiteral("legend")))
        return default_legend(catalogue);
    const QString file = options.value(QStringLiteral("legend"));
    LegendRead read;
    if (is_standard_stream(file)) {
        QString reason;
        const std::optional<QByteArray> text = read_standard_input(legend_max_file_bytes, reason);
        // A failed read and a failed parse both end up in read.error, so the lines below can put
        // the same wording round either.
        read = text ? parse_legend(*text) : LegendRead{std::nullopt, reason};
        if (!read.legend)
            read.error = QStringLiteral("Cannot read the legend \"%1\": %2").arg(standard_input_name(), read.error);
    } else {
        read = read_legend_file(file);
    }
    if (!read.legend)
        console.error(read.error);
    return read.legend;
}

}  // namespace

int run_import_map(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    const bool print = options.isSet(QStringLiteral("print-legend"));
    // With --print-legend no names may be given, otherwise exactly two; the at(0) and at(1)
    // further on rely on this.
    if (print ? !files.isEmpty() : files.size() != 2) {
        console.error(print ? QStringLiteral("import-map --print-legend takes no file names, not %1").arg(files.size())
                            : QStringLiteral("import-map takes PICTURE MAP, not %1 file names").arg(files.size()));
        console.err << "Try \"quarnel import-map --help\".\n";
        console.err.flush();
        return exit_usage;
    }
    const QString legend_file = options.value(QStringLiteral("legend"));
    // !print is tested first because the file list is empty when printing, and at(0) would be out
    // of range. Standard input can be read through only once, so it cannot serve both.
    if (!print && is_standard_stream(files.at(0)) && is_standard_stream(legend_file)) {
        console.error(QStringLiteral("the picture and the legend cannot both come from standard input"));
        return exit_usage;
    }
    EditorState state;
    const std::optional<TerrainLegend> legend = chosen_legend(options, state.catalogue, console);
    if (!legend)
        return exit_failure;
    // A --legend given as well is printed as it was parsed, so this also shows whether a legend
    // file can be read.
    if (print) {
        console.out << legend_text(*legend);
        return exit_success;
    }

    const QString& picture = files.at(0);
    const QString& map = files.at(1);
    const bool from_input = is_standard_stream(picture);
    // The files that the map must not overwrite: the picture and the legend, each only if it does
    // not come from standard input.
    QStringList inputs;
    if (!from_input)
        inputs << picture;
    if (options.isSet(QStringLiteral("legend")) && !is_standard_stream(legend_file))
        inputs << legend_file;
    if (refuse_overwriting_input(map, inputs, console))
        return exit_failure;
    if (refuse_other_kind(map, GameFileKind::map, QStringLiteral("import-map"), options, console))
        return exit_failure;
    QImage cells;
    const bool read = read_picture_argument(
        picture, options, console,
        [&](const QString& path, ProgressSink& progress, MessageReporter& messages) {
            return cell_colours_from_picture(path, cells, progress, messages);
        },
        [&](const QByteArray& bytes, const QString& name, ProgressSink& progress, MessageReporter& messages) {
            return cell_colours_from_picture_data(bytes, name, cells, progress, messages);
        });
    if (!read)
        return exit_failure;
    state.terrain = terrain_of_rows(nearest_rows(cells, *legend), *legend, state.catalogue);
    // The editor's own save: a temporary file that replaces the old one once it is whole.
    NullProgressSink saving;
    ConsoleReporter messages(console);
    return write_map_file(map, state, saving, messages) ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
