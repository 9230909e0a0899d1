/*
 * Formats what describe_cell reports for one cell as a single line of text, with words standing in
 * for an absent element or picture. It keeps no state, so the line is only as current as the call.
 */
#include "ui/mapview/CellReadout.h"

#include "model/CellDescription.h"

namespace quarnel {

QString cell_readout(const EditorState& state, int x, int y)
{
    const CellDescription cell = describe_cell(state, x, y);
    const QString what = cell.element ? QStringLiteral("element %1 %2")
                                            .arg(QString::number(cell.element->element),
                                                 QLatin1StringView(direction_letter(cell.element->direction)))
                                      : QStringLiteral("no element");
    // An empty name would otherwise leave a gap after "picture" in the line.
    const QString picture = cell.picture.empty() ? QStringLiteral("none") : QString::fromLatin1(cell.picture);
    // One pass over the text for all seven: the readout follows the pointer and every stroke.
    return QStringLiteral("x %1, y %2, %3, code %4, picture %5, heights %6 and %7")
        .arg(QString::number(x), QString::number(y), what, QString::number(cell.code), picture,
             QString::number(cell.first_height), QString::number(cell.second_height));
}

}  // namespace quarnel
