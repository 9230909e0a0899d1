#include "ui/widgets/SharedActions.h"

#include <QAction>
#include <QMenu>

#include <cstdlib>

namespace quarnel {

void SharedActions::add(QAction& action)
{
    if (actions_.contains(action.objectName()))
        qFatal("Two shared actions are named %s", qPrintable(action.objectName()));
    actions_.insert(action.objectName(), &action);
}

QAction& SharedActions::get(const QString& name) const
{
    QAction* action = actions_.value(name);
    if (action == nullptr) {
        qFatal("No shared action is named %s", qPrintable(name));
        std::abort();  // qFatal does not return; this says so to every compiler
    }
    return *action;
}

}  // namespace quarnel
