// Writes the bundled tile set: gif32/1.gif .. 68.gif and one gif64 picture per distinct picture
// name of the catalogue, into the folder given on the command line.
#include "model/ElementCatalogue.h"
#include "tools/GifWriter.h"
#include "tools/TilePainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>
#include <QString>

#include <cstdio>
#include <string>

using namespace quarnel;
using namespace quarnel::tools;

namespace {

std::string rule_name(ElementId element, Direction direction)
{
    return std::to_string(element) + std::to_string(direction) + ".gif";
}

bool fail(const QString& message)
{
    std::fprintf(stderr, "generate_tileset: %s\n", qPrintable(message));
    return false;
}

bool write(const QImage& image, const QString& path)
{
    QString error;
    return GifWriter::write(image, path, error) || fail(error);
}

bool generate(const QDir& root)
{
    if (!root.mkpath(QStringLiteral("gif32")) || !root.mkpath(QStringLiteral("gif64")))
        return fail(QStringLiteral("cannot create the folders in %1").arg(root.path()));

    QSet<QString> written;
    for (const ElementCatalogue::Row& row : ElementCatalogue::rows()) {
        const std::optional<Family> family = TilePainter::family_of(row.colour);
        if (!family)
            return fail(QStringLiteral("element %1 has a colour of no family: 0x%2")
                            .arg(row.element)
                            .arg(row.colour, 6, 16, QLatin1Char('0')));
        if (!write(TilePainter::thumbnail(row.element, row.colour, *family),
                   root.filePath(QStringLiteral("gif32/%1.gif").arg(row.element))))
            return false;
        // A name shared by several elements is drawn once, for the element whose own name it is
        // (391.gif shows element 39 facing N, though 10 and 40 use it too).
        for (Direction d = 1; d <= ElementCatalogue::direction_count; ++d) {
            const std::string_view name = row.pictures[static_cast<std::size_t>(d - 1)];
            if (name != rule_name(row.element, d))
                continue;
            const QString file = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            if (!write(TilePainter::tile(row.element, d, row.colour, *family),
                       root.filePath(QStringLiteral("gif64/") + file)))
                return false;
            written.insert(file);
        }
    }

    // Every name the catalogue uses has to be there, or the editor would show placeholders.
    for (std::string_view name : ElementCatalogue::picture_names())
        if (!written.contains(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))))
            return fail(QStringLiteral("no element draws %1").arg(QLatin1StringView(name.data(), name.size())));
    std::printf("generate_tileset: %d thumbnails and %lld tiles in %s\n", ElementCatalogue::element_count,
                static_cast<long long>(written.size()), qPrintable(QDir::toNativeSeparators(root.path())));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: generate_tileset <output folder>\n");
        return 2;
    }
    return generate(QDir(args.at(1))) ? 0 : 1;
}
