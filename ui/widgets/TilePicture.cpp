#include "ui/widgets/TilePicture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace quarnel {

namespace {
// Tiles are 64 x 64 and thumbnails 32 x 32; anything far larger is not a tile.
constexpr int kMaxPictureSide = 1024;
constexpr int kAllocationLimitMb = 8;
}  // namespace

QPixmap load_tile_picture(const std::filesystem::path& file)
{
    const QString name = QString::fromStdString(file.string());
    if (!QFileInfo(name).isFile())
        return {};
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(name);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return QPixmap::fromImage(std::move(image));
}

QPixmap placeholder_picture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return pixmap;
}

}  // namespace quarnel
