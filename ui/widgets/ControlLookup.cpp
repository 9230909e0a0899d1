#include "ui/widgets/ControlLookup.h"

#include <QtGlobal>

#include <cstdlib>

namespace quarnel {

void ControlLookup::add(QWidget& control)
{
    const QString name = control.objectName();
    if (controls_.contains(name))
        qFatal("Two controls are named %s", qPrintable(name));
    controls_.insert(name, &control);
}

QWidget& ControlLookup::find(const QString& name) const
{
    QWidget* control = controls_.value(name);
    if (control == nullptr) {
        qFatal("No control is named %s", qPrintable(name));
        std::abort();  // qFatal does not return; this says so to every compiler
    }
    return *control;
}

void ControlLookup::wrong_kind(const QString& name, const QWidget& control, const QMetaObject& wanted)
{
    qFatal("The control %s is a %s, not a %s", qPrintable(name), control.metaObject()->className(), wanted.className());
    std::abort();  // qFatal does not return; this says so to every compiler
}

}  // namespace quarnel
