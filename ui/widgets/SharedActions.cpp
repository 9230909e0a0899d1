/*
 * Registers actions by object name, so a name must be set before add() and be unique.
 */
#include "ui/widgets/SharedActions.h"

#include <QAction>
#include <QMenu>

namespace quarnel {

void SharedActions::add(QAction& action)
{
    if (actions_.contains(action.objectName()))
        qFatal("Two shared actions are named %s", qPrintable(action.objectName()));
    actions_.insert(action.objectName(), &action);
}

}  // namespace quarnel
