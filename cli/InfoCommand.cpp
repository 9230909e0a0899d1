/*
 * Reports what a map file and a height file hold, as text or with --json as one JSON object.
 * run_info reads the files into one EditorState, the two summarise functions each walk the cells
 * once to gather counts, and the print and json functions lay those summaries out beside the file
 * sizes. Both forms of output draw on the same summaries, so a new figure belongs there first. The
 * pictures that the map shows are also asked of the tile set, and those it cannot give are listed.
 */
#include "cli/Commands.h"
#include "cli/InputFiles.h"
#include "files/ElevationFile.h"
#include "files/FileBytes.h"
#include "files/FileSystem.h"
#include "files/MapFile.h"
#include "render/TileSetSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <vector>

namespace quarnel::cli {

namespace {

// Keys of the JSON directions, indexed by direction - 1: direction 1 is "N", direction 4 is "W".
constexpr std::array kDirectionNames{"N", "E", "S", "W"};
// The text lists this many places of unknown codes; --json lists them all.
constexpr int kUnknownShown = 100;

struct UnknownCell {
    int x;
    int y;
    int code;
};

// What one pass over a map gathers. Element and direction numbers index `cells` directly, so row 0
// and column 0 exist but stay zero. The picture names are views and own no text.
struct MapSummary {
    // Cells per element (1..68) and direction (1..4), by the element the map reader gives a byte.
    std::array<std::array<qint64, 5>, ElementCatalogue::element_count + 1> cells{};
    std::vector<UnknownCell> unknown;
    std::vector<std::string_view> pictures;  // the distinct pictures the cells show, in catalogue order
    std::vector<std::string_view> missing;   // those the tile set cannot give
};

struct HeightSummary {
    // Each lowest starts at the top of the byte range and each highest at the bottom, so the first
    // cell replaces both: a first byte of 40 makes them 40 and 40.
    int first_min = 255, first_max = 0, second_min = 255, second_max = 0;
    // Indexed by the first height byte itself, hence 256 places.
    std::array<qint64, 256> by_first{};
};

// Counts each cell under its element and direction or files it as unknown, and flags the picture
// it shows. The flags make the picture list distinct and put it in index order, whatever order the
// cells come in, and each picture is asked of `tiles` once.
MapSummary summarise(const EditorState& state, TileSource& tiles)
{
    MapSummary s;
    std::array<bool, ElementCatalogue::picture_name_count + 2> used{};
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x) {
            const TerrainCell& cell = state.terrain.cell(x, y);
            if (const std::optional<CodeMatch> match = state.catalogue.lookup_code(cell.code))
                ++s.cells[static_cast<std::size_t>(match->element)][static_cast<std::size_t>(match->direction)];
            else
                s.unknown.push_back({x, y, cell.code});
            used[cell.picture.index()] = true;
        }
    // Named pictures begin at index 2, which is why `used` has two places more than there are
    // names.
    for (std::size_t i = 2; i < used.size(); ++i)
        if (used[i]) {
            const std::string_view name = PictureRef::from_index(static_cast<std::uint16_t>(i)).text();
            s.pictures.push_back(name);
            if (tiles.tile(name).isNull())
                s.missing.push_back(name);
        }
    return s;
}

HeightSummary summarise(const ElevationMap& heights)
{
    HeightSummary s;
    for (int y = 1; y <= TerrainMap::height; ++y)
        for (int x = 1; x <= TerrainMap::width; ++x) {
            const int first = heights.first(x, y);
            const int second = heights.second(x, y);
            s.first_min = std::min(s.first_min, first);
            s.first_max = std::max(s.first_max, first);
            s.second_min = std::min(s.second_min, second);
            s.second_max = std::max(s.second_max, second);
            ++s.by_first[static_cast<std::size_t>(first)];
        }
    return s;
}

// The other elements that the same codes stand for; the reader gives their cells to `element`.
std::vector<int> sharing_codes(const ElementCatalogue& catalogue, int element)
{
    // Only the codes of direction 1 are compared; equal ones there are taken to mean that the two
    // elements share their codes.
    std::vector<int> others;
    for (int e = 1; e <= ElementCatalogue::element_count; ++e)
        if (e != element && catalogue.entry(1, e).code == catalogue.entry(1, element).code)
            others.push_back(e);
    return others;
}

// Column 0 stands for no direction and is left out: {0, 3, 0, 2, 1} gives 6.
qint64 total(const std::array<qint64, 5>& row) { return row[1] + row[2] + row[3] + row[4]; }

// A size of 103 against 100 read adds "3 more than the 100 that are read"; a size of 100 or less
// gets no remark here.
QString size_line(const QString& what, const QString& path, qint64 size, qint64 whole)
{
    QString line = QStringLiteral("%1 \"%2\": %3 bytes").arg(what, shown(path), grouped_count(size));
    if (size > whole)
        return line
               + QStringLiteral(", %1 more than the %2 that are read; the rest is ignored.")
                     .arg(grouped_count(size - whole), grouped_count(whole));
    return line + QStringLiteral(".");
}

// Pads to the 9 characters of the column headings; a longer number is not cut but pushes the rest
// of its line to the right.
QString number(qint64 n, int width = 9) { return grouped_count(n).rightJustified(width); }

QString names(const std::vector<std::string_view>& list)
{
    QStringList out;
    for (std::string_view n : list)
        out << QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    return out.join(QStringLiteral(", "));
}

void print_map(Console& c, const QString& path, const EditorState& state, const MapSummary& s,
               const TilePictureSet& tiles)
{
    QTextStream& out = c.out;
    out << size_line(QStringLiteral("Map"), path, size_of(path), map_file_size) << '\n';
    out << "Cells by element and direction:\n";
    out << "  Element" << QStringLiteral("N").rightJustified(9) << QStringLiteral("E").rightJustified(9)
        << QStringLiteral("S").rightJustified(9) << QStringLiteral("W").rightJustified(9)
        << QStringLiteral("Total").rightJustified(9) << '\n';
    // Elements without cells are passed over, so the table holds just the ones the map uses.
    for (int e = 1; e <= ElementCatalogue::element_count; ++e) {
        const auto& row = s.cells[static_cast<std::size_t>(e)];
        if (total(row) == 0)
            continue;
        out << QString::number(e).rightJustified(9);
        for (int d = 1; d <= 4; ++d)
            out << number(row[static_cast<std::size_t>(d)]);
        out << number(total(row));
        // The reader gives a shared code to one element, so the others would look absent; this
        // names them in the row that holds their cells.
        if (const std::vector<int> others = sharing_codes(state.catalogue, e); !others.empty()) {
            QStringList list;
            for (int o : others)
                list << QString::number(o);
            out << "  (also " << list.join(QStringLiteral(", ")) << ')';
        }
        out << '\n';
    }
    if (s.unknown.empty()) {
        out << "Codes of no element: none.\n";
    } else {
        out << "Codes of no element: " << grouped_count(static_cast<qint64>(s.unknown.size()))
            << (s.unknown.size() == 1 ? " cell" : " cells")
            << "; each shows as the last known cell before it (blank when there is none) and is saved back "
               "unchanged.\n";
        // With 250 unknown cells this gives 100 lines and then "... and 150 more".
        const int shown_count = std::min(kUnknownShown, static_cast<int>(s.unknown.size()));
        for (int i = 0; i < shown_count; ++i) {
            const UnknownCell& u = s.unknown[static_cast<std::size_t>(i)];
            out << "  (" << u.x << ", " << u.y << "): " << u.code << '\n';
        }
        if (static_cast<int>(s.unknown.size()) > shown_count)
            out << "  ... and " << grouped_count(static_cast<qint64>(s.unknown.size()) - shown_count)
                << " more (--json lists them all)\n";
    }
    const QString folder = shown(qt_path(tiles.root()));
    out << "Tiles \"" << folder << "\": the map shows " << s.pictures.size()
        << (s.pictures.size() == 1 ? " picture" : " pictures");
    if (s.missing.empty())
        out << ", and every one can be read.\n";
    else
        out << "; " << s.missing.size() << " cannot be read: " << names(s.missing) << ".\n";
}

void print_heights(Console& c, const QString& path, const HeightSummary& s)
{
    QTextStream& out = c.out;
    out << size_line(QStringLiteral("Heights"), path, size_of(path), elevation_file_size) << '\n';
    out << "First height bytes: lowest " << s.first_min << ", highest " << s.first_max << ".\n";
    out << "Second height bytes: lowest " << s.second_min << ", highest " << s.second_max << ".\n";
    out << "Cells by height (first byte):\n";
    out << "   Height" << QStringLiteral("Cells").rightJustified(9) << '\n';
    // Heights that no cell has are skipped, unlike in the JSON histogram.
    for (int h = 0; h < 256; ++h)
        if (const qint64 n = s.by_first[static_cast<std::size_t>(h)]; n != 0)
            out << QString::number(h).rightJustified(9) << number(n) << '\n';
}

QJsonArray json_names(const std::vector<std::string_view>& list)
{
    QJsonArray out;
    for (std::string_view n : list)
        out.append(QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size())));
    return out;
}

