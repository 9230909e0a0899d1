/*
 * Checks the bundled tile set's picture files against the element catalogue: format and size,
 * uniqueness, ground colours, legible marks and direction marks. The 32 x 32 thumbnails and 64 x
 * 64 tiles are decoded once, before the tests, into two maps that the picture tests share.
 * Decoding turns them into one pixel format, so that colours and whole pictures compare directly.
 * The catalogue's colours are converted to Qt's channel order, and a tile shared by several
 * elements is judged by the element whose number its file name carries. The last test leaves the
 * maps aside and checks that the program's own search arrives at the same folder.
 */
#include "model/ElementCatalogue.h"
#include "model/TilePictureSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace quarnel;

namespace {

const QString kSetDir = QStringLiteral(QUARNEL_TILESET_DIR);
constexpr int kBand = 16;  // how far in from its edge a direction mark may reach

QString text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// For example 0x00C00000 has its high colour byte set and gives qRgb(0, 0, 0xC0), a dark blue. The
// result is opaque, as the pixels from read_gif are, so the two compare with ==.
QRgb rgb_of(Colour c)  // 0x00BBGGRR: red is the low byte
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure blue 114
// * 255 / 1000 = 29.
int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

// Reads a picture strictly as a GIF of the given size; a null image when it is anything else.
QImage read_gif(const QString& path, QSize size)
{
    QImageReader reader(path);
    // Without this the file's extension would have a say in the format; a PNG named .gif has to be
    // reported as what it is.
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "gif" || reader.size() != size) {
        qWarning("%s: format %s, size %dx%d", qPrintable(path), reader.format().constData(), reader.size().width(),
                 reader.size().height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        qWarning("%s: %s", qPrintable(path), qPrintable(reader.errorString()));
    // A failed read passes through as a null image, which the callers test for. For the rest,
    // RGB32 replaces the GIF's palette indices with colours, so that two files with different
    // palettes can be compared.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The commonest colour, made opaque. A null image has no pixels to count and gives 0, which is
// transparent and so equals no colour from rgb_of. Between equally common colours the hash's order
// decides, so a picture's ground needs a clear lead.
QRgb dominant_colour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// Pixels that stand out from the picture's ground: what makes the number and the mark readable.
int contrasting_pixels(const QImage& image, QRgb ground)
{
    // The distance counts both ways, so light marks on dark grounds and dark marks on light ones
    // pass: on pure blue (29) a pixel needs a luma of 125 or more, on white (255) one of 159 or
    // less.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += std::abs(luma(image.pixel(x, y)) - luma(ground)) >= 96 ? 1 : 0;
    return n;
}

// Directions 1 to 4 are the top, right, bottom and left edges of a 64 x 64 tile; the far bands
// cover 48 to 63. Neighbouring bands overlap in a corner: (50, 10) lies in both 1 and 2.
bool in_band(int x, int y, Direction d)
{
    switch (d) {
    case 1:
        return y < kBand;
    case 2:
        return x >= 64 - kBand;
    case 3:
        return y >= 64 - kBand;
    default:
        return x < kBand;
    }
}

// The element a tile shows: the one whose own name (number, direction digit) the picture is.
struct Owner {
    ElementId element = 0;
    Direction direction = 0;
    Colour colour = 0;
};

std::map<std::string, Owner> owners()
{
    std::map<std::string, Owner> out;
    for (const auto& row : ElementCatalogue::rows())
        for (Direction d = 1; d <= 4; ++d) {
            const std::string own = std::to_string(row.element) + std::to_string(d) + ".gif";
            // Element 39 facing 1 owns "391.gif". The direction is the last digit alone, so no two
            // elements can build the same name. A row that lists another element's file here gets
            // no entry for that direction.
            if (row.pictures[static_cast<std::size_t>(d - 1)] == own)
                out[own] = Owner{row.element, d, row.colour};
        }
    return out;
}

}  // namespace

class TestTileset : public QObject {
    Q_OBJECT

    std::map<int, QImage> thumbnails;
    std::map<std::string, QImage> tiles;

private slots:
    // QtTest runs this once, ahead of the other slots. A picture that fails to read is still
    // stored, as a null image, so the counts hold and the next test can name it.
    void initTestCase()
    {
        for (int e = 1; e <= ElementCatalogue::element_count; ++e)
            thumbnails[e] = read_gif(QDir(kSetDir).filePath(QStringLiteral("gif32/%1.gif").arg(e)), QSize(32, 32));
        for (std::string_view name : ElementCatalogue::picture_names())
            tiles[std::string(name)]
                = read_gif(QDir(kSetDir).filePath(QStringLiteral("gif64/") + text(name)), QSize(64, 64));
    }

    void every_picture_reads_as_a_gif_of_its_size()
    {
        QCOMPARE(thumbnails.size(), std::size_t{68});
        for (const auto& [e, image] : thumbnails)
            QVERIFY2(!image.isNull() && image.size() == QSize(32, 32), qPrintable(QString::number(e)));
        QCOMPARE(tiles.size(), std::size_t{239});
        for (const auto& [name, image] : tiles)
            QVERIFY2(!image.isNull() && image.size() == QSize(64, 64), name.c_str());
        // Nothing else lies in the folders.
        QCOMPARE(QDir(kSetDir + "/gif32").entryList(QDir::Files).size(), 68);
        QCOMPARE(QDir(kSetDir + "/gif64").entryList(QDir::Files).size(), 239);
    }

    void no_two_pictures_are_equal()
    {
        // Pointers into the two maps, which must not lose entries while this list is in use.
        std::vector<std::pair<QString, const QImage*>> all;
        for (const auto& [e, image] : thumbnails)
            all.emplace_back(QStringLiteral("gif32/%1.gif").arg(e), &image);
        for (const auto& [name, image] : tiles)
            all.emplace_back(QStringLiteral("gif64/") + QString::fromStdString(name), &image);
        QHash<QByteArray, QString> seen;
        for (const auto& [name, image] : all) {
            // RGB32 takes four bytes a pixel with no padding between rows, so the bytes are the
            // picture alone: 4096 for a thumbnail, 16384 for a tile.
            const QByteArray pixels(reinterpret_cast<const char*>(image->constBits()), image->sizeInBytes());
            QVERIFY2(!seen.contains(pixels), qPrintable(name + " looks like " + seen.value(pixels)));
            seen.insert(pixels, name);
        }
        QCOMPARE(seen.size(), 68 + 239);
    }

    void directions_differ_at_their_named_edge()
    {
        int elements = 0;
        for (const auto& row : ElementCatalogue::rows()) {
            std::array<QImage, 4> four;
            bool own = true;
            for (Direction d = 1; d <= 4; ++d) {
                const std::string name = std::to_string(row.element) + std::to_string(d) + ".gif";
                // One borrowed name rules the whole element out, and the tiles after it are not
                // looked up.
                own = own && row.pictures[static_cast<std::size_t>(d - 1)] == name;
                if (own)
                    four[static_cast<std::size_t>(d - 1)] = tiles.at(name);
            }
            if (!own)
                continue;  // drawn by the element whose names these are
            ++elements;
            // Both orders of each pair are tried, because one pass demands a difference only at
            // a's edge; the swapped pass demands it at b's.
            for (Direction a = 1; a <= 4; ++a)
                for (Direction b = 1; b <= 4; ++b) {
                    if (a == b)
                        continue;
                    const QImage& ta = four[static_cast<std::size_t>(a - 1)];
                    const QImage& tb = four[static_cast<std::size_t>(b - 1)];
                    bool differs_at_a = false;
                    bool equal_elsewhere = true;
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 64; ++x) {
                            const bool same = ta.pixel(x, y) == tb.pixel(x, y);
                            // The order matters in the corners, where a pixel in both bands counts
                            // for a. With a = 1 and b = 2, (50, 10) may supply the difference,
                            // (50, 30) is ignored and (30, 30) must be equal.
                            if (in_band(x, y, a))
                                differs_at_a = differs_at_a || !same;
                            else if (!in_band(x, y, b))
                                equal_elsewhere = equal_elsewhere && same;
                        }
                    const QString where = QStringLiteral("element %1, %2 against %3").arg(row.element).arg(a).arg(b);
                    QVERIFY2(differs_at_a, qPrintable(where));
                    QVERIFY2(equal_elsewhere, qPrintable(where));
                }
        }
        // These 59 elements own 4 * 59 = 236 tiles; the three that element 32 does own make up the
        // 239.
        QCOMPARE(elements, 68 - 9);  // the eight that borrow names, and 32 lacking its own W
    }

    void ground_is_the_overview_colour()
    {
        for (const auto& row : ElementCatalogue::rows()) {
            const QImage& t = thumbnails[row.element];
            QVERIFY2(dominant_colour(t) == rgb_of(row.colour), qPrintable(QString::number(row.element)));
        }
        const auto owner_of = owners();
        QCOMPARE(owner_of.size(), std::size_t{239});
        for (const auto& [name, image] : tiles) {
            const auto it = owner_of.find(name);
            QVERIFY2(it != owner_of.end(), name.c_str());
            // The message prints both colours as red, green, blue in hex, not in the catalogue's
            // byte order.
            QVERIFY2(dominant_colour(image) == rgb_of(it->second.colour),
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(QString::fromStdString(name))
                                    .arg(dominant_colour(image) & 0xFFFFFF, 6, 16)
                                    .arg(rgb_of(it->second.colour) & 0xFFFFFF, 6, 16)));
        }
        // Spelled out: blue water, dark blue sea, a shared name in its owner's green.
        QCOMPARE(dominant_colour(tiles.at("451.gif")), qRgb(0, 0, 255));
        // These expected values do not pass through rgb_of, so red and blue swapped alike in it
        // and in the pictures would still show.
        QCOMPARE(dominant_colour(tiles.at("681.gif")), qRgb(0, 0, 0xC0));
        QCOMPARE(dominant_colour(tiles.at("391.gif")), qRgb(0, 0x80, 0));
        QCOMPARE(dominant_colour(thumbnails[10]), qRgb(0xFF, 0xFF, 0x80));
    }

