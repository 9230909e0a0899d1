/*
 * Makes a separate instance of the current style by name, because a proxy style takes ownership of
 * its base.
 */
#include "ui/widgets/ApplicationStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace quarnel {

QStyle* new_application_style()
{
    const QString name = QApplication::style() != nullptr ? QApplication::style()->name() : QString();
    QStyle* style = name.isEmpty() ? nullptr : QStyleFactory::create(name);
    // The factory returns null for names it does not know, so Fusion covers that case too.
    return style != nullptr ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

}  // namespace quarnel
