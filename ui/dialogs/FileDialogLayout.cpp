/*
 * Describes the four file choosers as rows of constant data, which FileDialog reads to build its
 * controls and to decide how OK behaves. Sizes and positions are in twips and become pixels in the
 * dialog. The saves flag picks between saving and opening, file_kind says which file is meant, and
 * pattern filters the file list. A save dialog replaces initial_name when FileCommands offers a
 * name; an open dialog keeps it.
 */
#include "ui/dialogs/FileDialogLayout.h"

#include "ui/dialogs/FileDialog.h"

namespace quarnel {

namespace {

using C = FileDialogControl;

// Only "Open map" closes after "No file name" and after a failed read; the other three stay
// open so that the user can pick another file or name.
const FileDialogLayout layouts[] = {
    {.object_name = "dialog",
     .caption = "Open map",
     .client_width = 7080,
     .client_height = 3855,
     .name_box_name = "Text1",
     .initial_name = "EAW.TM",
     .pattern = "*.tm",
     .file_kind = GameFileKind::map,
     .saves = false,
     .closes_after_no_name = true,
     .closes_after_failure = true,
     .name_box = {240, 240, 2295, 375},
     .file_list = {240, 840, 2295, 2820},
     .path_label = {2880, 120, 2415, 375},
     .dir_list = {2880, 600, 2415, 2565},
     .drive_list = {2880, 3360, 2415, 315},
     .ok_button = {5640, 120, 1215, 375},
     .cancel_button = {5640, 600, 1215, 375},
     .tab_order_after_buttons = {C::DirList, C::DriveList, C::FileList, C::NameBox}},
    {.object_name = "Dialog1",
     .caption = "Save map",
     .client_width = 7035,
     .client_height = 3690,
     .name_box_name = "Text1",
     .initial_name = "EAW.tm",
     .prompt = "Input map file name",
     .pattern = "*.tm",
     .file_kind = GameFileKind::map,
     .saves = true,
     .closes_after_no_name = false,
     .closes_after_failure = false,
     .name_box = {120, 360, 2415, 285},
     .label = {120, 0, 1935, 255},
     .file_list = {120, 840, 2415, 2430},
     .path_label = {2760, 120, 2295, 375},
     .dir_list = {2760, 720, 2295, 2115},
     .drive_list = {2760, 3120, 2295, 315},
     .ok_button = {5400, 120, 1215, 375},
     .cancel_button = {5400, 600, 1215, 375},
     .tab_order_after_buttons = {C::DirList, C::FileList, C::DriveList, C::NameBox}},
    {.object_name = "Dialog2",
     .caption = "Open elevation",
     .client_width = 6990,
     .client_height = 3750,
     .name_box_name = "Text1",
     .initial_name = "EAW16.hm",
     .prompt = "Input elevation file name",
     .pattern = "*.hm",
     .file_kind = GameFileKind::heights,
     .saves = false,
     .closes_after_no_name = false,
     .closes_after_failure = false,
     .name_box = {360, 600, 2415, 285},
     .label = {480, 120, 1935, 255},
     .file_list = {360, 1200, 2415, 2235},
     .path_label = {3000, 120, 2295, 375},
     .dir_list = {3000, 720, 2295, 2115},
     .drive_list = {3000, 3120, 2295, 315},
     .ok_button = {5640, 120, 1215, 375},
     .cancel_button = {5640, 600, 1215, 375},
     .tab_order_after_buttons = {C::NameBox, C::DriveList, C::FileList, C::DirList}},
    {.object_name = "Dialog3",
     .caption = "Save elevations",
     .client_width = 6525,
     .client_height = 3615,
     .name_box_name = "Text2",
     .initial_name = "EAW16.hm",
     .prompt = "Input elevation file name",
     .pattern = "*.hm",
     .file_kind = GameFileKind::heights,
     .saves = true,
     .closes_after_no_name = false,
     .closes_after_failure = false,
     .name_box = {120, 360, 2415, 285},
     .label = {120, 0, 1935, 255},
     .file_list = {120, 840, 2415, 2625},
     .path_label = {2760, 120, 2295, 375},
     .dir_list = {2760, 720, 2295, 2115},
     .drive_list = {2760, 3120, 2295, 315},
     .ok_button = {5160, 120, 1215, 375},
     .cancel_button = {5160, 600, 1215, 375},
     .tab_order_after_buttons = {C::NameBox, C::DriveList, C::FileList, C::DirList}},
};

}  // namespace

// Hands out a reference into the constant table, which lives as long as the program, so a dialog
// can hold it as layout_ without owning it. The rows are picked by position: moving one in the
// table means changing its index here too, or a dialog would open with another's captions, file
// kind and saves flag.
const FileDialogLayout& file_dialog_layout(FileDialogKind kind)
{
    // Without a default case, a compiler that checks switches over enums can report a new kind
    // that has no row yet.
    switch (kind) {
    case FileDialogKind::OpenMap:
        // This row has no prompt, so FileDialog builds no Label1 and calls the name box "File
        // name" for accessibility.
        return layouts[0];
    case FileDialogKind::SaveMap:
        // Shares its file kind and pattern with the row before, but saves is true, so OK calls
        // FileCommands::save instead of open.
        return layouts[1];
    case FileDialogKind::OpenElevation:
        return layouts[2];
    case FileDialogKind::SaveElevation:
        // Its name box is "Text2", not "Text1" as in the other rows. FileDialog both creates the
        // box and looks it up by this string, so the name needs changing in the table alone.
        return layouts[3];
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    // It still yields a valid row, since running off the end of a function that returns a
    // reference is undefined behaviour.
    return layouts[0];
}

}  // namespace quarnel
