#pragma once

#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "ui/widgets/FileCommands.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/SharedActions.h"

#include <QString>

#include <utility>

namespace quarnel {

// What the editor holds beside its windows for the whole run: the map being edited and the reads
// and saves of its files, the tile pictures, the decoded pictures that every window shares, and
// the commands that several windows offer. The main window owns it and hands its parts to the
// windows it makes.
class EditorSession {
public:
    // `start_folder`: the working folder, where the file dialogs open while no file was read or
    // saved.
    EditorSession(TilePictureSet pictures, QString start_folder)
        : files_(document_, std::move(start_folder)), pictures_(std::move(pictures))
    {}
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    MapDocument& document() { return document_; }
    FileCommands& files() { return files_; }
    const TilePictureSet& pictures() const { return pictures_; }
    PictureCache& cache() { return cache_; }
    const QString& start_folder() const { return files_.working_folder(); }
    SharedActions& actions() { return actions_; }

private:
    MapDocument document_;
    FileCommands files_;
    TilePictureSet pictures_;
    PictureCache cache_;
    SharedActions actions_;
};

}  // namespace quarnel
