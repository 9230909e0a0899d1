#include "ui/widgets/FileCommands.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quarnel {

namespace {

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

}  // namespace

FileCommands::FileCommands(MapDocument& document, QString working_folder, SettingsFile& settings, QObject* parent)
    : QObject(parent), document_(document), working_folder_(std::move(working_folder)), recent_(settings)
{}

bool FileCommands::open(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    bool read = false;
    if (kind == GameFileKind::map)
        read = document_.open_map(path, progress, messages);
    else if (kind == GameFileKind::heights)
        read = document_.open_elevation(path, progress, messages);
    if (read)
        done(kind, path);
    return read;
}

bool FileCommands::save(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    bool written = false;
    if (kind == GameFileKind::map)
        written = document_.save_map(path, progress, messages);
    else if (kind == GameFileKind::heights)
        written = document_.save_elevation(path, progress, messages);
    if (written)
        done(kind, path);
    return written;
}

void FileCommands::open_files(const QStringList& paths, ProgressSink& progress, MessageReporter& messages)
{
    if (paths.isEmpty())
        return;
    if (paths.size() > 2) {
        messages.show_error(
            QStringLiteral("%1 files cannot be opened at once: one map and one height file at most").arg(paths.size()));
        return;
    }
    QString map, heights;
    for (const QString& path : paths) {
        const GameFileGuess guess = game_file_kind(path);
        QString& slot = guess.kind == GameFileKind::map ? map : heights;
        if (guess.kind == GameFileKind::unknown) {
            messages.show_error(guess.reason);
            return;
        }
        if (!slot.isEmpty()) {
            messages.show_error(
                QStringLiteral("\"%1\" and \"%2\" are both %3: one map and one height file at most")
                    .arg(QDir::toNativeSeparators(slot), QDir::toNativeSeparators(path),
                         guess.kind == GameFileKind::map ? QStringLiteral("maps") : QStringLiteral("height files")));
            return;
        }
        slot = path;
    }
    if (!map.isEmpty())
        open(GameFileKind::map, map, progress, messages);
    if (!heights.isEmpty())
        open(GameFileKind::heights, heights, progress, messages);
}

void FileCommands::done(GameFileKind kind, const QString& path)
{
    const QString file = absolute(path);
    (kind == GameFileKind::map ? last_map_ : last_heights_) = file;
    recent_.add(kind, file);
}

const QString& FileCommands::last_file(GameFileKind kind) const
{
    return kind == GameFileKind::map ? last_map_ : last_heights_;
}

QString FileCommands::dialog_folder(GameFileKind kind) const
{
    const GameFileKind other = kind == GameFileKind::map ? GameFileKind::heights : GameFileKind::map;
    // A folder that has gone since is passed over.
    for (const QString& file : {last_file(kind), last_file(other)})
        if (!file.isEmpty() && QFileInfo(QFileInfo(file).absolutePath()).isDir())
            return QFileInfo(file).absolutePath();
    return working_folder_;
}

QString FileCommands::offered_name(GameFileKind kind) const { return QFileInfo(last_file(kind)).fileName(); }

}  // namespace quarnel
