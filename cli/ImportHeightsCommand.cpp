#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "cli/ProgressLine.h"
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
    ConsoleReporter messages(console);
    {
        const QString name = from_input ? standard_input_name() : picture;
        ProgressLine progress(console, QStringLiteral("reading \"%1\"").arg(shown(name)), options);
        if (from_input) {
            QString reason;
            const std::optional<QByteArray> bytes = read_standard_input(height_picture_limits.file_bytes, reason);
            if (!bytes) {
                console.error(QStringLiteral("Cannot read the picture \"%1\": %2").arg(name, reason));
                return exit_failure;
            }
            if (!heights_from_picture_data(*bytes, name, state.elevation, progress, messages))
                return exit_failure;
        } else if (!heights_from_picture(picture, state.elevation, progress, messages)) {
            return exit_failure;
        }
    }
    // The editor's own save: a temporary file that replaces the old one once it is whole.
    NullProgressSink saving;
    return write_elevation_file(heights, state, saving, messages) ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
