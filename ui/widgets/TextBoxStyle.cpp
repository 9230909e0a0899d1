/*
 * Draws the panel of a line edit once into a pixmap and copies it on later paints. Cases that
 * cannot be copied go straight to the base style; otherwise the key is looked up, a missing frame
 * is drawn and stored, and the pixmap is painted at the option's place. The cache members are
 * mutable because Qt's drawing methods are const.
 */
#include "ui/widgets/TextBoxStyle.h"

#include "ui/widgets/ApplicationStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>

namespace quarnel {

namespace {

// Distinct frames a run meets: a few sizes in a few states. A palette changed again and again
// would add a key each time; past this many the copies are dropped and drawn anew.
constexpr std::size_t kMaxFrames = 64;

}  // namespace

TextBoxStyle::TextBoxStyle() : QProxyStyle(new_application_style())
{
    copyable_ = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

TextBoxStyle& TextBoxStyle::instance()
{
    // The pointer turns null when the application deletes its child, so a later call makes a new
    // style instead of returning a dangling one.
    static QPointer<TextBoxStyle> style;
    if (!style) {
        style = new TextBoxStyle;
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

void TextBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A painter that scales or rotates would resample the copy, so only plain and translated
    // painting uses it.
    if (element != PE_PanelLineEdit || frame == nullptr || !copyable_ || option->rect.isEmpty()
        || painter->transform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const Key key{option->rect.width(),
                  option->rect.height(),
                  scale,
                  static_cast<int>(option->state),
                  option->palette.cacheKey(),
                  frame->lineWidth,
                  frame->midLineWidth,
                  static_cast<int>(frame->features),
                  static_cast<int>(option->direction)};
    auto found = frames_.find(key);
    if (found == frames_.end()) {
        if (frames_.size() >= kMaxFrames)
            frames_.clear();
        // A box of 60 by 20 at scale 2 gets 120 by 40 device pixels, which the ratio set next
        // makes count as 60 by 20 again.
        QPixmap pixels(option->rect.size() * scale);
        pixels.setDevicePixelRatio(scale);
        pixels.fill(Qt::transparent);
        QStyleOptionFrame at_origin(*frame);
        // The position is not in the key, so a frame drawn at the origin serves boxes anywhere.
        at_origin.rect.moveTo(0, 0);
        QPainter drawing(&pixels);
        QProxyStyle::drawPrimitive(element, &at_origin, &drawing, widget);
        drawing.end();
        ++frames_drawn_;
        found = frames_.emplace(key, std::move(pixels)).first;
    }
    painter->drawPixmap(option->rect.topLeft(), found->second);
}

}  // namespace quarnel
