/*
 * Compares two maps or two height files cell by cell, gathers the differences in one list, prints
 * their number and then each of them, and can mark them on a picture of the first file. The kind
 * is settled before anything is read, and trouble with the arguments or the inputs returns before
 * any result is printed. The picture is written last, so if that fails the list is already out.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "files/FileBytes.h"
#include "render/MapRenderer.h"
#include "render/PictureExport.h"

#include <vector>

namespace quarnel::cli {

namespace {

// diff answers as cmp does: 0 the same, 1 different, 2 trouble.
constexpr int kSame = 0;
// The same number as exit_failure, so a file that cannot be read must give kTrouble here, or a
// script would take it for a difference.
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The mark of a cell that differs: pure red, which no element's overview colour is.
constexpr QRgb kMark = 0xFFFF0000;

bool is_height_file(const QString& path) { return path.endsWith(QStringLiteral(".hm"), Qt::CaseInsensitive); }
bool is_map_file(const QString& path) { return path.endsWith(QStringLiteral(".tm"), Qt::CaseInsensitive); }

// Cells are counted from 1 in both directions. `from` is the value in A and `to` the one in B,
// held as int so that the text stream writes numbers and not characters.
struct Difference {
    int x;
    int y;
    int byte;  // 1 or 2 for height bytes, 0 for a map cell
    int from;
    int to;
};

// Gives a null image for every name, so that the overview can be drawn without a tile folder.
class NoTiles final : public TileSource {
public:
    QImage tile(std::string_view) override { return {}; }
};

// Cell (1, 1) lands on pixel (0, 0), which the marking in run_diff relies on.
QImage overview_of(const TerrainMap& map)
{
    QImage picture(TerrainMap::width, TerrainMap::height, QImage::Format_RGB32);
    NoTiles none;
    MapRenderer(none).render(picture, QPoint(0, 0), map, QRect(1, 1, TerrainMap::width, TerrainMap::height), 1);
    return picture;
}

QImage heights_in_grey(const ElevationMap& heights)
{
    // Converted because a grey picture cannot hold the red marks.
    return heights_picture(heights).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int run_diff(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    const QString& a = files.at(0);
    const QString& b = files.at(1);
    const bool heights = options.isSet(QStringLiteral("heights")) || (is_height_file(a) && is_height_file(b));
    // Refuses only a pair whose names show two different kinds. A .hm file beside a name with
    // another ending is read as a map unless --heights is given.
    if (!heights && (is_height_file(a) || is_height_file(b)) && (is_map_file(a) || is_map_file(b))) {
        console.error(QStringLiteral("\"%1\" and \"%2\" are a map and a height file; diff compares two of one kind")
                          .arg(shown(a), shown(b)));
        return kTrouble;
    }
    const QString png = options.value(QStringLiteral("png"));
    if (!png.isEmpty() && refuse_overwriting_input(png, files, console))
        return kTrouble;

    EditorState first;
    EditorState second;
    std::vector<Difference> differences;
    QImage picture;
    if (heights) {
        if (!read_heights(a, first, console) || !read_heights(b, second, console))
            return kTrouble;
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x) {
                // The two bytes are compared apart, so one cell can give two entries and the count
                // is of bytes, not cells.
                if (first.elevation.first(x, y) != second.elevation.first(x, y))
                    differences.push_back({x, y, 1, first.elevation.first(x, y), second.elevation.first(x, y)});
                if (first.elevation.second(x, y) != second.elevation.second(x, y))
                    differences.push_back({x, y, 2, first.elevation.second(x, y), second.elevation.second(x, y)});
            }
        if (!png.isEmpty())
            picture = heights_in_grey(first.elevation);
    } else {
        if (!read_map(a, first, console) || !read_map(b, second, console))
            return kTrouble;
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                if (first.terrain.cell(x, y).code != second.terrain.cell(x, y).code)
                    differences.push_back({x, y, 0, first.terrain.cell(x, y).code, second.terrain.cell(x, y).code});
        if (!png.isEmpty())
            picture = overview_of(first.terrain);
    }

    const auto count = static_cast<qint64>(differences.size());
    if (heights)
        console.out << grouped_count(count) << (count == 1 ? " height byte differs\n" : " height bytes differ\n");
    else
        console.out << grouped_count(count) << (count == 1 ? " cell differs\n" : " cells differ\n");
    for (const Difference& d : differences) {
        console.out << '(' << d.x << ", " << d.y << ')';
        if (d.byte != 0)
            console.out << (d.byte == 1 ? " first" : " second");
        console.out << ": " << d.from << " -> " << d.to << '\n';
    }
    console.out.flush();

    if (!png.isEmpty()) {
        // From cells counted from 1 to pixels counted from 0. A cell with both height bytes
        // different is marked twice, to the same effect.
        for (const Difference& d : differences)
            picture.setPixel(d.x - 1, d.y - 1, kMark);
        ConsoleReporter messages(console);
        if (!export_picture(png, picture, messages))
            return kTrouble;
    }
    return differences.empty() ? kSame : kDifferent;
}

}  // namespace quarnel::cli
