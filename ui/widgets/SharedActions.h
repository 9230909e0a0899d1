#pragma once

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QString>

namespace quarnel {

// The commands that more than one window offers, each one QAction, so that its menu items, its
// keys and whether it can be chosen are the same object wherever it shows. The main window makes
// them and adds them here by their object names; another window puts them into its own menus.
class SharedActions {
public:
    // Adds an action under its object name; a second one of the same name stops the program.
    void add(QAction& action);
    // The action of that name, or none when no window has added one.
    QAction* find(const QString& name) const { return actions_.value(name); }

    // The recent files' menu, for the File menus that show it; none while no window has made one.
    QMenu* recent_files() const { return recent_files_; }
    void set_recent_files(QMenu* menu) { recent_files_ = menu; }

private:
    QHash<QString, QPointer<QAction>> actions_;
    QPointer<QMenu> recent_files_;
};

}  // namespace quarnel
