/*
 * Paints an outline and both diagonals on grey; the - 1 keeps them inside, since 65 pixels end at
 * index 64.
 */
#include "ui/widgets/TilePicture.h"

#include <QPainter>

namespace quarnel {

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
