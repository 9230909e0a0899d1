/*
 * Turns one element's catalogue row into rich text. One loop over the directions builds three
 * strings in step, the cells for letters, pictures and codes, which then become the three rows of
 * one table. The pictures come from the shared cache and are embedded as PNG data.
 */
#include "ui/widgets/ElementTooltip.h"

#include "model/CellDescription.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"

#include <QBuffer>
#include <QColor>
#include <QPixmap>

#include <array>
#include <cstdint>

namespace quarnel {

namespace {

// Inline pictures: a tooltip has no document of its own to hold resources, and a file name
// would have it read the file unchecked.
QString data_url(const QPixmap& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// 0x00BBGGRR as the #rrggbb that colour pickers show.
QString colour_name(Colour colour)
{
    // The lowest byte is red: 0x000080FF splits into 255, 128 and 0 and gives "#ff8000".
    const auto c = static_cast<std::uint32_t>(colour);
    return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu))
        .name();
}

}  // namespace

QString element_tooltip(ElementId element, const TilePictureSet& pictures, PictureCache& cache)
{
    // Elements count from 1 and catalogue rows from 0, so this check also keeps the index below in
    // range.
    if (element < 1 || element > ElementCatalogue::element_count)
        return {};
    const ElementCatalogue::Row& row = ElementCatalogue::rows()[static_cast<std::size_t>(element - 1)];

    QString letters;
    QString tiles;
    QString codes;
    for (std::size_t d = 0; d < row.pictures.size(); ++d) {
        QPixmap tile = cache.picture(pictures.tile_file(row.pictures[d]));
        // A missing picture still fills its cell, so letters, tiles and codes stay in line.
        if (tile.isNull())
            tile = placeholder_picture(QSize(64, 64));
        letters += QStringLiteral("<td align=\"center\"><b>%1</b></td>")
                       .arg(QLatin1StringView(direction_letter(static_cast<Direction>(d + 1))));
        tiles += QStringLiteral("<td><img src=\"%1\"></td>").arg(data_url(tile));
        codes += QStringLiteral("<td align=\"center\">code %1</td>").arg(int{row.codes[d]});
    }

    const QString colour = colour_name(row.colour);
    // The first arg fills %1; the second call fills %2 to %5 in one pass, so nothing in the
    // inserted cells is taken for a place marker.
    QString text = QStringLiteral("<p><b>Element %1</b></p>"
                                  "<table cellspacing=\"3\" cellpadding=\"0\"><tr>%2</tr><tr>%3</tr><tr>%4</tr></table>"
                                  "<p>Overview colour <span style=\"background-color:%5\">"
                                  "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> %5</p>")
                       .arg(element)
                       .arg(letters, tiles, codes, colour);
    // An alias of 0 means the element stands for itself.
    if (row.alias != 0)
        text += QStringLiteral("<p>Marked &quot;x&quot;: stands for element %1; choosing it chooses %1</p>")
                    .arg(row.alias);
    return text;
}

}  // namespace quarnel
