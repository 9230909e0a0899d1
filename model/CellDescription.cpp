#include "model/CellDescription.h"

#include <array>

namespace quarnel {

std::optional<CodeMatch> element_held(const ElementCatalogue& catalogue, const TerrainCell& cell)
{
    // Elements that share a code differ in picture or colour where they differ at all (10, 39
    // and 40; 25 and 27): the cell says which of them was laid. Where two differ in nothing, the
    // one the editors lay, which has no substitute, names it.
    const auto& rows = ElementCatalogue::rows();
    for (const bool substituted : {false, true})
        for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e) {
            if ((rows[static_cast<std::size_t>(e - 1)].alias != 0) != substituted)
                continue;
            for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
                const CatalogueEntry& entry = catalogue.entry(d, e);
                if (entry.code == cell.code && entry.picture == cell.picture && entry.colour_ref == cell.colour_ref)
                    return CodeMatch{e, d};
            }
        }
    return catalogue.lookup_code(cell.code);
}

CellDescription describe_cell(const EditorState& state, int x, int y)
{
    const TerrainCell& cell = state.terrain.cell(x, y);
    const std::string_view picture = cell.picture.text();
    return {.element = element_held(state.catalogue, cell),
            .laid = !picture.empty() && picture != "0",
            .code = cell.code,
            .picture = picture,
            .first_height = state.elevation.first(x, y),
            .second_height = state.elevation.second(x, y)};
}

std::string_view direction_letter(Direction direction)
{
    static constexpr std::array<std::string_view, 4> letters{"N", "E", "S", "W"};
    return direction >= 1 && direction <= 4 ? letters[static_cast<std::size_t>(direction - 1)] : std::string_view();
}

}  // namespace quarnel
