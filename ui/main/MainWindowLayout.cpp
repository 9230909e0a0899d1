/*
 * Holds the fixed texts of the main window as plain data: one call builds the whole table of
 * labels, each record giving a name, a text, a place in twips and, where it differs from the
 * default, flags and a font.
 */
#include "ui/main/MainWindowLayout.h"

namespace quarnel {

namespace {

using Kind = ControlSpec::Kind;

// Shared by the two headings, Label1 and Label3, so a change here alters both.
constexpr FontSpec kHeadingFont{"MS Sans Serif", 13.5, true, false};
constexpr const char* kCredit = "The Quarnel team, December 2026";

}  // namespace

// Each rect reads left, top, width, height: Label5 starts at 13200 and is 1695 wide, so it ends at
// 14895, past the client width of 13905. The designated initialisers must keep the order in which
// ControlSpec declares its fields, and a field left out takes its default. The corner texts such
// as "640,320" are literals, so they have to be changed by hand if the map size changes.
std::vector<ControlSpec> main_window_labels()
{
    constexpr unsigned kCentred = ControlSpec::Centred;
    return {
        {.name = "Label1",
         .kind = Kind::Label,
         .text = "Terrain's tailes ",
         .rect = {1800, 0, 3135, 375},
         .flags = kCentred,
         .font = kHeadingFont},
        {.name = "Label28",
         .kind = Kind::Label,
         .text = "Click on the picture to choose the element",
         .rect = {5160, 120, 3135, 255}},
        {.name = "Label3",
         .kind = Kind::Label,
         .text = "Working area",
         .rect = {1560, 3360, 3255, 375},
         .flags = kCentred,
         .font = kHeadingFont},
        {.name = "Label29",
         .kind = Kind::Label,
         .text = "Working area serves only for the rough design",
         .rect = {5040, 3480, 3735, 255}},
        {.name = "Label15", .kind = Kind::Label, .text = "1,1", .rect = {240, 3600, 255, 255}},
        {.name = "Label16", .kind = Kind::Label, .text = "640,1", .rect = {10080, 3600, 495, 255}},
        {.name = "Label17", .kind = Kind::Label, .text = "1,320", .rect = {120, 8040, 495, 255}},
        {.name = "Label18", .kind = Kind::Label, .text = "640,320", .rect = {9840, 8160, 615, 255}},
        {.name = "Label25", .kind = Kind::Label, .text = "X", .rect = {1920, 8160, 135, 255}},
        {.name = "xmouse", .kind = Kind::Label, .text = "", .rect = {2280, 8160, 615, 255}},
        {.name = "Label27", .kind = Kind::Label, .text = "Y", .rect = {3240, 8160, 255, 255}},
        {.name = "ymouse", .kind = Kind::Label, .text = "", .rect = {3480, 8160, 615, 255}},
        {.name = "Label23", .kind = Kind::Label, .text = "Progress bar ", .rect = {120, 8880, 975, 255}},
        {.name = "Label24",
         .kind = Kind::Label,
         .text = kCredit,
         .rect = {120, 9360, 1935, 255},
         .font = {"MS Serif", 6.75, false, true}},
        // Below the first client area and partly past its right edge: seen only in a larger window.
        {.name = "Label5",
         .kind = Kind::Label,
         .text = kCredit,
         .rect = {13200, 10680, 1695, 135},
         .font = {"MS Serif", 6.0, false, false}},
    };
}

}  // namespace quarnel
