/*
 * Draws a map file, or with --heights a height file, into a picture file or onto standard output.
 * The options are checked first and the files told apart next, and a mistake in either gives the
 * usage status before the files are loaded. After that, a refused output, a failed read or a
 * failed write gives the failure status. The files are loaded into one EditorState, from which the
 * writer takes the terrain or the elevation.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "cli/ProgressLine.h"
#include "cli/StandardStreams.h"
#include "render/MapRenderer.h"
#include "render/PictureExport.h"
#include "render/TileSetSource.h"

namespace quarnel::cli {

int run_export(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    const QString output = options.value(QStringLiteral("output"));
    if (output.isEmpty()) {
        console.error(QStringLiteral("export needs the picture to write: -o OUT.png"));
        return exit_usage;
    }
    int scale = 1;
    if (options.isSet(QStringLiteral("scale"))) {
        bool ok = false;
        scale = options.value(QStringLiteral("scale")).toInt(&ok);
        // toInt clears ok for text such as "2x" and for numbers too large for an int; 0 and -3 do
        // parse and are caught by the lower bound.
        if (!ok || scale < 1 || scale > max_export_pixels_per_cell) {
            console.error(QStringLiteral("--scale takes a whole number of pixels a cell from 1 to %1, not \"%2\"")
                              .arg(max_export_pixels_per_cell)
                              .arg(options.value(QStringLiteral("scale"))));
            return exit_usage;
        }
    }
    const bool heights = options.isSet(QStringLiteral("heights"));
    // --scale 1 together with --heights passes, as it asks for what is written anyway.
    if (heights && scale != 1) {
        console.error(QStringLiteral("--heights writes one pixel a cell; it takes no --scale"));
        return exit_usage;
    }
    HeightPictureBytes bytes = HeightPictureBytes::first;
    if (options.isSet(QStringLiteral("bytes"))) {
        const QString which = options.value(QStringLiteral("bytes"));
        if (!heights) {
            console.error(QStringLiteral("--bytes chooses the height bytes that --heights writes; it needs --heights"));
            return exit_usage;
        }
        // The last test only rejects: "first" needs no assignment, being what `bytes` starts as.
        if (which == QLatin1String("second"))
            bytes = HeightPictureBytes::second;
        else if (which == QLatin1String("both"))
            bytes = HeightPictureBytes::both;
        else if (which != QLatin1String("first")) {
            console.error(QStringLiteral("--bytes takes first, second or both, not \"%1\"").arg(which));
            return exit_usage;
        }
    }
    // A file beside the one drawn is read too, so that a broken one is not passed over in silence.
    GameFiles told;
    if (const QString wrong = tell_apart(files, told); !wrong.isEmpty()) {
        console.error(wrong);
        return exit_usage;
    }
    // The kind to be drawn must be among the files; the other kind alone is not enough.
    if (heights ? told.heights.isEmpty() : told.map.isEmpty()) {
        console.error(heights ? QStringLiteral("export --heights draws a height file, and none was given")
                              : QStringLiteral("export draws a map file, and none was given; --heights draws the "
                                               "height file"));
        return exit_usage;
    }
    // Settled before the files are loaded, so that a refused output costs no reading.
    const bool to_output = is_standard_stream(output);
    if (!to_output && refuse_overwriting_input(output, files, console))
        return exit_failure;

    EditorState state;
    if (!told.map.isEmpty() && !read_map(told.map, state, console))
        return exit_failure;
    if (!told.heights.isEmpty() && !read_heights(told.heights, state, console))
        return exit_failure;

    const QString name = to_output ? standard_output_name() : output;
    ProgressLine progress(console, QStringLiteral("writing \"%1\"").arg(shown(name)), options);
    ConsoleReporter messages(console);
    // Set up in either case but used for a map alone; a height picture is written without the
    // renderer.
    TileSetSource tiles(tile_set(options.value(QStringLiteral("tiles"))));
    MapRenderer renderer(tiles);
    bool written = false;
    // For standard output the stream is opened first, and the && keeps the writer from running if
    // that fails.
    if (to_output) {
        QFile out;
        written = open_standard_output(out)
                  && (heights ? write_heights_picture(out, name, state.elevation, bytes, progress, messages)
                              : write_map_picture(out, name, state.terrain, renderer, scale, progress, messages));
    } else {
        written = heights ? export_heights_picture(output, state.elevation, bytes, progress, messages)
                          : export_map_picture(output, state.terrain, renderer, scale, progress, messages);
    }
    return written ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
