#include "cli/Commands.h"
#include "cli/InputFiles.h"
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
        if (!ok || scale < 1 || scale > max_export_pixels_per_cell) {
            console.error(QStringLiteral("--scale takes a whole number of pixels a cell from 1 to %1, not \"%2\"")
                              .arg(max_export_pixels_per_cell)
                              .arg(options.value(QStringLiteral("scale"))));
            return exit_usage;
        }
    }
    const bool heights = options.isSet(QStringLiteral("heights"));
    if (heights && scale != 1) {
        console.error(QStringLiteral("--heights writes one pixel a cell; it takes no --scale"));
        return exit_usage;
    }
    // With --heights a single file is the height file; a map given before it is read too, so that
    // a broken one is not passed over in silence.
    const QString map_path = heights && files.size() == 1 ? QString() : files.at(0);
    const QString heights_path = files.size() > 1 ? files.at(1) : (heights ? files.at(0) : QString());
    if (refuse_overwriting_input(output, files, console))
        return exit_failure;

    EditorState state;
    if (!map_path.isEmpty() && !read_map(map_path, state, console))
        return exit_failure;
    if (!heights_path.isEmpty() && !read_heights(heights_path, state, console))
        return exit_failure;

    NullProgressSink progress;
    ConsoleReporter messages(console);
    if (heights)
        return export_heights_picture(output, state.elevation, progress, messages) ? exit_success : exit_failure;
    TileSetSource tiles(tile_set(options.value(QStringLiteral("tiles"))));
    return export_map_picture(output, state.terrain, tiles, scale, progress, messages) ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
