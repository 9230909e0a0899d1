#include "ui/dialogs/FileDialog.h"

namespace quarnel {

FileDialog::FileDialog(FileDialogKind kind, EditorState& state, ProgressSink& progress, const QString& start_folder,
                       QWidget* parent)
    : QDialog(parent), kind_(kind), state_(state), progress_(progress)
{
    (void)start_folder;
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace quarnel
