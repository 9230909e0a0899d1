#include "ui/dialogs/HeightsFromPictureAction.h"

#include "render/HeightsFromPicture.h"
#include "ui/dialogs/PictureFilter.h"
#include "ui/widgets/ProgressJob.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace quarnel {

std::optional<ElevationMap> HeightsFromPictureAction::run(const QString& start_folder)
{
    QFileDialog which(&parent_, QStringLiteral("Heights from picture"),
                      last_folder_.isEmpty() ? start_folder : last_folder_, picture_filter());
    which.setObjectName(QStringLiteral("heightsPictureFile"));
    which.setAcceptMode(QFileDialog::AcceptOpen);
    which.setFileMode(QFileDialog::ExistingFile);
    if (which.exec() != QDialog::Accepted || which.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = which.selectedFiles().constFirst();
    last_folder_ = QFileInfo(path).absolutePath();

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
