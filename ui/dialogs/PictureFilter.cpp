/*
 * Joins the image formats Qt reports into one dialog filter, such as "Pictures (*.bmp *.png);;All
 * files (*)".
 */
#include "ui/dialogs/PictureFilter.h"

#include <QImageReader>
#include <QStringList>

namespace quarnel {

QString picture_filter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace quarnel
