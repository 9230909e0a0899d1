#pragma once

#include "model/ProgressSink.h"
#include "ui/widgets/FileCommands.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quarnel {

struct FileDialogLayout;
class PathLabel;

enum class FileDialogKind {
    OpenMap,        // dialog, "Open map"
    SaveMap,        // Dialog1, "Save map"
    OpenElevation,  // Dialog2, "Open elevation"
    SaveElevation,  // Dialog3, "Save elevations"
};

// The four drive, folder and file choosers, one class configured by kind. Each is built afresh
// when opened and deletes itself on close. It opens in the folder of the file of its kind last read
// or saved (FileCommands::dialog_folder), a save dialog offering that file's name; OK hands the
// full path to the read or save of FileCommands, which makes the read a step of the history and
// names the file. Enter in the name box presses OK, as does a double click on a file.
//
// Drive1 holds the mounted volumes (item data: the volume's root path), Dir1 the parent ".."
// and the subfolders of the current folder (item data: the folder's path; double-click or Enter
// opens one), File1 the current folder's files that match the pattern, whatever their case.
class FileDialog : public QDialog {
    Q_OBJECT
public:
    FileDialog(FileDialogKind kind, FileCommands& files, ProgressSink& progress, QWidget* parent = nullptr);

    FileDialogKind kind() const { return kind_; }
    // The folder Dir1 lists, with '/' separators.
    QString current_folder() const { return folder_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_controls();
    void fill_drive_list();
    int drive_index(const QString& root);
    void select_drive(const QString& root);
    void set_folder(const QString& folder);
    void list_folders();
    void list_files();
    void drive_chosen(int index);
    void folder_opened(QListWidgetItem* item);
    void file_selected();
    void ok_pressed();

    FileDialogKind kind_;
    const FileDialogLayout& layout_;
    FileCommands& files_;
    ProgressSink& progress_;

    QLineEdit* name_box_ = nullptr;
    QListWidget* file_list_ = nullptr;
    PathLabel* path_label_ = nullptr;
    QListWidget* dir_list_ = nullptr;
    QComboBox* drive_list_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

    QString folder_;
    // The folder last listed on each drive, so that going back to a drive returns there.
    QHash<QString, QString> folder_of_drive_;
};

}  // namespace quarnel
