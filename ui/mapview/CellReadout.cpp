/*
 * Finds which catalogue entry a terrain cell matches and writes the cell's contents as one line of
 * text. cell_readout takes the element from element_of_cell, the letter from direction_letter and
 * both height bytes from the elevation.
 */
#include "ui/mapview/CellReadout.h"

namespace quarnel {

std::optional<CodeMatch> element_of_cell(const ElementCatalogue& catalogue, const TerrainCell& cell)
{
    // Elements that share a code differ in picture or colour (10, 39 and 40; 25 and 27): the cell
    // says which of them was laid, where they do.
    for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e)
        for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
            // All three fields have to agree, since the code alone may belong to several entries;
            // the first full match ends the search.
            const CatalogueEntry& entry = catalogue.entry(d, e);
            if (entry.code == cell.code && entry.picture == cell.picture && entry.colour_ref == cell.colour_ref)
                return CodeMatch{e, d};
        }
    // A cell whose picture or colour fits no entry is still named, by its code alone.
    return catalogue.lookup_code(cell.code);
}

QString direction_letter(Direction direction)
{
    static const char* const letters[] = {"N", "E", "S", "W"};
    return direction >= 1 && direction <= 4 ? QString::fromLatin1(letters[direction - 1]) : QString();
}

QString cell_readout(const EditorState& state, int x, int y)
{
    const TerrainCell& cell = state.terrain.cell(x, y);
    const std::optional<CodeMatch> element = element_of_cell(state.catalogue, cell);
    const QString what
        = element ? QStringLiteral("element %1 %2").arg(element->element).arg(direction_letter(element->direction))
                  : QStringLiteral("no element");
    const std::string_view picture = cell.picture.text();
    // A string view need not end in a null character, so its length is passed along.
    const QString picture_text = picture.empty()
                                     ? QStringLiteral("none")
                                     : QString::fromLatin1(picture.data(), static_cast<qsizetype>(picture.size()));
    return QStringLiteral("x %1, y %2, %3, code %4, picture %5, heights %6 and %7")
        .arg(x)
        .arg(y)
        .arg(what)
        .arg(cell.code)
        .arg(picture_text)
        .arg(state.elevation.first(x, y))
        .arg(state.elevation.second(x, y));
}

}  // namespace quarnel
