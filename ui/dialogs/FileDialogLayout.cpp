#include "ui/dialogs/FileDialogLayout.h"

#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "ui/dialogs/FileDialog.h"

namespace quarnel {

namespace {

using C = FileDialogControl;

// Only "Open map" closes after "No file name" and after a failed read; the other three stay
// open so that the user can pick another file or name.
const FileDialogLayout layouts[] = {
    {"dialog",
     "Open map",
     7080,
     3855,
     "Text1",
     "EAW.TM",
     nullptr,
     "*.tm",
     PathName::SelectedFile,
     &read_map_file,
     true,
     true,
     {240, 240, 2295, 375},
     {0, 0, 0, 0},
     {240, 840, 2295, 2820},
     {2880, 120, 2415, 375},
     {2880, 600, 2415, 2565},
     {2880, 3360, 2415, 315},
     {5640, 120, 1215, 375},
     {5640, 600, 1215, 375},
     {C::DirList, C::DriveList, C::FileList, C::NameBox}},
    {"Dialog1",
     "Save map",
     7035,
     3690,
     "Text1",
     "EAW.tm",
     "Input map file name",
     "*.tm",
     PathName::NameBoxText,
     &write_map_file,
     false,
     false,
     {120, 360, 2415, 285},
     {120, 0, 1935, 255},
     {120, 840, 2415, 2430},
     {2760, 120, 2295, 375},
     {2760, 720, 2295, 2115},
     {2760, 3120, 2295, 315},
     {5400, 120, 1215, 375},
     {5400, 600, 1215, 375},
     {C::DirList, C::FileList, C::DriveList, C::NameBox}},
    {"Dialog2",
     "Open elevation",
     6990,
     3750,
     "Text1",
     "EAW16.hm",
     "Input elevation file name",
     "*.hm",
     PathName::SelectedFile,
     &read_elevation_file,
     false,
     false,
     {360, 600, 2415, 285},
     {480, 120, 1935, 255},
     {360, 1200, 2415, 2235},
     {3000, 120, 2295, 375},
     {3000, 720, 2295, 2115},
     {3000, 3120, 2295, 315},
     {5640, 120, 1215, 375},
     {5640, 600, 1215, 375},
     {C::NameBox, C::DriveList, C::FileList, C::DirList}},
    {"Dialog3",
     "Save elevations",
     6525,
     3615,
     "Text2",
     "EAW16.hm",
     "Input elevation file name",
     "*.hm",
     PathName::NameBoxText,
     &write_elevation_file,
     false,
     false,
     {120, 360, 2415, 285},
     {120, 0, 1935, 255},
     {120, 840, 2415, 2625},
     {2760, 120, 2295, 375},
     {2760, 720, 2295, 2115},
     {2760, 3120, 2295, 315},
     {5160, 120, 1215, 375},
     {5160, 600, 1215, 375},
     {C::NameBox, C::DriveList, C::FileList, C::DirList}},
};

}  // namespace

const FileDialogLayout& file_dialog_layout(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::OpenMap:
        return layouts[0];
    case FileDialogKind::SaveMap:
        return layouts[1];
    case FileDialogKind::OpenElevation:
        return layouts[2];
    case FileDialogKind::SaveElevation:
        return layouts[3];
    }
    return layouts[0];
}

}  // namespace quarnel
