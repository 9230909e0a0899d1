#pragma once

#include "edit/MapDocument.h"
#include "files/FileStamp.h"
#include "files/GameFileKind.h"
#include "files/MessageReporter.h"
#include "files/SettingsFile.h"
#include "model/ProgressSink.h"
#include "ui/widgets/RecentFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace quarnel {

// The editor's reads and saves of the map and the height file, wherever the user starts them: the
// file dialogs, the files named at start-up or dropped on a window, the recent files. Each goes
// to the document, and what is done is kept: the files of each kind last read or saved, which the
// file dialogs open beside, and the recent files.
//
// Around them the questions a user must answer first, in boxes over `parent`:
//  - a file to be read beside which an interrupted save left a copy of its old contents (it may
//    hold part old, part new): restore it from the copy, open it as it is and remove the copy, or
//    read nothing;
//  - a file to be saved over that another program changed (size, time or file) since it was read
//    or saved here: overwrite it, or save nothing.
class FileCommands : public QObject {
    Q_OBJECT
public:
    // `working_folder`: where the dialogs open while no file was read or saved; the recent files
    // are kept in `settings`.
    FileCommands(MapDocument& document, QString working_folder, SettingsFile& settings = SettingsFile::program(),
                 QObject* parent = nullptr);

    MapDocument& document() { return document_; }
    RecentFiles& recent() { return recent_; }

    // The document's read or save of a file of the kind (a map or a height file), with its
    // progress and messages; true when done.
    bool open(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages,
              QWidget* parent);
    bool save(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages,
              QWidget* parent);

    // One or two files at once, a map and a height file in either order, each told by its size
    // (game_file_kind). Anything that cannot be told apart so (a file of another size, two of one
    // kind, more than two) is refused whole with the reason, and nothing is read.
    void open_files(const QStringList& paths, ProgressSink& progress, MessageReporter& messages, QWidget* parent);

    // The file of the kind last read or saved, with '/' separators; empty for none. New map
    // leaves it: it is still where the map came from and where a save would go.
    const QString& last_file(GameFileKind kind) const;

    // Where a dialog of the kind opens: the folder of the file of its kind last read or saved;
    // without one, the folder of the other kind's (the heights beside the map that was opened);
    // the working folder only while neither was read or saved (or their folders have gone).
    QString dialog_folder(GameFileKind kind) const;
    // The name a save dialog offers: the file last read or saved of the kind; empty for none.
    QString offered_name(GameFileKind kind) const;

    const QString& working_folder() const { return working_folder_; }

private:
    struct LastFile {
        QString path;
        FileStamp stamp;  // of the file as it was read or saved
    };

    LastFile& last(GameFileKind kind) { return kind == GameFileKind::map ? last_map_ : last_heights_; }
    const LastFile& last(GameFileKind kind) const { return kind == GameFileKind::map ? last_map_ : last_heights_; }
    // False when the user chose to read nothing, or the copy could not be dealt with.
    bool settle_kept_copy(const QString& path, MessageReporter& messages, QWidget* parent);
    // False when the user chose not to save over a file changed elsewhere.
    bool may_save_over(GameFileKind kind, const QString& path, QWidget* parent) const;
    void done(GameFileKind kind, const QString& path);

    MapDocument& document_;
    QString working_folder_;
    LastFile last_map_;
    LastFile last_heights_;
    RecentFiles recent_;
};

}  // namespace quarnel
