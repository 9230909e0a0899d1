#include "ui/widgets/PictureBox.h"

#include "files/FileSystem.h"
#include "ui/widgets/PictureCache.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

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

void PictureBox::load(PictureCache& cache, const std::filesystem::path& file, const QPixmap& placeholder)
{
    const QString name = qt_path(file);
    QPixmap source = file.empty() ? QPixmap() : fit_ == Fit::OwnSize ? cache.corner_picture(name) : cache.picture(name);
    const bool missing = source.isNull();
    if (missing)
        source = placeholder;
    if (name == file_ && source.cacheKey() == source_key_ && missing == placeholder_ && !picture_.isNull())
        return;
    file_ = name;
    placeholder_ = missing;
    source_key_ = source.cacheKey();
    if (fit_ == Fit::Stretch && source.size() != size())
        source = source.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    else if (fit_ == Fit::OwnSize && (source.width() > width() || source.height() > height()))
        source = source.copy(0, 0, std::min(source.width(), width()), std::min(source.height(), height()));
    picture_ = std::move(source);
    update();
}

bool PictureBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && tooltip_source_) {
        const QString text = tooltip_source_();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this, rect());
        return true;
    }
    return QFrame::event(event);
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
    // The one-pixel line the style would draw for a plain box, in the text colour, drawn here as
    // four bars: the style's outline costs as much as the rest of the box.
    if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain && lineWidth() == 1) {
        const QColor line = palette().color(QPalette::WindowText);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, 1, line);
        painter.fillRect(0, h - 1, w, 1, line);
        painter.fillRect(0, 1, 1, h - 2, line);
        painter.fillRect(w - 1, 1, 1, h - 2, line);
    } else {
        drawFrame(&painter);
    }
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
