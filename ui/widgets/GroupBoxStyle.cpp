/*
 * Draws a tall group box outline as several clipped passes of the same base drawing, one band of
 * rows each. Everything else goes to the application's style unchanged.
 */
#include "ui/widgets/GroupBoxStyle.h"

#include "ui/widgets/ApplicationStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace quarnel {

GroupBoxStyle::GroupBoxStyle() : QProxyStyle(new_application_style()) {}

GroupBoxStyle& GroupBoxStyle::instance()
{
    // The application deletes its child style, which clears this pointer, so a later call makes a
    // new one instead of using a dead object.
    static QPointer<GroupBoxStyle> style;
    if (!style) {
        style = new GroupBoxStyle;
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

void GroupBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // A band is a band of the device's rows only while the painter does no more than move.
    if (element != PE_FrameGroupBox || option->rect.height() <= band_rows
        || painter->transform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect& all = option->rect;
    // A box of 200 rows takes three passes, starting at rows 0, 95 and 190.
    for (int top = all.top(); top <= all.bottom(); top += band_rows) {
        // Without the save and restore, each band would be intersected with the one before and
        // nothing after the first would show.
        painter->save();
        painter->setClipRect(QRect(all.left(), top, all.width(), band_rows), Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }
}

}  // namespace quarnel
