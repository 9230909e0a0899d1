/*
 * Turns one constant table of terrain elements into the lookup tables that the rest of the model
 * reads. The rows give first the distinct picture names and colours, and a cell's small references
 * are indices into those two lists. From the rows and both lists come the entries by direction and
 * element, and the reverse table from code byte to element. Each table is a constant built from
 * the ones above it, so their order here matters. A catalogue object takes its own copy of the
 * last two, while names, colours and substitutes are answered from the shared constants.
 */
#include "model/ElementCatalogue.h"

#include <algorithm>
#include <cstdlib>

namespace quarnel {

namespace {

// Element, codes N / E / S / W, pictures N / E / S / W, overview colour, substitute (0 for none).
// clang-format off
constexpr std::array<ElementCatalogue::Row, ElementCatalogue::element_count> kRows{{
    { 1, { 10,  74, 138, 202}, {"11.gif", "12.gif", "13.gif", "14.gif"}, 0x000000,  0},
    { 2, { 11,  75, 139, 203}, {"21.gif", "22.gif", "23.gif", "24.gif"}, 0x000000,  0},
    { 3, { 12,  76, 140, 204}, {"31.gif", "32.gif", "33.gif", "34.gif"}, 0x000000,  0},
    { 4, { 13,  77, 141, 205}, {"41.gif", "42.gif", "43.gif", "44.gif"}, 0x000000,  0},
    { 5, { 42, 106, 170, 234}, {"51.gif", "52.gif", "53.gif", "54.gif"}, 0x000000,  0},
    { 6, { 42, 106, 170, 234}, {"51.gif", "52.gif", "53.gif", "54.gif"}, 0x000000,  5},
    { 7, { 48, 112, 176, 240}, {"71.gif", "72.gif", "73.gif", "74.gif"}, 0x000000,  0},
    { 8, { 49, 113, 177, 241}, {"81.gif", "82.gif", "83.gif", "84.gif"}, 0x000000,  0},
    { 9, { 46, 110, 174, 238}, {"91.gif", "92.gif", "93.gif", "94.gif"}, 0x000000,  0},
    {10, {  1,  65, 129, 193}, {"391.gif", "392.gif", "393.gif", "394.gif"}, 0x80FFFF, 39},
    {11, {  3,  67, 131, 195}, {"111.gif", "112.gif", "113.gif", "114.gif"}, 0x80FFFF,  0},
    {12, {  5,  69, 133, 197}, {"121.gif", "122.gif", "123.gif", "124.gif"}, 0x80FFFF,  0},
    {13, {  4,  68, 132, 196}, {"131.gif", "132.gif", "133.gif", "134.gif"}, 0x80FFFF,  0},
    {14, { 32,  96, 160, 224}, {"141.gif", "142.gif", "143.gif", "144.gif"}, 0x80FFFF,  0},
    {15, { 33,  97, 161, 225}, {"151.gif", "152.gif", "153.gif", "154.gif"}, 0x80FFFF,  0},
    {16, { 44, 108, 172, 236}, {"161.gif", "162.gif", "163.gif", "164.gif"}, 0x80FFFF,  0},
    {17, { 52, 116, 180, 244}, {"171.gif", "172.gif", "173.gif", "174.gif"}, 0x80FFFF,  0},
    {18, { 57, 121, 185, 249}, {"181.gif", "182.gif", "183.gif", "184.gif"}, 0x80FFFF,  0},
    {19, { 55, 119, 183, 247}, {"191.gif", "192.gif", "193.gif", "194.gif"}, 0x80FFFF,  0},
    {20, { 58, 122, 186, 250}, {"201.gif", "202.gif", "203.gif", "204.gif"}, 0x80FFFF,  0},
    {21, { 50, 114, 178, 242}, {"211.gif", "212.gif", "213.gif", "214.gif"}, 0x80FFFF,  0},
    {22, { 51, 115, 179, 243}, {"221.gif", "222.gif", "223.gif", "224.gif"}, 0x80FFFF,  0},
    {23, {  6,  70, 134, 198}, {"231.gif", "232.gif", "233.gif", "234.gif"}, 0xC0FFC0,  0},
    {24, {  7,  71, 135, 199}, {"241.gif", "242.gif", "243.gif", "244.gif"}, 0xC0FFC0,  0},
    {25, {  8,  72, 136, 200}, {"251.gif", "252.gif", "253.gif", "254.gif"}, 0xC0FFC0, 27},
    {26, {  9,  73, 137, 201}, {"261.gif", "262.gif", "263.gif", "264.gif"}, 0xC0FFC0,  0},
    {27, {  8,  72, 136, 200}, {"271.gif", "272.gif", "273.gif", "274.gif"}, 0xC0FFC0,  0},
    {28, { 47, 111, 175, 239}, {"281.gif", "282.gif", "283.gif", "284.gif"}, 0xC0FFC0,  0},
    {29, { 38, 102, 166, 230}, {"291.gif", "292.gif", "293.gif", "294.gif"}, 0xC0FFC0,  0},
    {30, {  0,  64, 128, 192}, {"301.gif", "302.gif", "303.gif", "304.gif"}, 0xC0FFC0,  0},
    {31, { 47, 111, 175, 239}, {"281.gif", "282.gif", "283.gif", "284.gif"}, 0xC0FFC0, 28},
    {32, { 27,  91, 155, 219}, {"321.gif", "322.gif", "323.gif", "334.gif"}, 0x004000,  0},
    {33, { 31,  95, 159, 223}, {"331.gif", "332.gif", "333.gif", "334.gif"}, 0x004000,  0},
    {34, { 30,  94, 158, 222}, {"341.gif", "342.gif", "343.gif", "344.gif"}, 0x004000,  0},
    {35, { 26,  90, 154, 218}, {"351.gif", "352.gif", "353.gif", "354.gif"}, 0x004000,  0},
    {36, { 28,  92, 156, 220}, {"361.gif", "362.gif", "363.gif", "364.gif"}, 0x004000,  0},
    {37, { 29,  93, 157, 221}, {"371.gif", "372.gif", "373.gif", "374.gif"}, 0x004000,  0},
    {38, { 41, 105, 169, 233}, {"381.gif", "382.gif", "383.gif", "384.gif"}, 0x004000,  0},
    {39, {  1,  65, 129, 193}, {"391.gif", "392.gif", "393.gif", "394.gif"}, 0x008000,  0},
    {40, {  1,  65, 129, 193}, {"391.gif", "392.gif", "393.gif", "394.gif"}, 0x000000, 39},
    {41, { 22,  86, 150, 214}, {"411.gif", "412.gif", "413.gif", "414.gif"}, 0x004080,  0},
    {42, { 25,  89, 153, 217}, {"421.gif", "422.gif", "423.gif", "424.gif"}, 0x004080,  0},
    {43, { 24,  88, 152, 216}, {"431.gif", "432.gif", "433.gif", "434.gif"}, 0x004080,  0},
    {44, { 23,  87, 151, 215}, {"441.gif", "442.gif", "443.gif", "444.gif"}, 0x004080,  0},
    {45, { 14,  78, 142, 206}, {"451.gif", "452.gif", "453.gif", "454.gif"}, 0xFF0000,  0},
    {46, { 15,  79, 143, 207}, {"461.gif", "462.gif", "463.gif", "464.gif"}, 0xFF0000,  0},
    {47, { 17,  81, 145, 209}, {"481.gif", "482.gif", "483.gif", "484.gif"}, 0xFF0000, 48},
    {48, { 17,  81, 145, 209}, {"481.gif", "482.gif", "483.gif", "484.gif"}, 0xFF0000,  0},
    {49, { 18,  82, 146, 210}, {"491.gif", "492.gif", "493.gif", "494.gif"}, 0xFF0000,  0},
    {50, { 19,  83, 147, 211}, {"501.gif", "502.gif", "503.gif", "504.gif"}, 0xFF0000,  0},
    {51, { 20,  84, 148, 212}, {"511.gif", "512.gif", "513.gif", "514.gif"}, 0xFF0000,  0},
    {52, { 21,  85, 149, 213}, {"521.gif", "522.gif", "523.gif", "524.gif"}, 0xFF0000,  0},
    {53, { 16,  80, 144, 208}, {"531.gif", "532.gif", "533.gif", "534.gif"}, 0xFF0000,  0},
    {54, { 53, 117, 181, 245}, {"541.gif", "542.gif", "543.gif", "544.gif"}, 0xFF0000,  0},
    {55, { 54, 118, 182, 246}, {"551.gif", "552.gif", "553.gif", "554.gif"}, 0xFF0000,  0},
    {56, { 43, 107, 171, 235}, {"561.gif", "562.gif", "563.gif", "564.gif"}, 0xFF0000,  0},
    {57, { 56, 120, 184, 248}, {"571.gif", "572.gif", "573.gif", "574.gif"}, 0xFF0000,  0},
    {58, { 34,  98, 162, 226}, {"581.gif", "582.gif", "583.gif", "584.gif"}, 0xC0C0C0,  0},
    {59, { 35,  99, 163, 227}, {"591.gif", "592.gif", "593.gif", "594.gif"}, 0xC0C0C0,  0},
    {60, { 35,  99, 163, 227}, {"591.gif", "592.gif", "593.gif", "594.gif"}, 0xC0C0C0, 59},
    {61, { 37, 101, 165, 229}, {"611.gif", "612.gif", "613.gif", "614.gif"}, 0xC0C0C0,  0},
    {62, { 36, 100, 164, 228}, {"631.gif", "632.gif", "633.gif", "634.gif"}, 0xC0C0C0, 63},
    {63, { 36, 100, 164, 228}, {"631.gif", "632.gif", "633.gif", "634.gif"}, 0xC0C0C0,  0},
    {64, { 39, 103, 167, 231}, {"651.gif", "652.gif", "653.gif", "654.gif"}, 0xC0C0C0, 65},
    {65, { 39, 103, 167, 231}, {"651.gif", "652.gif", "653.gif", "654.gif"}, 0xC0C0C0,  0},
    {66, { 40, 104, 168, 232}, {"661.gif", "662.gif", "663.gif", "664.gif"}, 0xC0C0C0,  0},
    {67, { 45, 109, 173, 237}, {"671.gif", "672.gif", "673.gif", "674.gif"}, 0xC0C0C0,  0},
    {68, {  2,  66, 130, 194}, {"681.gif", "682.gif", "683.gif", "684.gif"}, 0xC00000,  0},
}};
// clang-format on

constexpr std::array<std::string_view, ElementCatalogue::picture_name_count + 2> build_texts()
{
    std::array<std::string_view, ElementCatalogue::picture_name_count + 2> texts{};
    texts[PictureRef::empty_index] = "";
    texts[PictureRef::empty_mark_index] = "0";
    // The next free slot and also the number of slots filled; it starts past the two reserved
    // texts, which the search for duplicates leaves out as well.
    std::size_t n = 2;
    // A name keeps the index of its first appearance. "11.gif" gets 2; element 5 takes 18 to 21,
    // and element 6, with the same four names, adds nothing, so the next new name, "71.gif", gets
    // 22.
    for (const auto& row : kRows)
        for (std::string_view name : row.pictures)
            if (std::find(texts.begin() + 2, texts.begin() + static_cast<std::ptrdiff_t>(n), name)
                == texts.begin() + static_cast<std::ptrdiff_t>(n)) {
                // Tested before the write, which would otherwise land past the end. In a constant
                // expression a call to abort cannot be evaluated, so reaching it stops the build
                // instead of the program.
                if (n == texts.size())
                    std::abort();  // the table grew a name: picture_name_count must grow with it
                texts[n++] = name;
            }
    // The opposite case: fewer names than picture_name_count would leave blank texts at the end
    // that no picture stands for.
    if (n != texts.size())
        std::abort();
    return texts;
}

// Gathers the distinct colours in row order, with the same build-time checks as the names. Colour
// 0 is in place before the loop, so the first rows, which are black, find it and add nothing;
// element 10's 0x80FFFF becomes index 1 and element 68's 0xC00000, the last new one, index 8.
constexpr std::array<Colour, ElementCatalogue::colour_count> build_colours()
{
    std::array<Colour, ElementCatalogue::colour_count> colours{};  // colours[0] is 0
    std::size_t n = 1;
    for (const auto& row : kRows)
        if (std::find(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(n), row.colour)
            == colours.begin() + static_cast<std::ptrdiff_t>(n)) {
            if (n == colours.size())
                std::abort();  // the table grew a colour: colour_count must grow with it
            colours[n++] = row.colour;
        }
    if (n != colours.size())
        std::abort();
    return colours;
}

// Worked out when the program is built: the searches below take the catalogue's every name
// through the table, a fifth of a millisecond at each start otherwise.
constexpr auto kTexts = build_texts();
constexpr auto kColours = build_colours();

// Expects a colour from the rows. Any other would give 9, one past the last valid index, with no
// error raised here.
constexpr std::uint8_t colour_index(Colour colour)
{
    return static_cast<std::uint8_t>(std::find(kColours.begin(), kColours.end(), colour) - kColours.begin());
}

// The search skips the two reserved texts but the distance is taken from the start of the table,
// so the result indexes the full table: "11.gif" gives 2, not 0. An unknown name would give the
// table's size, so callers must pass a name from the rows.
constexpr std::uint16_t picture_index(std::string_view name)
{
    return static_cast<std::uint16_t>(std::find(kTexts.begin() + 2, kTexts.end(), name) - kTexts.begin());
}

// Both tables start out as default entries, and those defaults carry meaning wherever the build
// writes nothing.
struct Tables {
    // Indexed by direction first, then element, both counted from 1. The extra row and column 0
    // stay default, which makes (0, 0) the empty entry.
    std::array<std::array<CatalogueEntry, ElementCatalogue::element_count + 1>, ElementCatalogue::direction_count + 1>
        entries{};
    // One slot for every value a byte can have, so a lookup needs no range check. Element 0 marks
    // a code that no element uses, such as 59 to 63.
    std::array<CodeMatch, 256> by_code{};
};

// Needs the finished text and colour lists, since every entry stores indices into them. The
// entries must be complete before the codes are gathered from them.
constexpr Tables build_tables()
{
    Tables t;
    for (const ElementCatalogue::Row& row : kRows) {
        for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
            const auto i = static_cast<std::size_t>(d - 1);
            t.entries[static_cast<std::size_t>(d)][static_cast<std::size_t>(row.element)]
                = CatalogueEntry{row.codes[i], PictureRef::from_index(picture_index(row.pictures[i])), row.colour,
                                 ColourRef::from_index(colour_index(row.colour))};
        }
    }
    // Filled in the linear search's order, keeping the first match, so the table answers as the search would.
    for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e)
        for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
            // Both loops start at 1, so the empty entry, whose code is 0 too, never claims the
            // slot that belongs to element 30 facing N.
            CodeMatch& slot = t.by_code[t.entries[static_cast<std::size_t>(d)][static_cast<std::size_t>(e)].code];
            // Elements 10, 39 and 40 all have code 1 facing N, and the slot keeps element 10
            // although it has a substitute. Telling them apart takes the cell's picture and colour
            // as well.
            if (slot.element == 0)
                slot = CodeMatch{e, d};
        }
    return t;
}

