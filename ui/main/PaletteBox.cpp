/*
 * Stores a picture for the next paint event to draw, and joins a left press and a left release
 * into one click signal through a flag kept between the two mouse handlers.
 */
#include "ui/main/PaletteBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace quarnel {

PaletteBox::PaletteBox(int index, QWidget* parent) : QWidget(parent), index_(index)
{
    setObjectName(QStringLiteral("Picture1_%1").arg(index));
}

void PaletteBox::set_picture(QPixmap picture)
{
    picture_ = std::move(picture);
    update();
}

void PaletteBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void PaletteBox::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void PaletteBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release here even when the pointer has left the box, so rect() rejects a press
    // dragged away.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(index_);
}

}  // namespace quarnel
