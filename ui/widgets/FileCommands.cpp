#include "ui/widgets/FileCommands.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quarnel {

FileCommands::FileCommands(MapDocument& document, QString working_folder, QObject* parent)
    : QObject(parent), document_(document), working_folder_(std::move(working_folder))
{}

bool FileCommands::open(FileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const bool read = kind == FileKind::Map ? document_.open_map(path, progress, messages)
                                            : document_.open_elevation(path, progress, messages);
    if (read)
        done(kind, path);
    return read;
}

bool FileCommands::save(FileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages)
{
    const bool written = kind == FileKind::Map ? document_.save_map(path, progress, messages)
                                               : document_.save_elevation(path, progress, messages);
    if (written)
        done(kind, path);
    return written;
}

void FileCommands::done(FileKind kind, const QString& path)
{
    (kind == FileKind::Map ? last_map_ : last_heights_)
        = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

const QString& FileCommands::last_file(FileKind kind) const
{
    return kind == FileKind::Map ? last_map_ : last_heights_;
}

QString FileCommands::dialog_folder(FileKind kind) const
{
    // A folder that has gone since is passed over.
    for (const QString& file : {last_file(kind), last_file(kind == FileKind::Map ? FileKind::Heights : FileKind::Map)})
        if (!file.isEmpty() && QFileInfo(QFileInfo(file).absolutePath()).isDir())
            return QFileInfo(file).absolutePath();
    return working_folder_;
}

QString FileCommands::offered_name(FileKind kind) const { return QFileInfo(last_file(kind)).fileName(); }

}  // namespace quarnel
