#pragma once

#include "model/ElementCatalogue.h"
#include "model/ElevationMap.h"
#include "model/ProgressSink.h"
#include "model/TerrainMap.h"

#include <cstdint>

namespace quarnel {

// Everything the user edits, owned by the main window for the whole run and shared by reference.
class EditorState {
public:
    ElementCatalogue catalogue;
    TerrainMap terrain;
    ElevationMap elevation;
    std::int16_t map_saved = 0;
    std::int16_t elevation_saved = 0;
    // The last match of the map reader's code lookups; (0, 0) is the catalogue's empty entry.
    std::int16_t found_element = 0;
    std::int16_t found_direction = 0;

    // Start-up: the empty mark "0" into column 1 of every row.
    void mark_map_empty(ProgressSink& progress);
    // Start-up: every height byte to 0.
    void clear_elevation(ProgressSink& progress);
    // "New map": every cell to sea (code 130, picture "681.gif", colour 0xC00000).
    void fill_new_map(ProgressSink& progress);
    // The sea New map lays: element 68's picture and colour facing N with its code facing S,
    // which the game reads as element 68 facing S.
    CellWord new_map_sea() const;

    void apply_element_to_cell(int x, int y, Direction direction, ElementId element)
    {
        const CatalogueEntry& e = catalogue.entry(direction, element);
        CellWord(e).store(terrain.cell(x, y));
    }
    void set_cell_height(int x, int y, std::uint8_t h)
    {
        elevation.first(x, y) = h;
        elevation.second(x, y) = h;
    }
    void set_first_height_byte(int x, int y, std::uint8_t h) { elevation.first(x, y) = h; }

    // apply_element_to_cell on every cell of columns x1..x2 of rows y1..y2, the corners in order.
    // The entry is looked up once, so that a whole map costs one store a cell.
    void apply_element_to_rectangle(int x1, int y1, int x2, int y2, Direction direction, ElementId element);
    // set_first_height_byte on every cell of the rectangle; true when any byte took a new value.
    bool set_first_height_bytes(int x1, int y1, int x2, int y2, std::uint8_t h);

    // Cell (1, 1) still holds the empty mark: nothing to save.
    bool map_is_empty() const;
    // No row's column 1 holds the empty mark.
    bool map_is_filled() const;
};

}  // namespace quarnel
