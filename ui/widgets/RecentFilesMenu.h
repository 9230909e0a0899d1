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

// The recent files in a menu: one item for each, newest first, that opens its file as the Open
// dialogs do, with its progress on `progress` and any error in a box over `boxes`. An item whose
// file has gone says so and is dropped from the list. At the end of a File menu they follow a
// separator and everything the menu held when it was given; a menu of their own (a submenu that
// any window's File menu can carry) holds them alone, and is disabled while there are none.
class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    enum class Place { AtTheEnd, Alone };

    RecentFilesMenu(QMenu& menu, FileCommands& files, ProgressSink& progress, QWidget& boxes,
                    Place place = Place::AtTheEnd);

private:
    void rebuild();
    void open(int index);

    QPointer<QMenu> menu_;
    Place place_;
    FileCommands& files_;
    ProgressSink& progress_;
    QWidget& boxes_;
    QList<QAction*> added_;
};

}  // namespace quarnel
