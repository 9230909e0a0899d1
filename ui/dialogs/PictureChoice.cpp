/*
 * Builds a name filter from the formats Qt's image reader reports, runs a modal open dialog with
 * it and returns the one existing file picked.
 */
#include "ui/dialogs/PictureChoice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace quarnel {

std::optional<QString> choose_picture(QWidget& parent, const QString& title, const QString& name, QString& last_folder,
                                      const QString& start_folder)
{
    // Formats bmp and png, for example, give "Pictures (*.bmp *.png);;All files (*)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    QFileDialog which(&parent, title, last_folder.isEmpty() ? start_folder : last_folder,
                      QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' '))));
    which.setObjectName(name);
    which.setAcceptMode(QFileDialog::AcceptOpen);
    which.setFileMode(QFileDialog::ExistingFile);
    if (which.exec() != QDialog::Accepted || which.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = which.selectedFiles().constFirst();
    // Written on acceptance alone, so a cancelled dialog leaves the caller's folder as it was.
    last_folder = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace quarnel
