#pragma once

// The game's 68 terrain elements as the tests know them, typed from the catalogue's table: each
// element's code facing N (its base code; facing E, S and W it is 64, 128 and 192 more) and its
// overview colour as #RRGGBB. Tests of pictures that stand for terrain compute what each cell
// should hold from these, not from the program's catalogue.

#include <QRgb>

#include <array>

namespace quarnel::test {

struct ElementRow {
    int base_code;
    QRgb colour;  // 0xFFRRGGBB
};

// Element e is kElements[e - 1].
inline constexpr std::array<ElementRow, 68> kElements{{
    {10, 0xFF000000}, {11, 0xFF000000}, {12, 0xFF000000}, {13, 0xFF000000}, {42, 0xFF000000}, {42, 0xFF000000},
    {48, 0xFF000000}, {49, 0xFF000000}, {46, 0xFF000000}, {1, 0xFFFFFF80},  {3, 0xFFFFFF80},  {5, 0xFFFFFF80},
    {4, 0xFFFFFF80},  {32, 0xFFFFFF80}, {33, 0xFFFFFF80}, {44, 0xFFFFFF80}, {52, 0xFFFFFF80}, {57, 0xFFFFFF80},
    {55, 0xFFFFFF80}, {58, 0xFFFFFF80}, {50, 0xFFFFFF80}, {51, 0xFFFFFF80}, {6, 0xFFC0FFC0},  {7, 0xFFC0FFC0},
    {8, 0xFFC0FFC0},  {9, 0xFFC0FFC0},  {8, 0xFFC0FFC0},  {47, 0xFFC0FFC0}, {38, 0xFFC0FFC0}, {0, 0xFFC0FFC0},
    {47, 0xFFC0FFC0}, {27, 0xFF004000}, {31, 0xFF004000}, {30, 0xFF004000}, {26, 0xFF004000}, {28, 0xFF004000},
    {29, 0xFF004000}, {41, 0xFF004000}, {1, 0xFF008000},  {1, 0xFF000000},  {22, 0xFF804000}, {25, 0xFF804000},
    {24, 0xFF804000}, {23, 0xFF804000}, {14, 0xFF0000FF}, {15, 0xFF0000FF}, {17, 0xFF0000FF}, {17, 0xFF0000FF},
    {18, 0xFF0000FF}, {19, 0xFF0000FF}, {20, 0xFF0000FF}, {21, 0xFF0000FF}, {16, 0xFF0000FF}, {53, 0xFF0000FF},
    {54, 0xFF0000FF}, {43, 0xFF0000FF}, {56, 0xFF0000FF}, {34, 0xFFC0C0C0}, {35, 0xFFC0C0C0}, {35, 0xFFC0C0C0},
    {37, 0xFFC0C0C0}, {36, 0xFFC0C0C0}, {36, 0xFFC0C0C0}, {39, 0xFFC0C0C0}, {39, 0xFFC0C0C0}, {40, 0xFFC0C0C0},
    {45, 0xFFC0C0C0}, {2, 0xFF0000C0},
}};

// The code byte of element e (1 to 68) facing d (1 N, 2 E, 3 S, 4 W).
inline constexpr int code_of(int element, int direction)
{
    return kElements[static_cast<std::size_t>(element - 1)].base_code + 64 * (direction - 1);
}

inline constexpr QRgb colour_of(int element) { return kElements[static_cast<std::size_t>(element - 1)].colour; }

// The lowest element of the same colour as element e.
inline constexpr int lowest_of_colour(int element)
{
    for (int e = 1; e <= 68; ++e)
        if (colour_of(e) == colour_of(element))
            return e;
    return element;
}

// The element a map file's byte is read as: the lowest whose base code it holds; 0 for none.
inline constexpr int element_read(int byte)
{
    for (int e = 1; e <= 68; ++e)
        if (kElements[static_cast<std::size_t>(e - 1)].base_code == byte % 64)
            return e;
    return 0;
}

}  // namespace quarnel::test
