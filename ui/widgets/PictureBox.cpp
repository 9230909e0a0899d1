#include "ui/widgets/PictureBox.h"

#include "ui/widgets/TilePicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace quarnel {

PictureBox::PictureBox(Fit fit, Border border, int index, QWidget* parent) : QFrame(parent), fit_(fit), index_(index)
{
    if (border == Border::Line) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void PictureBox::load(const std::filesystem::path& file, const QPixmap& placeholder)
{
    file_ = QString::fromStdString(file.string());
    QPixmap loaded = file.empty() ? QPixmap() : load_tile_picture(file);
    placeholder_ = loaded.isNull();
    if (placeholder_)
        loaded = placeholder;
    if (fit_ == Fit::Stretch && loaded.size() != size())
        loaded = loaded.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture_ = std::move(loaded);
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_.isNull()) {
        // A placeholder is made the box's size, its outline where the border goes, so that the
        // grid keeps one-pixel lines around it.
        if (fit_ == Fit::Stretch || placeholder_) {
            painter.drawPixmap(0, 0, picture_);
        } else {
            const QRect inside = contentsRect();
            painter.setClipRect(inside);
            painter.drawPixmap(inside.topLeft(), picture_);
            painter.setClipping(false);
        }
    }
    drawFrame(&painter);
}

void PictureBox::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

// A click is a left press and release over the same box, as buttons behave.
void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked(index_);
}

}  // namespace quarnel
