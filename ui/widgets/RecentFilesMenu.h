#pragma once

#include "model/ProgressSink.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace quarnel {

class FileCommands;

// The recent files at the end of a File menu, after a separator and after everything the menu
// held when it was given: one item for each, newest first, that opens its file as the Open
// dialogs do, with its progress on `progress` and any error in a box over `boxes`. An item whose
// file has gone says so and is dropped from the list. Any window's File menu can carry them.
class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    RecentFilesMenu(QMenu& menu, FileCommands& files, ProgressSink& progress, QWidget& boxes);

private:
    void rebuild();
    void open(int index);

    QPointer<QMenu> menu_;
    FileCommands& files_;
    ProgressSink& progress_;
    QWidget& boxes_;
    QList<QAction*> added_;
};

}  // namespace quarnel
