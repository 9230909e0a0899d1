#include "ui/mapview/CellReadout.h"

#include "model/CellDescription.h"

namespace quarnel {

QString cell_readout(const EditorState& state, int x, int y)
{
    const CellDescription cell = describe_cell(state, x, y);
    const QString what = cell.element ? QStringLiteral("element %1 %2")
                                            .arg(cell.element->element)
                                            .arg(QLatin1StringView(direction_letter(cell.element->direction)))
                                      : QStringLiteral("no element");
    const QString picture = cell.picture.empty() ? QStringLiteral("none") : QString::fromLatin1(cell.picture);
    return QStringLiteral("x %1, y %2, %3, code %4, picture %5, heights %6 and %7")
        .arg(x)
        .arg(y)
        .arg(what)
        .arg(int{cell.code})
        .arg(picture)
        .arg(int{cell.first_height})
        .arg(int{cell.second_height});
}

}  // namespace quarnel
