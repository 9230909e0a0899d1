/*
 * Reads a legend from text and writes one back as text. The parser takes a line at a time, drops
 * line ends and comments, splits the rest into words and checks them as colour, element and
 * direction; the first wrong line ends the read with its number and the reason. The word parsers
 * only answer with a value or nothing, and row_error puts the message to it. Reading a file adds
 * the path to whatever reason the parser gave. A legend can also be built from the catalogue, and
 * the text written for a legend follows the form the parser takes.
 */
#include "render/TerrainLegend.h"

#include "files/FileSystem.h"
#include "model/CellDescription.h"
#include "render/MapRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QList>

#include <cctype>

namespace quarnel {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// A word as a message shows it: a long one cut, so that a message stays a line.
QString shown(const QByteArray& word)
{
    constexpr qsizetype kMost = 24;
    const QString text = QString::fromUtf8(word.left(kMost));
    return QLatin1Char('"') + text + (word.size() > kMost ? QStringLiteral("\u2026\"") : QStringLiteral("\""));
}

// A run of spaces and tabs parts two words as a single one does, so no word is empty.
QList<QByteArray> words_of(const QByteArray& line)
{
    QList<QByteArray> words;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && blank(line[at]))
            ++at;
        qsizetype end = at;
        while (end < line.size() && !blank(line[end]))
            ++end;
        // Blanks at the end of a line leave nothing between `at` and `end`, and that is not a
        // word.
        if (end > at)
            words << line.mid(at, end - at);
        at = end;
    }
    return words;
}

// Exactly "#" and six hexadecimal digits in either case; the short form #RGB is refused by its
// length.
std::optional<QRgb> colour_of(const QByteArray& word)
{
    if (word.size() != 7 || word[0] != '#')
        return std::nullopt;
    QRgb rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        // The <cctype> functions take no negative values, which a plain char above 127 may be.
        const auto c = static_cast<unsigned char>(word[i]);
        if (std::isxdigit(c) == 0)
            return std::nullopt;
        // Each digit moves the earlier ones up by 4 bits: the end of "#0000C0" goes from 0 to 0xC
        // and then to 0xC0.
        rgb = rgb << 4 | static_cast<QRgb>(std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    // Alpha is 255, as in the colours qRgb makes, so that equal colours compare equal as whole
    // values.
    return 0xFF000000u | rgb;
}

std::optional<ElementId> element_of(const QByteArray& word)
{
    // At most three digits keep the value under 1,000, so it cannot overflow below. Leading zeros
    // pass: "068" is 68.
    if (word.isEmpty() || word.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return std::nullopt;
        value = 10 * value + (c - '0');
    }
    if (value < 1 || value > ElementCatalogue::element_count)
        return std::nullopt;
    return value;
}

std::optional<Direction> direction_of(const QByteArray& word)
{
    if (word.size() != 1)
        return std::nullopt;
    // A small letter is taken as its capital.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d)
        if (direction_letter(d) == std::string_view(&letter, 1))
            return d;
    return std::nullopt;
}

// What is wrong with a line that is no comment, or nothing when it is a row.
QString row_error(const QList<QByteArray>& words, LegendRow& row)
{
    // The words are checked from left to right, and only the first thing wrong is told.
    if (words.size() < 3)
        return QStringLiteral("a row is a colour, an element and a direction, such as \"#0000C0 68 N\", and "
                              "this line holds %1 of them")
            .arg(words.size());
    const std::optional<QRgb> colour = colour_of(words[0]);
    if (!colour)
        return QStringLiteral("%1 is not a colour written #RRGGBB (a comment begins with \"# \")").arg(shown(words[0]));
    const std::optional<ElementId> element = element_of(words[1]);
    if (!element)
        return QStringLiteral("the element %1 is not a number from 1 to %2")
            .arg(shown(words[1]))
            .arg(ElementCatalogue::element_count);
    const std::optional<Direction> direction = direction_of(words[2]);
    if (!direction)
        return QStringLiteral("the direction %1 is not one of N, E, S and W").arg(shown(words[2]));
    // After the direction a "#" needs no blank behind it, unlike at the start of a line, where it
    // could begin a colour. The words after the fourth are not looked at.
    if (words.size() > 3 && !words[3].startsWith('#'))
        return QStringLiteral("%1 follows the direction, where only a comment may, begun with \"#\"")
            .arg(shown(words[3]));
    // Filled only once every word has passed, so a refused line leaves `row` as it was.
    row = {*colour, *element, *direction};
    return {};
}

LegendRead failed(int line, const QString& why)
{
    return {std::nullopt, QStringLiteral("line %1: %2").arg(grouped_count(line), why)};
}

}  // namespace

