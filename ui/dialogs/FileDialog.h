#pragma once

#include "model/EditorState.h"
#include "model/ProgressSink.h"

#include <QDialog>
#include <QString>

namespace quarnel {

enum class FileDialogKind {
    OpenMap,        // dialog, "Open map"
    SaveMap,        // Dialog1, "Save map"
    OpenElevation,  // Dialog2, "Open elevation"
    SaveElevation,  // Dialog3, "Save elevations"
};

// The four drive, folder and file choosers, one class configured by kind. Each is built afresh
// when opened, starts in start_folder, and deletes itself on close.
class FileDialog : public QDialog {
    Q_OBJECT
public:
    FileDialog(FileDialogKind kind, EditorState& state, ProgressSink& progress, const QString& start_folder,
               QWidget* parent = nullptr);

    FileDialogKind kind() const { return kind_; }

private:
    FileDialogKind kind_;
    EditorState& state_;
    ProgressSink& progress_;
};

}  // namespace quarnel
