/*
 * Turns a picture into a height file: checks the target, reads the picture into the elevation of a
 * fresh EditorState, and writes that state out. Both refusals come before the reading. The writing
 * is reached only after a successful read, so a picture that cannot be read leaves the old file as
 * it was.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "cli/StandardStreams.h"
#include "files/ElevationFile.h"
#include "render/HeightsFromPicture.h"

namespace quarnel::cli {

int run_import_heights(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    const QString& picture = files.at(0);
    const QString& heights = files.at(1);
    const bool from_input = is_standard_stream(picture);
    if (!from_input && refuse_overwriting_input(heights, {picture}, console))
        return exit_failure;
    if (refuse_other_kind(heights, GameFileKind::heights, QStringLiteral("import-heights"), options, console))
        return exit_failure;
    EditorState state;
    // Both callbacks fill the same elevation, one from a path, the other from bytes already in
    // memory with a name to go with them.
    const bool read = read_picture_argument(
        picture, options, console,
        [&](const QString& path, ProgressSink& progress, MessageReporter& messages) {
            return heights_from_picture(path, state.elevation, progress, messages);
        },
        [&](const QByteArray& bytes, const QString& name, ProgressSink& progress, MessageReporter& messages) {
            return heights_from_picture_data(bytes, name, state.elevation, progress, messages);
        });
    if (!read)
        return exit_failure;
    // The editor's own save: a temporary file that replaces the old one once it is whole.
    NullProgressSink saving;
    ConsoleReporter messages(console);
    return write_elevation_file(heights, state, saving, messages) ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
