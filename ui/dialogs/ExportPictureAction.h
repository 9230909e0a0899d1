#pragma once

#include "model/EditorState.h"
#include "render/TileSource.h"
#include "ui/dialogs/ExportPictureDialog.h"

#include <QString>

#include <optional>

class QWidget;

namespace quarnel {

// "Export picture…": asks what the picture shows (ExportPictureDialog) and where it goes (a
// standard save dialog), then writes the map as it is in memory, or its heights, through the
// command line's export, on a thread of its own behind a cancellable progress dialog. A failure
// ends in an error box with the path and the reason; a cancelled export leaves the file as it was.
// The map file and the height file being edited are never written over.
class ExportPictureAction {
public:
    // What the picture is made from, as the main window holds it.
    struct Source {
        const EditorState& state;
        // The windows' tiles, asked on this thread before the export starts.
        TileSource& tiles;
        // The files last read or saved (empty: none), which name the picture and its folder.
        QString map_file;
        QString heights_file;
        // Where the save dialog starts when no file names one.
        QString start_folder;
    };

    explicit ExportPictureAction(QWidget& parent) : parent_(parent) {}

    // The path written, or nothing: the question cancelled, the export cancelled or failed.
    std::optional<QString> run(const Source& source);

    // The picture's name offered for a choice: the file's name with ".png", in the folder of the
    // last picture exported, or else of the file, or else the start folder.
    QString offered_path(const Source& source, const ExportChoice& choice) const;

private:
    QWidget& parent_;
    ExportChoice choice_;
    QString last_folder_;
};

}  // namespace quarnel