// The text report's figures for programs: elements without cells are left out here as well, but
// unknown cells are listed without a limit, and shares_codes_with is present even when empty.
// ignored_bytes is held at 0 for a file no longer than what is read.
QJsonObject json_map(const QString& path, const EditorState& state, const MapSummary& s)
{
    QJsonArray elements;
    for (int e = 1; e <= ElementCatalogue::element_count; ++e) {
        const auto& row = s.cells[static_cast<std::size_t>(e)];
        if (total(row) == 0)
            continue;
        QJsonObject element{{QStringLiteral("element"), e}, {QStringLiteral("total"), total(row)}};
        for (int d = 1; d <= 4; ++d)
            element.insert(QLatin1StringView(kDirectionNames[static_cast<std::size_t>(d - 1)]),
                           row[static_cast<std::size_t>(d)]);
        QJsonArray others;
        for (int o : sharing_codes(state.catalogue, e))
            others.append(o);
        element.insert(QStringLiteral("shares_codes_with"), others);
        elements.append(element);
    }
    QJsonArray unknown;
    for (const UnknownCell& u : s.unknown)
        unknown.append(
            QJsonObject{{QStringLiteral("x"), u.x}, {QStringLiteral("y"), u.y}, {QStringLiteral("code"), u.code}});
    const qint64 size = size_of(path);
    return QJsonObject{
        {QStringLiteral("path"), path},
        {QStringLiteral("size"), size},
        {QStringLiteral("ignored_bytes"), std::max<qint64>(0, size - map_file_size)},
        {QStringLiteral("elements"), elements},
        {QStringLiteral("unknown_codes"), unknown},
        {QStringLiteral("pictures"), json_names(s.pictures)},
        {QStringLiteral("missing_pictures"), json_names(s.missing)},
    };
}

