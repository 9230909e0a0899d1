#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "files/ElevationFile.h"
#include "render/HeightsFromPicture.h"

namespace quarnel::cli {

int run_import_heights(const QCommandLineParser&, const QStringList& files, Console& console)
{
    const QString& picture = files.at(0);
    const QString& heights = files.at(1);
    if (refuse_overwriting_input(heights, {picture}, console))
        return exit_failure;
    EditorState state;
    NullProgressSink progress;
    ConsoleReporter messages(console);
    if (!heights_from_picture(picture, state.elevation, progress, messages))
        return exit_failure;
    // The editor's own save: a temporary file that replaces the old one once it is whole.
    return write_elevation_file(heights, state, progress, messages) ? exit_success : exit_failure;
}

}  // namespace quarnel::cli