LegendRead parse_legend(QIODevice& text)
{
    TerrainLegend legend;
    for (int number = 1; !text.atEnd(); ++number) {
        // A line longer than the limit is told without reading the rest of it.
        QByteArray line = text.readLine(legend_max_line_bytes + 3);
        // An empty line still brings its newline, so nothing read before the end means that the
        // device failed.
        if (line.isEmpty() && !text.atEnd())
            return {std::nullopt, QStringLiteral("line %1: %2").arg(grouped_count(number), text.errorString())};
        // A read stopped by the limit has neither a newline nor the end of the text behind it. The
        // 3 bytes beyond the limit leave room for "\r\n" after a line of full length, and a last
        // line without a newline that fills them is caught by its size.
        const bool whole = line.endsWith('\n') || text.atEnd();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!whole || line.size() > legend_max_line_bytes)
            return failed(number, QStringLiteral("it is longer than the %1 bytes a line may be")
                                      .arg(grouped_count(legend_max_line_bytes)));
        // Taken off before the test for a comment, as a first line "# ..." would otherwise be read
        // as a row. The length test above has counted these bytes.
        if (number == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);  // the byte-order mark some editors put first
        const QByteArray content = line.trimmed();
        // "#" alone or before a blank begins a comment, while "#0000C0 68 N" is a row. So "#sea"
        // at the start of a line is refused as a bad row.
        if (content.isEmpty() || (content[0] == '#' && (content.size() == 1 || blank(content[1]))))
            continue;
        LegendRow row;
        if (const QString wrong = row_error(words_of(content), row); !wrong.isEmpty())
            return failed(number, wrong);
        // Blank lines and comments do not count towards the limit, and a legend of exactly that
        // many rows passes.
        if (legend.rows.size() == std::size_t{legend_max_rows})
            return failed(number, QStringLiteral("a legend holds at most %1 rows").arg(grouped_count(legend_max_rows)));
        legend.rows.push_back(row);
    }
    if (legend.rows.empty())
        return {std::nullopt, QStringLiteral("it holds no rows")};
    return {std::move(legend), {}};
}

LegendRead parse_legend(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    if (!buffer.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("out of memory")};
    return parse_legend(buffer);
}

LegendRead read_legend_file(const QString& path)
{
    const auto cannot = [&path](const QString& why) {
        return LegendRead{std::nullopt,
                          QStringLiteral("Cannot read the legend \"%1\": %2").arg(QDir::toNativeSeparators(path), why)};
    };
    const OpenedFile opened = open_regular_file(path, legend_max_file_bytes);
    if (!opened.file)
        return cannot(opened.reason);
    LegendRead read = parse_legend(*opened.file);
    if (!read.legend)
        return cannot(read.error);
    return read;
}

// One row for each colour, held by the lowest element that has it and facing direction 1. Later
// elements of that colour are left out, as in a match by colour the earlier row would win over
// them.
TerrainLegend default_legend(const ElementCatalogue& catalogue)
{
    TerrainLegend legend;
    for (ElementId e = 1; e <= ElementCatalogue::element_count; ++e) {
        const QRgb colour = MapRenderer::rgb_of(catalogue.entry(1, e).colour);
        bool seen = false;
        for (const LegendRow& row : legend.rows)
            seen = seen || row.colour == colour;
        if (!seen)
            legend.rows.push_back({colour, e, 1});
    }
    return legend;
}

QString legend_text(const TerrainLegend& legend)
{
    QString text
        = QStringLiteral("# Terrain from a picture: each cell takes the row whose colour is nearest to the cell's.\n"
                         "# A row: a colour #RRGGBB, an element 1 to 68 and a direction N, E, S or W.\n"
                         "# Where two rows lie as near, the earlier counts.\n");
    for (const LegendRow& row : legend.rows) {
        const std::string_view letter = direction_letter(row.direction);
        // The mask drops alpha: 0xFF0000C0 would otherwise come out as eight digits, which
        // colour_of refuses. Padding with zeros keeps the six digits of a dark colour. The
        // capitals are made for this row alone, not for the comment lines before it.
        text += QStringLiteral("#%1 %2 %3\n")
                    .arg(row.colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                    .arg(row.element)
                    .arg(QLatin1String(letter.data(), static_cast<qsizetype>(letter.size())))
                    .toUpper();
    }
    return text;
}

}  // namespace quarnel
