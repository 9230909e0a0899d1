#pragma once

#include "ui/widgets/FileCommands.h"
#include "ui/widgets/Twips.h"

#include <QString>

#include <array>

namespace quarnel {

enum class FileDialogKind;

// The controls that take part in the tab order after OKButton and CancelButton.
enum class FileDialogControl { NameBox, FileList, DirList, DriveList };

// Everything in which the four dialogs differ; the class itself is the same for all of them.
struct FileDialogLayout {
    const char* object_name = nullptr;
    const char* caption = nullptr;
    int client_width = 0;  // twips
    int client_height = 0;
    const char* name_box_name = nullptr;
    const char* initial_name = nullptr;
    const char* prompt = nullptr;  // Label1's text; nullptr when the dialog has no Label1
    const char* pattern = nullptr;
    // What OK does with the composed path: reads or saves a file of this kind.
    GameFileKind file_kind = GameFileKind::map;
    bool saves = false;
    bool closes_after_no_name = false;
    bool closes_after_failure = false;
    TwipsRect name_box = {};
    TwipsRect label = {};  // Label1's place, when there is a Label1
    TwipsRect file_list = {};
    TwipsRect path_label = {};
    TwipsRect dir_list = {};
    TwipsRect drive_list = {};
    TwipsRect ok_button = {};
    TwipsRect cancel_button = {};
    std::array<FileDialogControl, 4> tab_order_after_buttons = {};
};

const FileDialogLayout& file_dialog_layout(FileDialogKind kind);

}  // namespace quarnel
