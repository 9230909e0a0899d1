/*
 * Takes an export from question to finished PNG: the options dialog, the save dialog, a check
 * against the files being edited, then a job that writes the picture. The choice and the folder
 * outlast a run in choice_ and last_folder_, and the next run starts from them. All reading of the
 * editor's state and tiles happens here, before the job starts, and the job works on what it
 * captured.
 */
#include "ui/dialogs/ExportPictureAction.h"

#include "files/FileSystem.h"
#include "render/MapRenderer.h"
#include "render/PictureExport.h"
#include "render/TileSnapshot.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/ProgressJob.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace quarnel {

// The folder of the last export wins even after another map is opened. With no such folder and a
// map file "maps/EAW.old.tm", the offer is "EAW.old.png" in "maps", since only the last suffix is
// dropped. An unnamed map gives "map.png" in the start folder.
QString ExportPictureAction::offered_path(const Source& source, const ExportChoice& choice) const
{
    const QString file = QDir::fromNativeSeparators(choice.heights ? source.heights_file : source.map_file);
    const QFileInfo info(file);
    const QString name
        = (file.isEmpty() ? QString::fromLatin1(choice.heights ? "heights" : "map") : info.completeBaseName())
          + QStringLiteral(".png");
    const QString folder = !last_folder_.isEmpty() ? last_folder_
                           : !file.isEmpty()       ? info.absolutePath()
                                                   : source.start_folder;
    return QDir(folder).filePath(name);
}

std::optional<QString> ExportPictureAction::run(const Source& source)
{
    ExportPictureDialog options(choice_, &parent_);
    if (options.exec() != QDialog::Accepted)
        return std::nullopt;
    const ExportChoice choice = options.choice();
    // Kept before the save dialog, so cancelling there still brings these options back next time.
    choice_ = choice;

    QFileDialog where(&parent_, QStringLiteral("Export picture"), offered_path(source, choice),
                      QStringLiteral("PNG pictures (*.png)"));
    where.setObjectName(QStringLiteral("exportPictureFile"));
    where.setAcceptMode(QFileDialog::AcceptSave);
    where.setFileMode(QFileDialog::AnyFile);
    where.setDefaultSuffix(QStringLiteral("png"));
    if (where.exec() != QDialog::Accepted || where.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = where.selectedFiles().constFirst();
    // Also kept when the path is refused below or the export fails.
    last_folder_ = QFileInfo(path).absolutePath();
    // Never over the files being edited: the saved flags would speak of a file that no longer
    // holds the map or the heights, and leaving would not warn.
    for (const auto& [file, what] : {std::pair{source.map_file, "map"}, std::pair{source.heights_file, "height"}})
        if (!file.isEmpty() && same_file(path, QDir::fromNativeSeparators(file))) {
            // Both values go into one arg call, so a "%2" inside the path is not taken for a
            // placeholder.
            show_error_box(&parent_, QStringLiteral("Cannot save \"%1\": it is the %2 file that is being edited")
                                         .arg(QDir::toNativeSeparators(path), QLatin1String(what)));
            return std::nullopt;
        }

    // The work gets its own copies: the map or heights as they are now, and the tiles it needs,
    // taken from the windows' cache on this thread.
    ProgressJob job(&parent_, QStringLiteral("Export picture"),
                    QStringLiteral("Writing %1").arg(QDir::toNativeSeparators(path)));
    ProgressJob::Outcome outcome;
    if (choice.heights) {
        outcome = job.run([path, heights = source.state.elevation,
                           bytes = choice.height_bytes](ProgressSink& progress, MessageReporter& messages) {
            return export_heights_picture(path, heights, bytes, progress, messages);
        });
    } else {
        // Shared, because a captured value would be const inside the lambda, while the pointer
        // gives the renderer a snapshot it may change and keeps it alive for the work.
        auto tiles = std::make_shared<TileSnapshot>();
        // Below this size the snapshot stays empty and the windows' tiles are not asked.
        if (choice.pixels_per_cell >= MapRenderer::default_tiles_from)
            *tiles = TileSnapshot(source.tiles, source.state.terrain);
        outcome = job.run([path, map = source.state.terrain, tiles,
                           scale = choice.pixels_per_cell](ProgressSink& progress, MessageReporter& messages) {
            MapRenderer renderer(*tiles);
            return export_map_picture(path, map, renderer, scale, progress, messages);
        });
    }
    if (outcome != ProgressJob::Outcome::Done)
        return std::nullopt;
    return path;
}

}  // namespace quarnel
