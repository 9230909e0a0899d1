/*
 * Tells a map from a height file by one look at the file's stamp and then at the path's ending,
 * without reading contents, and words the kind, or the reason for having none, for messages.
 */
#include "files/GameFileKind.h"

#include "files/ElevationFile.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"

#include <QDir>

#include <optional>

namespace quarnel {

GameFileGuess game_file_kind(const QString& path)
{
    const std::optional<FileStamp> stamp = file_stamp(path);
    // A folder or device can report a size too, so only a regular file's size counts; a
    // 409,600-byte "a.tm" returns here as heights, before its ending is looked at.
    if (stamp && stamp->regular) {
        if (stamp->size == map_file_size)
            return {GameFileKind::map, {}};
        if (stamp->size == elevation_file_size)
            return {GameFileKind::heights, {}};
    }
    if (path.endsWith(QStringLiteral(".tm"), Qt::CaseInsensitive))
        return {GameFileKind::map, {}};
    if (path.endsWith(QStringLiteral(".hm"), Qt::CaseInsensitive))
        return {GameFileKind::heights, {}};

    QString what;
    // The missing stamp is ruled out first, since the later branches dereference it.
    if (!stamp)
        what = QStringLiteral("it does not exist");
    else if (!stamp->regular)
        what = QStringLiteral("it is not a regular file but %1").arg(kind_of_special_file(path));
    else
        what = QStringLiteral("it is %1 bytes, where a map has %2 and a height file %3")
                   .arg(grouped_count(stamp->size), grouped_count(map_file_size), grouped_count(elevation_file_size));
    // Both texts go into a single arg call, so a "%2" within the path is not taken for a
    // placeholder.
    return {GameFileKind::unknown,
            QStringLiteral("cannot tell whether \"%1\" is a map or a height file: %2, and its name ends in neither "
                           ".tm nor .hm")
                .arg(QDir::toNativeSeparators(path), what)};
}

QString kind_name(GameFileKind kind)
{
    switch (kind) {
    case GameFileKind::map:
        return QStringLiteral("a map file");
    case GameFileKind::heights:
        return QStringLiteral("a height file");
    case GameFileKind::unknown:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("a file of no known kind");
}

}  // namespace quarnel
