#pragma once

#include "edit/MapDocument.h"
#include "files/MessageReporter.h"
#include "model/ProgressSink.h"

#include <QObject>
#include <QString>

class QWidget;

namespace quarnel {

enum class FileKind { Map, Heights };

// The editor's reads and saves of the map and the height file, wherever the user starts them: the
// file dialogs, the files named at start-up or dropped on a window, the recent files. Each goes
// to the document, and what is done is kept: the files of each kind last read or saved, which the
// file dialogs open beside.
class FileCommands : public QObject {
    Q_OBJECT
public:
    // `working_folder`: where the dialogs open while no file was read or saved.
    FileCommands(MapDocument& document, QString working_folder, QObject* parent = nullptr);

    MapDocument& document() { return document_; }

    // The document's read or save of the file, with its progress and messages; true when done.
    bool open(FileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages);
    bool save(FileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages);

    // The file of the kind last read or saved, with '/' separators; empty for none. New map
    // leaves it: it is still where the map came from and where a save would go.
    const QString& last_file(FileKind kind) const;

    // Where a dialog of the kind opens: the folder of the file of its kind last read or saved;
    // without one, the folder of the other kind's (the heights beside the map that was opened);
    // the working folder only while neither was read or saved (or their folders have gone).
    QString dialog_folder(FileKind kind) const;
    // The name a save dialog offers: the file last read or saved of the kind; empty for none.
    QString offered_name(FileKind kind) const;

    const QString& working_folder() const { return working_folder_; }

private:
    void done(FileKind kind, const QString& path);

    MapDocument& document_;
    QString working_folder_;
    QString last_map_;
    QString last_heights_;
};

}  // namespace quarnel
