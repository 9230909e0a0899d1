/*
 * Compares two files of one kind and tells the outcome by exit status, a list of differences and,
 * with --png, a marked picture. The kind is settled first, then each file is read into its own
 * EditorState and the two are walked cell by cell, row after row, into one list. That list feeds
 * all three results: the red marks on a picture drawn from the first file, the printed lines, and
 * the status, which depends on whether it is empty. A failure before the list is printed ends the
 * command with status 2.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "cli/StandardStreams.h"
#include "files/FileBytes.h"
#include "render/MapRenderer.h"
#include "render/PictureExport.h"

#include <optional>
#include <vector>

namespace quarnel::cli {

namespace {

// diff answers as cmp does: 0 the same, 1 different, 2 trouble.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The mark of a cell that differs: pure red, which no element's overview colour is.
constexpr QRgb kMark = 0xFFFF0000;

// What the two files are: as --map or --heights says, else as their sizes or names tell, which
// must agree. Gives nothing, with the reason told, when they cannot be compared.
std::optional<GameFileKind> kind_of_pair(const QCommandLineParser& options, const QString& a, const QString& b,
                                         Console& console)
{
    const bool as_maps = options.isSet(QStringLiteral("map"));
    const bool as_heights = options.isSet(QStringLiteral("heights"));
    if (as_maps && as_heights) {
        console.error(QStringLiteral("--map and --heights cannot both be given"));
        return std::nullopt;
    }
    // An option that names the kind skips the guess altogether, so files whose size or name tells
    // nothing can still be compared.
    if (as_maps || as_heights)
        return as_maps ? GameFileKind::map : GameFileKind::heights;
    const GameFileGuess first = game_file_kind(a);
    const GameFileGuess second = game_file_kind(b);
    // Unknown is ruled out before the kinds are compared, since two unknown files would otherwise
    // pass as being of one kind. When both are unknown, the first file's reason is the one told.
    for (const GameFileGuess& guess : {first, second})
        if (guess.kind == GameFileKind::unknown) {
            console.error(guess.reason + QStringLiteral("; --map or --heights says which"));
            return std::nullopt;
        }
    if (first.kind != second.kind) {
        console.error(QStringLiteral("\"%1\" is %2 and \"%3\" %4; diff compares two of one kind")
                          .arg(shown(a), kind_name(first.kind), shown(b), kind_name(second.kind)));
        return std::nullopt;
    }
    return first.kind;
}

// One value that differs at cell (x, y), both counted from 1: `from` is the first file's value,
// `to` the second's. A cell whose two height bytes both differ takes two entries.
struct Difference {
    int x;
    int y;
    int byte;  // 1 or 2 for height bytes, 0 for a map cell
    int from;
    int to;
};

// Gives a null image for every name, so the overview is drawn without a tile set.
class NoTiles final : public TileSource {
public:
    QImage tile(std::string_view) override { return {}; }
};

// Draws one pixel a cell, so cell (x, y) lands on pixel (x - 1, y - 1), where the marks are set.
QImage overview_of(const TerrainMap& map)
{
    QImage picture(TerrainMap::width, TerrainMap::height, QImage::Format_RGB32);
    NoTiles none;
    MapRenderer(none).render(picture, QPoint(0, 0), map, QRect(1, 1, TerrainMap::width, TerrainMap::height), 1);
    return picture;
}

// Converted to RGB32 because a grey or indexed image could not take the red mark as a colour.
QImage heights_in_grey(const ElevationMap& heights)
{
    return heights_picture(heights).convertToFormat(QImage::Format_RGB32);
}

// The count line is printed even for an empty list, as "0 cells differ". A height entry reads "(3,
// 7) second: 12 -> 15".
void print_list(Console& console, const std::vector<Difference>& differences, bool heights)
{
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
}

}  // namespace

int run_diff(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    const QString& a = files.at(0);
    const QString& b = files.at(1);
    const std::optional<GameFileKind> kind = kind_of_pair(options, a, b, console);
    if (!kind)
        return kTrouble;
    const bool heights = *kind == GameFileKind::heights;
    const QString png = options.value(QStringLiteral("png"));
    const bool png_out = is_standard_stream(png);
    if (!png.isEmpty() && !png_out && refuse_overwriting_input(png, files, console))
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
        // Raw codes are compared, not what the cells show, so two unknown codes that look alike on
        // the map still count as different.
        for (int y = 1; y <= TerrainMap::height; ++y)
            for (int x = 1; x <= TerrainMap::width; ++x)
                if (first.terrain.cell(x, y).code != second.terrain.cell(x, y).code)
                    differences.push_back({x, y, 0, first.terrain.cell(x, y).code, second.terrain.cell(x, y).code});
        if (!png.isEmpty())
            picture = overview_of(first.terrain);
    }

    // The picture first, so that a failed one leaves no list that reads as a result.
    if (!png.isEmpty()) {
        // Cells count from 1 and pixels from 0. A cell listed for both height bytes is marked
        // twice with the same red.
        for (const Difference& d : differences)
            picture.setPixel(d.x - 1, d.y - 1, kMark);
        ConsoleReporter messages(console);
        QFile out;
        const bool written
            = png_out ? open_standard_output(out) && write_picture(out, standard_output_name(), picture, messages)
                      : export_picture(png, picture, messages);
        if (!written)
            return kTrouble;
    }
    // With the picture on standard output, the list stays off it; the status still tells.
    if (!png_out)
        print_list(console, differences, heights);
    return differences.empty() ? kSame : kDifferent;
}

}  // namespace quarnel::cli
