/*
 * Chains the picture chooser to a reading job and hands the finished heights back by value. A
 * dismissed chooser, or a job that ends in anything but Done, gives nullopt; no map is changed
 * here.
 */
#include "ui/dialogs/HeightsFromPictureAction.h"

#include "render/HeightsFromPicture.h"
#include "ui/dialogs/PictureChoice.h"
#include "ui/widgets/ProgressJob.h"

#include <QDir>

#include <memory>

namespace quarnel {

std::optional<ElevationMap> HeightsFromPictureAction::run(const QString& start_folder)
{
    const std::optional<QString> chosen
        = choose_picture(parent_, QStringLiteral("Heights from picture"), QStringLiteral("heightsPictureFile"),
                         last_folder_, start_folder);
    if (!chosen)
        return std::nullopt;
    const QString path = *chosen;

    // Shared, so that the job's function holds the map by a reference of its own; the heights are
    // moved out after run() has reported Done.
    auto heights = std::make_shared<ElevationMap>();
    ProgressJob job(&parent_, QStringLiteral("Heights from picture"),
                    QStringLiteral("Reading %1").arg(QDir::toNativeSeparators(path)));
    if (job.run([path, heights](ProgressSink& progress, MessageReporter& messages) {
            return heights_from_picture(path, *heights, progress, messages);
        })
        != ProgressJob::Outcome::Done)
        return std::nullopt;
    return std::move(*heights);
}

}  // namespace quarnel
