#pragma once

#include "edit/MapDocument.h"
#include "model/TilePictureSet.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/SharedActions.h"

#include <QString>

#include <utility>

namespace quarnel {

// What the editor holds beside its windows for the whole run: the map being edited, the tile
// pictures, the decoded pictures that every window shares, the folder the file dialogs start in,
// and the commands that several windows offer. The main window owns it and hands its parts to
// the windows it makes.
class EditorSession {
public:
    EditorSession(TilePictureSet pictures, QString start_folder)
        : pictures_(std::move(pictures)), start_folder_(std::move(start_folder))
    {}
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    MapDocument& document() { return document_; }
    const TilePictureSet& pictures() const { return pictures_; }
    PictureCache& cache() { return cache_; }
    const QString& start_folder() const { return start_folder_; }
    SharedActions& actions() { return actions_; }

private:
    MapDocument document_;
    TilePictureSet pictures_;
    PictureCache cache_;
    QString start_folder_;
    SharedActions actions_;
};

}  // namespace quarnel