    void marks_stand_out_on_every_ground()
    {
        // Black elements included: their number and mark have to be light.
        for (const auto& row : ElementCatalogue::rows())
            QVERIFY2(contrasting_pixels(thumbnails[row.element], rgb_of(row.colour)) >= 30,
                     qPrintable(QString::number(row.element)));
        const auto owner_of = owners();
        for (const auto& [name, image] : tiles) {
            const auto it = owner_of.find(name);
            QVERIFY2(it != owner_of.end(), name.c_str());
            // A tile carries a direction mark besides its number, hence 192 pixels more than a
            // thumbnail needs, as many as three full rows: 222 in all.
            QVERIFY2(contrasting_pixels(image, rgb_of(it->second.colour)) >= 30 + 64 * 3, name.c_str());
        }
    }

    void the_editor_finds_the_bundled_set()
    {
        QTemporaryDir home;  // no .wine in it
        QVERIFY(home.isValid());
        const QByteArray old_home = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const TilePictureSet set = TilePictureSet::for_this_system(
            std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
        // Put back before the checks, since a failing QVERIFY2 leaves the function at once and
        // would skip it.
        qputenv("HOME", old_home);
        std::error_code ec;
        // Compares the folders themselves, so another spelling of the path or a symbolic link
        // passes. With ec given, a path that does not exist yields false instead of throwing.
        QVERIFY2(std::filesystem::equivalent(set.root(), std::filesystem::path(kSetDir.toStdString()), ec),
                 set.root().string().c_str());
        const std::filesystem::path tile = set.tile_file("391.gif");
        QVERIFY(!read_gif(QString::fromStdString(tile.string()), QSize(64, 64)).isNull());
        QVERIFY(!read_gif(QString::fromStdString(set.thumbnail_file(68).string()), QSize(32, 32)).isNull());
    }
};

// Makes the QCoreApplication that applicationDirPath needs; QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestTileset)
#include "test_tileset.moc"
