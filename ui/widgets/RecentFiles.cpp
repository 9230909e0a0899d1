/*
 * Keeps the recent list as "kind:path" strings in the settings, with no copy in memory. Reading
 * parses those strings anew; a change edits the parsed list and writes it back whole, then
 * signals.
 */
#include "ui/widgets/RecentFiles.h"

#include <QStringList>

namespace quarnel {

namespace {

const QString kKey = QStringLiteral("RecentFiles/files");
// Each entry is its kind, a colon, then its path.
const QString kMap = QStringLiteral("map");
const QString kHeights = QStringLiteral("heights");

}  // namespace

RecentFiles::RecentFiles(SettingsFile& settings, QObject* parent) : QObject(parent), settings_(settings) {}

QList<RecentFiles::Entry> RecentFiles::entries() const
{
    QList<Entry> found;
    // Whatever else the settings hold there (an edited or damaged file) is passed over.
    for (const QString& stored : settings_.value(kKey).toStringList()) {
        // Only the first colon splits, so "map:C:/a" gives "map" and "C:/a". Without a colon the
        // index is -1 and the test below drops the entry.
        const qsizetype colon = stored.indexOf(QLatin1Char(':'));
        const QString kind = stored.left(colon);
        const Entry entry{kind == kMap       ? GameFileKind::map
                          : kind == kHeights ? GameFileKind::heights
                                             : GameFileKind::unknown,
                          stored.mid(colon + 1)};
        if (colon > 0 && entry.kind != GameFileKind::unknown && !entry.path.isEmpty() && found.size() < kept)
            found.append(entry);
    }
    return found;
}

void RecentFiles::add(GameFileKind kind, const QString& path)
{
    if (kind == GameFileKind::unknown)
        return;
    QList<Entry> list = entries();
    // Matched by exact path alone; a new path added to eight makes nine, and the oldest is cut.
    list.removeIf([&](const Entry& e) { return e.path == path; });
    list.prepend({kind, path});
    store(list.mid(0, kept));
}

void RecentFiles::remove(const QString& path)
{
    QList<Entry> list = entries();
    // An unlisted path writes nothing and signals nothing.
    if (list.removeIf([&](const Entry& e) { return e.path == path; }) > 0)
        store(list);
}

void RecentFiles::store(const QList<Entry>& list)
{
    QStringList stored;
    // Any kind but map is written as heights, so unknown must be kept out beforehand, as add() and
    // entries() do.
    for (const Entry& e : list)
        stored.append((e.kind == GameFileKind::map ? kMap : kHeights) + QLatin1Char(':') + e.path);
    settings_.set_value(kKey, stored);
    // Emitted after the write, so a directly connected slot calling entries() reads the new list.
    emit changed();
}

}  // namespace quarnel
