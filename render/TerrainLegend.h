#pragma once

#include "model/ElementCatalogue.h"

#include <QByteArray>
#include <QIODevice>
#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace quarnel {

// Which terrain each colour of a picture stands for, when terrain is read from a picture.
struct LegendRow {
    QRgb colour = 0;  // 0xFFRRGGBB
    ElementId element = 1;
    Direction direction = 1;
    friend bool operator==(const LegendRow&, const LegendRow&) = default;
};

// Rows in the order written: where a colour lies as near to two rows, the earlier one counts.
struct TerrainLegend {
    std::vector<LegendRow> rows;
    friend bool operator==(const TerrainLegend&, const TerrainLegend&) = default;
};

// A legend as a text file, one row a line:
//
//     # the sea, and land that is no sea
//     #0000C0 68 N
//     #00FF00 39 E   # woods
//
// a colour #RRGGBB (hexadecimal digits in either case), an element 1 to 68 and a direction N, E,
// S or W (either case), apart by blanks. "#" alone or followed by a blank begins a comment line,
// and a "#" after a row's direction a comment to the line's end; blank lines are nothing.
//
// A legend is short: the catalogue has 272 elements and directions, so at most legend_max_rows
// rows (of any number of comment lines) are taken, and no line may be longer than
// legend_max_line_bytes, so that neither a file of endless rows nor one endless line is ever
// held; the whole file may be at most legend_max_file_bytes.
inline constexpr int legend_max_rows = 1024;
inline constexpr int legend_max_line_bytes = 1000;
inline constexpr qint64 legend_max_file_bytes = qint64{4} << 20;

struct LegendRead {
    std::optional<TerrainLegend> legend;  // none on a failure
    QString error;                        // why, naming the line: "line 3: ..."
};

// Reads a legend's text from the device's current place, a line at a time.
LegendRead parse_legend(QIODevice& text);
LegendRead parse_legend(const QByteArray& text);
// A regular file's legend (a FIFO or a device is refused without blocking); the error says
// "Cannot read the legend "path": " and why.
LegendRead read_legend_file(const QString& path);

// One row for each distinct overview colour, taking the lowest element of that colour facing N,
// in the order of those elements.
TerrainLegend default_legend(const ElementCatalogue& catalogue);

// The legend as a file holds it: a few comment lines saying how rows are written, then the rows.
// parse_legend reads it back as it was.
QString legend_text(const TerrainLegend& legend);

}  // namespace quarnel
