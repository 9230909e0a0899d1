#include "ui/widgets/PictureBox.h"

#include "files/FileSystem.h"
#include "ui/widgets/PictureCache.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace quarnel {

namespace {

// A box reports clicks, as a button does: so it is one to assistive tools, whose press clicks it.
class PictureBoxAccessible final : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<PictureBox*>(widget())->click();
    }
};

QAccessibleInterface* accessible_picture_box(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String(PictureBox::staticMetaObject.className()) && object != nullptr)
        return new PictureBoxAccessible(static_cast<PictureBox*>(object));
    return nullptr;
}

}  // namespace

PictureBox::PictureBox(Fit fit, Border border, int index, QWidget* parent) : QFrame(parent), fit_(fit), index_(index)
{
    static const bool accessible = (QAccessible::installFactory(&accessible_picture_box), true);
    (void)accessible;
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
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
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
