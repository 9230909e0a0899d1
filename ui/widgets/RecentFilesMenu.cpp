/*
 * Keeps a menu's recent file items in step with the list that FileCommands holds, built once at
 * construction and again at each change signal. An item carries only its position, so a choice
 * reads the list afresh before it reports a vanished file or hands the entry to FileCommands. What
 * was put into the menu is recorded in added_, which lets a rebuild take out just that and leave
 * the menu's other items alone.
 */
#include "ui/widgets/RecentFilesMenu.h"

#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/FileCommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace quarnel {

RecentFilesMenu::RecentFilesMenu(QMenu& menu, FileCommands& files, ProgressSink& progress, QWidget& boxes, Place place)
    : QObject(&menu), menu_(&menu), place_(place), files_(files), progress_(progress), boxes_(boxes)
{
    connect(&files.recent(), &RecentFiles::changed, this, &RecentFilesMenu::rebuild);
    rebuild();
}

void RecentFilesMenu::rebuild()
{
    // The QPointer reads null once the menu is destroyed, so a late change signal does nothing.
    if (!menu_)
        return;
    // The item chosen may be the one whose choice changed the list: it goes once its signal is done.
    for (QAction* old : added_) {
        menu_->removeAction(old);
        old->deleteLater();
    }
    added_.clear();
    const QList<RecentFiles::Entry> entries = files_.recent().entries();
    if (place_ == Place::Alone)
        menu_->setEnabled(!entries.isEmpty());
    if (entries.isEmpty())
        return;
    if (place_ == Place::AtTheEnd) {
        QAction* separator = menu_->addSeparator();
        separator->setObjectName(QStringLiteral("recentseparator"));
        added_.append(separator);
    }
    for (int i = 0; i < entries.size(); ++i) {
        const RecentFiles::Entry& entry = entries[i];
        // "&1 Map: /home/u/maps/EAW.tm": the number is the item's key; && shows a literal &.
        const QString text
            = QStringLiteral("&%1 %2: %3")
                  .arg(i + 1)
                  .arg(entry.kind == GameFileKind::map ? QStringLiteral("Map") : QStringLiteral("Heights"),
                       QDir::toNativeSeparators(entry.path).replace(QLatin1Char('&'), "&&"));
        QAction* item = menu_->addAction(text);
        item->setObjectName(QStringLiteral("recentfile%1").arg(i + 1));
        // The index is captured by value: the item numbered 1 opens entry 0.
        connect(item, &QAction::triggered, this, [this, i] { open(i); });
        added_.append(item);
    }
}

void RecentFilesMenu::open(int index)
{
    const QList<RecentFiles::Entry> entries = files_.recent().entries();
    // The list may have become shorter since the item was made; an index past its end is ignored.
    if (index >= entries.size())
        return;
    const RecentFiles::Entry entry = entries[index];
    ErrorBoxReporter messages(&boxes_);
    if (!QFileInfo::exists(entry.path)) {
        messages.show_error(QStringLiteral("\"%1\" is no longer there, and is taken off the recent files.")
                                .arg(QDir::toNativeSeparators(entry.path)));
        files_.recent().remove(entry.path);
        return;
    }
    files_.open(entry.kind, entry.path, progress_, messages, &boxes_);
}

}  // namespace quarnel
