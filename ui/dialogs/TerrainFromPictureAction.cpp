/*
 * Takes a picture from file to terrain in three steps: choose it, read its cell colours in a job,
 * then let the dialog turn them into terrain through a legend. Each step can end the run with
 * nullopt. The legend and its folder are carried from one run to the next in the members.
 */
#include "ui/dialogs/TerrainFromPictureAction.h"

#include "render/TerrainFromPicture.h"
#include "ui/dialogs/PictureChoice.h"
#include "ui/dialogs/TerrainFromPictureDialog.h"
#include "ui/widgets/ProgressJob.h"

#include <QDir>

#include <memory>

namespace quarnel {

std::optional<TerrainMap> TerrainFromPictureAction::run(const QString& start_folder, const EditorState& state,
                                                        const CellSet* within)
{
    const std::optional<QString> chosen
        = choose_picture(parent_, QStringLiteral("Terrain from picture"), QStringLiteral("terrainPictureFile"),
                         last_folder_, start_folder);
    if (!chosen)
        return std::nullopt;
    const QString path = *chosen;

    // Shared with the job's function; read here once the job is Done.
    auto cells = std::make_shared<QImage>();
    ProgressJob job(&parent_, QStringLiteral("Terrain from picture"),
                    QStringLiteral("Reading %1").arg(QDir::toNativeSeparators(path)));
    if (job.run([path, cells](ProgressSink& progress, MessageReporter& messages) {
            return cell_colours_from_picture(path, *cells, progress, messages);
        })
        != ProgressJob::Outcome::Done)
        return std::nullopt;

    TerrainFromPictureDialog dialog({.cell_colours = *cells,
                                     .picture_name = path,
                                     .legend = legend_ ? *legend_ : default_legend(state.catalogue),
                                     .legend_name = legend_name_,
                                     .legend_folder = legend_folder_.isEmpty() ? last_folder_ : legend_folder_,
                                     .state = state,
                                     .within = within},
                                    &parent_);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The legend chosen is kept for the next time, whichever way the dialog ended.
    legend_ = dialog.legend_name().isEmpty() ? std::nullopt : std::optional(dialog.legend());
    // An empty name marks the default legend, which is why legend_ is reset above: the next run
    // then builds it from the catalogue it is given.
    legend_name_ = dialog.legend_name();
    legend_folder_ = dialog.legend_folder();
    if (!accepted)
        return std::nullopt;
    // terrain() refers into the dialog, so it is copied into the result before the dialog goes.
    return dialog.terrain();
}

}  // namespace quarnel