// The histogram keeps its zeros, giving 256 entries, so that an entry's position is its height.
QJsonObject json_heights(const QString& path, const HeightSummary& s)
{
    QJsonArray histogram;
    for (qint64 n : s.by_first)
        histogram.append(n);
    const qint64 size = size_of(path);
    return QJsonObject{
        {QStringLiteral("path"), path},
        {QStringLiteral("size"), size},
        {QStringLiteral("ignored_bytes"), std::max<qint64>(0, size - elevation_file_size)},
        {QStringLiteral("first"),
         QJsonObject{{QStringLiteral("lowest"), s.first_min}, {QStringLiteral("highest"), s.first_max}}},
        {QStringLiteral("second"),
         QJsonObject{{QStringLiteral("lowest"), s.second_min}, {QStringLiteral("highest"), s.second_max}}},
        {QStringLiteral("cells_by_first_height"), histogram},
    };
}

}  // namespace

int run_info(const QCommandLineParser& options, const QStringList& files, Console& console)
{
    GameFiles told;
    if (const QString wrong = tell_apart(files, told); !wrong.isEmpty()) {
        console.error(wrong);
        return exit_usage;
    }
    EditorState state;
    // Both files are read before anything is printed, so a broken second one leaves no half report
    // on console.out.
    if (!told.map.isEmpty() && !read_map(told.map, state, console))
        return exit_failure;
    if (!told.heights.isEmpty() && !read_heights(told.heights, state, console))
        return exit_failure;

    const TilePictureSet tiles = tile_set(options.value(QStringLiteral("tiles")));
    TileSetSource source(tiles);
    // Computed even when no height file was given; the result is then not used.
    const HeightSummary heights = summarise(state.elevation);

    if (options.isSet(QStringLiteral("json"))) {
        // "format" counts changes of the shape that a reader written for an older one would misread.
        QJsonObject report{{QStringLiteral("format"), 1}, {QStringLiteral("tiles"), qt_path(tiles.root())}};
        // The map summary is made inside this branch, so no tile is asked for when there is no
        // map.
        if (!told.map.isEmpty())
            report.insert(QStringLiteral("map"), json_map(told.map, state, summarise(state, source)));
        if (!told.heights.isEmpty())
            report.insert(QStringLiteral("heights"), json_heights(told.heights, heights));
        console.out << QJsonDocument(report).toJson(QJsonDocument::Indented);
    } else {
        if (!told.map.isEmpty())
            print_map(console, told.map, state, summarise(state, source), tiles);
        if (!told.heights.isEmpty())
            print_heights(console, told.heights, heights);
    }
    // Unknown codes and missing pictures are findings, not failures, and leave the status at
    // success.
    return exit_success;
}

}  // namespace quarnel::cli