constexpr Tables kTables = build_tables();

}  // namespace

// The index is not checked: it must be below colour_count, as those made from the rows are.
Colour ColourRef::value() const { return ElementCatalogue::colour_values()[index_]; }

const std::array<Colour, ElementCatalogue::colour_count>& ElementCatalogue::colour_values() { return kColours; }

// The view points at a string literal, so it stays valid for the whole run, even after the cell it
// was read from has changed. The index must lie inside the text table.
std::string_view PictureRef::text() const { return ElementCatalogue::picture_texts()[index_]; }

// Rows stand in element order without gaps, so element e is at position e - 1; callers index them
// that way, and a new row must keep to it.
const std::array<ElementCatalogue::Row, ElementCatalogue::element_count>& ElementCatalogue::rows() { return kRows; }

const std::array<std::string_view, ElementCatalogue::picture_name_count + 2>& ElementCatalogue::picture_texts()
{
    return kTexts;
}

// The text table without its two reserved texts, so position i here is PictureRef index i + 2.
const std::array<std::string_view, ElementCatalogue::picture_name_count>& ElementCatalogue::picture_names()
{
    // Filled on the first call and kept from then on, so the returned reference stays valid.
    static const auto names = [] {
        std::array<std::string_view, picture_name_count> out{};
        std::copy(picture_texts().begin() + 2, picture_texts().end(), out.begin());
        return out;
    }();
    return names;
}

ElementCatalogue::ElementCatalogue() : entries_(kTables.entries), by_code_(kTables.by_code) {}

// Gives 0 for a number outside the table as well. No substitute has a substitute of its own (10
// leads to 39, and 39 to 0), so one lookup is enough for laid_for.
std::int16_t ElementCatalogue::alias_of(std::int16_t element)
{
    std::int16_t result = 0;
    // The scan runs on after a match; each element number has a single row, so nothing later can
    // replace the result.
    for (const Row& row : kRows)
        if (row.alias != 0 && row.element == element)
            result = static_cast<std::int16_t>(row.alias);
    return result;
}

}  // namespace quarnel
