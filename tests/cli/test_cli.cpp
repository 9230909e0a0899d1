// The command line as its users meet it: the built program run on files made here, what it prints,
// its exit status, the pictures and height files it writes, and the inputs it leaves alone; and the
// editor's start with files named on the command line.

#include "cli/CommandLine.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Gifs.h"
#include "tests/support/Pictures.h"
#include "tests/support/Windows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include <sys/stat.h>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Overview colours of the elements the fixture uses, from the catalogue's table (0x00BBGGRR there),
// as an image holds them.
constexpr QRgb kSea = 0xFF0000C0;     // element 68, 0xC00000
constexpr QRgb kCoast = 0xFFFFFF80;   // element 10, 0x80FFFF
constexpr QRgb kBlack = 0xFF000000;   // element 1, 0x000000; also the blank cell
constexpr QRgb kFields = 0xFFC0FFC0;  // element 30, 0xC0FFC0
constexpr QRgb kMark = 0xFFFF0000;    // diff's red

struct Code {
    int byte;
    QRgb colour;
    const char* picture;  // the tile the map reader gives the cell
};
// Byte 130 is element 68 facing S; 1 is element 10 facing N (39 and 40 share its codes); 74 and
// 202 are element 1 facing E and W; 0 is element 30 facing N.
constexpr std::array kCodes{Code{130, kSea, "683.gif"}, Code{1, kCoast, "391.gif"}, Code{74, kBlack, "12.gif"},
                            Code{202, kBlack, "14.gif"}, Code{0, kFields, "301.gif"}};

const Code* known_code(int byte)
{
    for (const Code& c : kCodes)
        if (c.byte == byte)
            return &c;
    return nullptr;
}

char& cell(QByteArray& map, int x, int y) { return map[640 * (y - 1) + (x - 1)]; }

// Sea, with 10 cells of element 10, 5 + 2 of element 1, 1 of element 30 and three bytes that are
// the code of no element: 60 at (1, 1), before any known byte; 123 at (5, 7); 251 at (640, 320).
QByteArray known_map()
{
    QByteArray map(map_file_size, char(130));
    for (int x = 1; x <= 10; ++x)
        cell(map, x, 2) = 1;
    for (int x = 1; x <= 5; ++x)
        cell(map, x, 3) = 74;
    cell(map, 7, 4) = 0;
    cell(map, 100, 100) = char(202);
    cell(map, 101, 100) = char(202);
    cell(map, 1, 1) = 60;
    cell(map, 5, 7) = 123;
    cell(map, 640, 320) = char(251);
    return map;
}

// 100 cells at 7 and one at 255 in their first bytes, one 9 in a second byte, and 10 bytes past the
// 409,600 that are never read (238 each, which would show as a highest second byte if they were).
QByteArray known_heights()
{
    QByteArray heights(elevation_file_size + 10, 0);
    for (int x = 1; x <= 100; ++x)
        heights[2 * x - 2] = 7;
    heights[1280 * 319 + 2 * 640 - 2] = char(255);
    heights[1280 * 4 + 2 * 3 - 1] = 9;
    for (int i = 0; i < 10; ++i)
        heights[elevation_file_size + i] = char(238);
    return heights;
}

// What a cell of an unknown code shows: the last known cell before it, or nothing.
std::vector<const Code*> cells_as_read(const QByteArray& map)
{
    std::vector<const Code*> cells;
    const Code* last = nullptr;
    for (char byte : map) {
        if (const Code* c = known_code(static_cast<quint8>(byte)))
            last = c;
        cells.push_back(last);
    }
    return cells;
}

QImage expected_overview(const QByteArray& map)
{
    QImage picture(640, 320, QImage::Format_RGB32);
    const std::vector<const Code*> cells = cells_as_read(map);
    for (int i = 0; i < map_file_size; ++i)
        picture.setPixel(i % 640, i / 640,
                         cells[static_cast<std::size_t>(i)] ? cells[static_cast<std::size_t>(i)]->colour : kBlack);
    return picture;
}

// The test's tile set: tiles of four plain quarters, so that a tile drawn at any size that divides
// 64 shows each quarter's colour exactly. 14.gif and 301.gif are left out.
const std::map<QString, std::array<QRgb, 4>>& test_tiles()
{
    static const std::map<QString, std::array<QRgb, 4>> tiles{
        {"683.gif", {0xFFC80000, 0xFF00C800, 0xFF0000C8, 0xFFC8C800}},
        {"12.gif", {0xFF0A141E, 0xFF28323C, 0xFF46505A, 0xFF646E78}},
        {"391.gif", {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF010203}},
    };
    return tiles;
}

QImage expected_tiles(const QByteArray& map, int size)
{
    QImage picture(640 * size, 320 * size, QImage::Format_RGB32);
    const std::vector<const Code*> cells = cells_as_read(map);
    std::map<QString, QImage> scaled;
    for (const auto& [name, colours] : test_tiles())
        scaled[name] = quarter_tile(colours, size);
    for (int i = 0; i < map_file_size; ++i) {
        const Code* c = cells[static_cast<std::size_t>(i)];
        const auto found = c ? scaled.find(QString::fromLatin1(c->picture)) : scaled.end();
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(i / 640 * size + y)) + i % 640 * size;
            for (int x = 0; x < size; ++x)
                line[x] = found != scaled.end() ? found->second.pixel(x, y) : placeholder_pixel(x, y, size);
        }
    }
    return picture;
}

struct FileState {
    QByteArray bytes;
    QDateTime modified;
    QFile::Permissions permissions;
    bool operator==(const FileState&) const = default;
};

FileState state_of(const QString& path)
{
    const QFileInfo info(path);
    return {read_file(path), info.lastModified(), info.permissions()};
}

struct Result {
    int status = -1;
    QString out;
    QString err;
    QStringList changed;  // inputs that are not as they were
};

QString absolute(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

// What the file layer itself says about a file it cannot read, as the editor's boxes show it.
QString reader_message(const QString& path, bool map)
{
    EditorState state;
    NullProgressSink progress;
    RecordingReporter messages;
    if (map)
        read_map_file(path, state, progress, messages);
    else
        read_elevation_file(path, state, progress, messages);
    return messages.messages.value(0);
}

QByteArray first_bytes_expected(const std::function<int(int, int)>& height_of)
{
    QByteArray bytes(elevation_file_size, 0);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            const auto h = static_cast<char>(height_of(x, y));
            bytes[1280 * (y - 1) + 2 * x - 2] = h;
            bytes[1280 * (y - 1) + 2 * x - 1] = h;
        }
    return bytes;
}

}  // namespace

class CliTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QProcessEnvironment environment_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs the program in the test folder with no display to open: a command that opened one would
    // fail. HOME is an empty folder, so that no tile set of the machine's is found.
    Result run(const QStringList& arguments, const QStringList& inputs = {})
    {
        std::vector<FileState> before;
        for (const QString& f : inputs)
            before.push_back(state_of(path(f)));
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(QUARNEL_EXECUTABLE), arguments);
        Result r;
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            r.err = QStringLiteral("<timed out>");
            return r;
        }
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!(state_of(path(inputs[static_cast<int>(i)])) == before[i]))
                r.changed << inputs[static_cast<int>(i)];
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("tiles/gif64")));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.remove(QStringLiteral("DISPLAY"));
        environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));

        QVERIFY(write_file(path("known.tm"), known_map()));
        QVERIFY(write_file(path("known.hm"), known_heights()));
        QVERIFY(write_file(path("short.tm"), QByteArray(100, char(130))));
        QVERIFY(write_file(path("short.hm"), QByteArray(409599, 0)));
        QVERIFY(write_file(path("bad.png"), QByteArray("not a picture at all")));
        QVERIFY(write_file(path("bomb.png"), picture_bomb()));
        QImage picture(640, 320, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path("whole.png"), "PNG"));
        QVERIFY(write_file(path("cut.png"), read_file(path("whole.png")).left(100)));
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        // GIF files, read by the same decoder as the windows' tiles.
        for (const auto& [name, colours] : test_tiles())
            QVERIFY(write_file(path("tiles/gif64/" + name), gif_bytes(quarter_tile(colours, 64))));
    }

    void version_and_help_need_no_display()
    {
        const Result version = run({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("quarnel 1.4\n"));
        QCOMPARE(version.err, QString());

        const Result help = run({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: quarnel [--tiles DIR] [MAP [HEIGHTS]]\n"));
        for (const char* usage :
             {"  or:  quarnel info [--json] [--tiles DIR] MAP [HEIGHTS]\n",
              "  or:  quarnel diff [--heights] [--png OUT.png] A B\n",
              "  or:  quarnel export [--scale N] [--heights] [--tiles DIR] -o OUT.png MAP [HEIGHTS]\n",
              "  or:  quarnel import-heights PICTURE HEIGHTS\n"})
            QVERIFY2(help.out.contains(QLatin1String(usage)), usage);

        const Result info_help = run({"info", "--help"});
        QCOMPARE(info_help.status, 0);
        QVERIFY(info_help.out.startsWith("Usage: quarnel info [--json] [--tiles DIR] MAP [HEIGHTS]\n"));
        QVERIFY(info_help.out.contains("  --json "));
    }

    void info_tells_what_the_files_hold()
    {
        const QString tiles = path("tiles");
        const Result r = run({"info", "--tiles", tiles, "known.tm", "known.hm"}, {"known.tm", "known.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QString expected
            = QStringLiteral(
                  "Map \"known.tm\": 204,800 bytes.\n"
                  "Cells by element and direction:\n"
                  "  Element        N        E        S        W    Total\n"
                  "        1        0        5        0        2        7\n"
                  "       10       10        0        0        0       10  (also 39, 40)\n"
                  "       30        1        0        0        0        1\n"
                  "       68        0        0  204,779        0  204,779\n"
                  "Codes of no element: 3 cells; each shows as the last known cell before it (blank when there "
                  "is none) and is saved back unchanged.\n"
                  "  (1, 1): 60\n"
                  "  (5, 7): 123\n"
                  "  (640, 320): 251\n"
                  "Tiles \"%1\": the map shows 5 pictures; 2 cannot be read: 14.gif, 301.gif.\n"
                  "Heights \"known.hm\": 409,610 bytes, 10 more than the 409,600 that are read; the rest is "
                  "ignored.\n"
                  "First height bytes: lowest 0, highest 255.\n"
                  "Second height bytes: lowest 0, highest 9.\n"
                  "Cells by height (first byte):\n"
                  "   Height    Cells\n"
                  "        0  204,699\n"
                  "        7      100\n"
                  "      255        1\n")
                  .arg(tiles);
        QCOMPARE(r.out, expected);
    }

    void info_as_json()
    {
        const QString tiles = path("tiles");
        const Result r = run({"info", "--json", "--tiles", tiles, "known.tm", "known.hm"}, {"known.tm", "known.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QJsonParseError error{};
        const QJsonDocument got = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);

        auto element = [](int e, int n, int east, int s, int w, QJsonArray shares) {
            return QJsonObject{{"element", e},
                               {"N", n},
                               {"E", east},
                               {"S", s},
                               {"W", w},
                               {"total", n + east + s + w},
                               {"shares_codes_with", shares}};
        };
        QJsonArray histogram;
        for (int h = 0; h < 256; ++h)
            histogram.append(h == 0 ? 204699 : h == 7 ? 100 : h == 255 ? 1 : 0);
        const QJsonObject expected{
            {"map",
             QJsonObject{
                 {"path", "known.tm"},
                 {"size", 204800},
                 {"ignored_bytes", 0},
                 {"elements", QJsonArray{element(1, 0, 5, 0, 2, {}), element(10, 10, 0, 0, 0, {39, 40}),
                                         element(30, 1, 0, 0, 0, {}), element(68, 0, 0, 204779, 0, {})}},
                 {"unknown_codes", QJsonArray{QJsonObject{{"x", 1}, {"y", 1}, {"code", 60}},
                                              QJsonObject{{"x", 5}, {"y", 7}, {"code", 123}},
                                              QJsonObject{{"x", 640}, {"y", 320}, {"code", 251}}}},
                 // In catalogue order: element 1's, element 10's (391.gif), element 30's, element 68's.
                 {"pictures", QJsonArray{"12.gif", "14.gif", "391.gif", "301.gif", "683.gif"}},
                 {"missing_pictures", QJsonArray{"14.gif", "301.gif"}},
             }},
            {"tiles", tiles},
            {"heights",
             QJsonObject{
                 {"path", "known.hm"},
                 {"size", 409610},
                 {"ignored_bytes", 10},
                 {"first", QJsonObject{{"lowest", 0}, {"highest", 255}}},
                 {"second", QJsonObject{{"lowest", 0}, {"highest", 9}}},
                 {"cells_by_first_height", histogram},
             }},
        };
        QCOMPARE(got.object(), expected);
    }

    void diff_lists_the_cells_that_differ()
    {
        QByteArray other = known_map();
        cell(other, 2, 1) = 74;
        cell(other, 320, 160) = 1;
        cell(other, 640, 320) = char(130);
        QVERIFY(write_file(path("other.tm"), other));
        QVERIFY(write_file(path("same.tm"), known_map()));

        const Result r = run({"diff", "known.tm", "other.tm", "--png", "marks.png"}, {"known.tm", "other.tm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 1);
        QCOMPARE(r.changed, QStringList());
        QCOMPARE(r.out, QStringLiteral("3 cells differ\n"
                                       "(2, 1): 130 -> 74\n"
                                       "(320, 160): 130 -> 1\n"
                                       "(640, 320): 251 -> 130\n"));
        // The first map in overview colours, the three cells in red.
        QImage marked = expected_overview(known_map());
        for (const QPoint p : {QPoint(1, 0), QPoint(319, 159), QPoint(639, 319)})
            marked.setPixel(p, kMark);
        const QImage picture = QImage(path("marks.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(first_difference(picture, marked).isEmpty(), qPrintable(first_difference(picture, marked)));

        const Result same = run({"diff", "known.tm", "same.tm"}, {"known.tm", "same.tm"});
        QCOMPARE(same.status, 0);
        QCOMPARE(same.out, QStringLiteral("0 cells differ\n"));
        QCOMPARE(same.changed, QStringList());
    }

    void diff_lists_the_height_bytes_that_differ()
    {
        QByteArray other = known_heights().left(elevation_file_size);
        other[1280 * 4 + 2 * 3 - 1] = 0;    // cell (3, 5), second byte: 9 before
        other[1280 * 9 + 2 * 10 - 2] = 50;  // cell (10, 10), first byte: 0 before
        QVERIFY(write_file(path("other.hm"), other));
        const Result r = run({"diff", "known.hm", "other.hm"}, {"known.hm", "other.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("2 height bytes differ\n"
                                       "(3, 5) second: 9 -> 0\n"
                                       "(10, 10) first: 0 -> 50\n"));
        QCOMPARE(r.changed, QStringList());
        // Other names: --heights says what they are.
        QVERIFY(QFile::copy(path("other.hm"), path("other.bin")));
        const Result forced = run({"diff", "--heights", "known.hm", "other.bin"});
        QCOMPARE(forced.status, 1);
        QCOMPARE(forced.out, r.out);
    }

    void export_draws_overview_colours_at_one_pixel_a_cell()
    {
        const Result r = run({"export", "known.tm", "-o", "overview.png", "--tiles", path("tiles")}, {"known.tm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QImage picture(path("overview.png"));
        QCOMPARE(picture.size(), QSize(640, 320));
        QVERIFY(!picture.hasAlphaChannel());
        const QImage want = expected_overview(known_map());
        const QString difference = first_difference(picture.convertToFormat(QImage::Format_RGB32), want);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void export_draws_tiles_from_two_pixels_a_cell()
    {
        const Result r
            = run({"export", "known.tm", "-o", "tiles.png", "--scale", "8", "--tiles", path("tiles")}, {"known.tm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QImage picture = QImage(path("tiles.png")).convertToFormat(QImage::Format_RGB32);
        // Missing tiles (14.gif, 301.gif) and the blank cell (1, 1) show the placeholder.
        const QString difference = first_difference(picture, expected_tiles(known_map(), 8));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void export_writes_the_first_height_bytes_in_grey()
    {
        const Result r = run({"export", "--heights", "known.hm", "-o", "heights.png"}, {"known.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QImage picture(path("heights.png"));
        QCOMPARE(picture.format(), QImage::Format_Grayscale8);
        QCOMPARE(picture.size(), QSize(640, 320));
        const QByteArray heights = known_heights();
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                QCOMPARE(picture.constScanLine(y)[x], static_cast<uchar>(heights[1280 * y + 2 * x]));
        // With the map before it, the map is read too, and the picture is the same.
        const Result both = run({"export", "--heights", "known.tm", "known.hm", "-o", "heights2.png"});
        QCOMPARE(both.status, 0);
        QCOMPARE(read_file(path("heights2.png")), read_file(path("heights.png")));
    }

    void import_heights_from_a_picture_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QByteArray>("heights");

        // Columns in pairs, each pair one value: halving the width gives the values back.
        QImage ramp(1280, 320, QImage::Format_Grayscale8);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 1280; ++x)
                ramp.scanLine(y)[x] = static_cast<uchar>((2 * (x / 2) * 255 + 639) / (2 * 639));
        QTest::newRow("grey ramp, twice as wide")
            << ramp << first_bytes_expected([](int x, int) { return (2 * (x - 1) * 255 + 639) / (2 * 639); });

        // Luma of pure red, green and blue: 0.299, 0.587 and 0.114 of 255, rounded.
        QImage colours(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                colours.setPixel(x, y, x < 200 ? qRgb(255, 0, 0) : x < 400 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        QTest::newRow("colours by luma") << colours << first_bytes_expected([](int x, int) {
            return x <= 200 ? 76 : x <= 400 ? 150 : 29;
        });

        // Each pixel of a 64 x 32 picture covers 10 x 10 cells.
        QImage small(64, 32, QImage::Format_Grayscale8);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                small.scanLine(y)[x] = static_cast<uchar>(3 * x + 2 * y);
        QTest::newRow("small, stretched")
            << small << first_bytes_expected([](int x, int y) { return 3 * ((x - 1) / 10) + 2 * ((y - 1) / 10); });

        // 16 bits a sample: 32,767 is 127.498 of 255, and 65,535 is 255.
        QImage deep(640, 320, QImage::Format_Grayscale16);
        for (int y = 0; y < 320; ++y) {
            auto* line = reinterpret_cast<quint16*>(deep.scanLine(y));
            for (int x = 0; x < 640; ++x)
                line[x] = x < 320 ? 32767 : 65535;
        }
        QTest::newRow("16-bit grey") << deep << first_bytes_expected([](int x, int) { return x <= 320 ? 127 : 255; });

        // Three pixels across: cell 214 (from the left, 1-based) takes a third of the first and
        // two thirds of the second, (0 + 2 x 90) / 3 = 60, and cell 427 two thirds of the second and
        // a third of the third, (2 x 90 + 180) / 3 = 120.
        QImage three(3, 1, QImage::Format_Grayscale8);
        three.scanLine(0)[0] = 0;
        three.scanLine(0)[1] = 90;
        three.scanLine(0)[2] = 180;
        QTest::newRow("pixels shared between cells") << three << first_bytes_expected([](int x, int) {
            return x <= 213 ? 0 : x == 214 ? 60 : x <= 426 ? 90 : x == 427 ? 120 : 180;
        });
    }
    void import_heights_from_a_picture()
    {
        QFETCH(QImage, picture);
        QFETCH(QByteArray, heights);
        QVERIFY(picture.save(path("picture.png"), "PNG"));
        QFile::remove(path("imported.hm"));
        const Result r = run({"import-heights", "picture.png", "imported.hm"}, {"picture.png"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QByteArray written = read_file(path("imported.hm"));
        QCOMPARE(written.size(), elevation_file_size);
        for (qsizetype i = 0; i < written.size(); ++i)
            if (written[i] != heights[i])
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2), byte %3: %4, not %5")
                                     .arg(i % 1280 / 2 + 1)
                                     .arg(i / 1280 + 1)
                                     .arg(i % 2 + 1)
                                     .arg(static_cast<quint8>(written[i]))
                                     .arg(static_cast<quint8>(heights[i]))));
    }

    void import_heights_saves_as_the_editor_saves()
    {
        // A longer height file keeps its bytes past the first 409,600.
        QVERIFY(write_file(path("long.hm"), known_heights()));
        QImage grey(640, 320, QImage::Format_Grayscale8);
        grey.fill(Qt::black);
        QVERIFY(grey.save(path("black.png"), "PNG"));
        const Result r = run({"import-heights", "black.png", "long.hm"}, {"black.png"});
        QCOMPARE(r.status, 0);
        QCOMPARE(read_file(path("long.hm")),
                 QByteArray(elevation_file_size, 0) + known_heights().mid(elevation_file_size));
    }

    // Every failure: the exit status, the message on standard error with the file and the reason,
    // nothing written where the command failed, and no input changed.
    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("not_written");
        QTest::addColumn<QStringList>("inputs");

        const QString missing = absolute(dir_, "missing.tm");
        const QString short_map = absolute(dir_, "short.tm");
        const QString short_heights = absolute(dir_, "short.hm");
        const QString said_missing = "quarnel: " + reader_message(missing, true) + "\n";
        const QString said_short = "quarnel: " + reader_message(short_map, true) + "\n";
        const QString said_short_heights = "quarnel: " + reader_message(short_heights, false) + "\n";

        QTest::newRow("info, missing map") << QStringList{"info", missing} << 1 << said_missing << "" << QStringList{};
        QTest::newRow("info, short map") << QStringList{"info", short_map} << 1 << said_short << ""
                                         << QStringList{"short.tm"};
        QTest::newRow("info, short heights") << QStringList{"info", "known.tm", short_heights} << 1
                                             << said_short_heights << "" << QStringList{"known.tm", "short.hm"};
        QTest::newRow("diff, missing map")
            << QStringList{"diff", "known.tm", missing} << 2 << said_missing << "" << QStringList{"known.tm"};
        QTest::newRow("diff, short map") << QStringList{"diff", short_map, "known.tm", "--png", "d.png"} << 2
                                         << said_short << "d.png" << QStringList{"known.tm", "short.tm"};
        QTest::newRow("diff, a map and a height file")
            << QStringList{"diff", "known.tm", "known.hm"} << 2
            << "quarnel: \"known.tm\" and \"known.hm\" are a map and a height file; diff compares two of one kind\n"
            << "" << QStringList{"known.tm", "known.hm"};
        QTest::newRow("export, missing map")
            << QStringList{"export", missing, "-o", "out.png"} << 1 << said_missing << "out.png" << QStringList{};
        QTest::newRow("export over its input")
            << QStringList{"export", "known.tm", "-o", "known.tm"} << 1
            << "quarnel: Cannot save \"known.tm\": it is the input file \"known.tm\", which is only read\n"
            << "" << QStringList{"known.tm"};
        QTest::newRow("export into a missing folder")
            << QStringList{"export", "known.tm", "-o", "nowhere/out.png"} << 1
            << "quarnel: Cannot save \"nowhere/out.png\": " + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n"
            << "nowhere" << QStringList{"known.tm"};
        QTest::newRow("import, unreadable picture")
            << QStringList{"import-heights", "bad.png", "known.hm"} << 1
            << "quarnel: Cannot read the picture \"bad.png\": Unsupported image format\n"
            << "" << QStringList{"bad.png", "known.hm"};
        QTest::newRow("import, missing picture") << QStringList{"import-heights", "missing.png", "new.hm"} << 1
                                                 << "quarnel: Cannot read the picture \"missing.png\": "
                                                        + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n"
                                                 << "new.hm" << QStringList{};
        QTest::newRow("import, picture bomb")
            << QStringList{"import-heights", "bomb.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"bomb.png\": it is 100000 x 100000 pixels, more than the "
               "33554432 pixels a picture may have\n"
            << "new.hm" << QStringList{"bomb.png"};
        QTest::newRow("import, a picture cut short")
            << QStringList{"import-heights", "cut.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"cut.png\": Unable to read image data\n"
            << "new.hm" << QStringList{"cut.png"};
        QTest::newRow("import, a FIFO")
            << QStringList{"import-heights", "fifo", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"fifo\": it is not a regular file but a FIFO\n"
            << "new.hm" << QStringList{};
        QTest::newRow("export into a FIFO") << QStringList{"export", "known.tm", "-o", "fifo"} << 1
                                            << "quarnel: Cannot save \"fifo\": it is not a regular file but a FIFO\n"
                                            << "" << QStringList{"known.tm"};
        QTest::newRow("import, a folder")
            << QStringList{"import-heights", "tiles", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"tiles\": it is not a regular file but a folder\n"
            << "new.hm" << QStringList{};
        QTest::newRow("import over its picture")
            << QStringList{"import-heights", "bad.png", "bad.png"} << 1
            << "quarnel: Cannot save \"bad.png\": it is the input file \"bad.png\", which is only read\n"
            << "" << QStringList{"bad.png"};
        QTest::newRow("a command without its files")
            << QStringList{"info"} << 2
            << "quarnel: info takes [--json] [--tiles DIR] MAP [HEIGHTS], not 0 file names\n"
               "Try \"quarnel info --help\".\n"
            << "" << QStringList{};
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << "quarnel: Unknown option 'bogus'.\nTry \"quarnel --help\".\n"
            << "" << QStringList{};
        QTest::newRow("export without its picture")
            << QStringList{"export", "known.tm"} << 2 << "quarnel: export needs the picture to write: -o OUT.png\n"
            << "" << QStringList{"known.tm"};
        QTest::newRow("export at 65 pixels a cell")
            << QStringList{"export", "known.tm", "-o", "big.png", "--scale", "65"} << 2
            << "quarnel: --scale takes a whole number of pixels a cell from 1 to 64, not \"65\"\n"
            << "big.png" << QStringList{"known.tm"};
        QTest::newRow("heights at a scale")
            << QStringList{"export", "--heights", "known.hm", "-o", "h.png", "--scale", "2"} << 2
            << "quarnel: --heights writes one pixel a cell; it takes no --scale\n"
            << "h.png" << QStringList{"known.hm"};
        QTest::newRow("a missing tile folder")
            << QStringList{"export", "known.tm", "-o", "t.png", "--scale", "2", "--tiles", "nowhere"} << 2
            << "quarnel: the tile folder \"nowhere\" does not exist\n"
            << "t.png" << QStringList{"known.tm"};
        QTest::newRow("the editor, three files")
            << QStringList{"known.tm", "known.hm", "known.tm"} << 2
            << "quarnel: the editor reads at most a map and a height file, not 3 files\nTry \"quarnel --help\".\n"
            << "" << QStringList{"known.tm", "known.hm"};
        QTest::newRow("the editor, a missing tile folder")
            << QStringList{"--tiles", "nowhere", "known.tm"} << 2
            << "quarnel: the tile folder \"nowhere\" does not exist\nTry \"quarnel --help\".\n"
            << "" << QStringList{"known.tm"};
    }
    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, not_written);
        QFETCH(QStringList, inputs);
        const Result r = run(arguments, inputs);
        // libpng prints its own complaint about a broken PNG past Qt, straight to the error stream.
        QStringList lines = r.err.split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("libpng error: ")); });
        QCOMPARE(lines.join(QLatin1Char('\n')), message);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.changed, QStringList());
        if (!not_written.isEmpty())
            QVERIFY2(!QFileInfo::exists(path(not_written)), qPrintable(not_written));
    }

    // quarnel [--tiles DIR] [MAP [HEIGHTS]]: what the editor is asked to start with.
    void the_editor_is_given_its_files()
    {
        QByteArrayList words{"quarnel", "--tiles", QFile::encodeName(path("tiles")), "a.tm", "b.hm"};
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        int argc = static_cast<int>(argv.size());
        cli::EditorRequest request;
        QCOMPARE(cli::CommandLine::run_without_display(argc, argv.data(), request), std::nullopt);
        QCOMPARE(request.tiles, path("tiles"));
        QCOMPARE(request.map, QStringLiteral("a.tm"));
        QCOMPARE(request.heights, QStringLiteral("b.hm"));

        // Qt's own options are left for QApplication, which takes them out before the editor reads
        // its arguments.
        QByteArrayList qt_words{"quarnel", "-platform", "offscreen", "a.tm"};
        std::vector<char*> qt_argv;
        for (QByteArray& w : qt_words)
            qt_argv.push_back(w.data());
        argc = static_cast<int>(qt_argv.size());
        cli::EditorRequest later;
        QCOMPARE(cli::CommandLine::run_without_display(argc, qt_argv.data(), later), std::nullopt);
        QCOMPARE(cli::CommandLine::run_with_application({"quarnel", "a.tm"}, later), std::nullopt);
        QCOMPARE(later.map, QStringLiteral("a.tm"));
        QCOMPARE(later.heights, QString());
    }

    // The files named at start-up are read as the Open dialogs read them: into the map and the
    // heights, with what went wrong in the same "Error" boxes.
    void the_editor_reads_its_files_at_start()
    {
        const auto window = started_window();
        MessageBoxWatch boxes;
        window->read_files(path("known.tm"), path("known.hm"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(window->state().terrain.cell(2, 2).code, 1);
        QCOMPARE(window->state().terrain.cell(2, 2).picture.text(), std::string_view("391.gif"));
        QCOMPARE(window->state().elevation.first(640, 320), 255);
        QCOMPARE(window->state().map_saved, 1);
        // Each read is a step of the history, and the flags are measured against what it read.
        QCOMPARE(window->history().stack().count(), 2);
        QCOMPARE(window->history().stack().undoText(), QStringLiteral("Open elevation"));
        window->history().undo();
        window->history().redo();
        QCOMPARE(window->state().elevation_saved, 1);

        const QString missing = path("missing.hm");
        window->read_files(path("short.tm"), missing);
        QTRY_COMPARE(boxes.count(), 2);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.seen().at(0).text, reader_message(path("short.tm"), true));
        QCOMPARE(boxes.seen().at(1).text, reader_message(missing, false));
        // A refused file changes nothing.
        QCOMPARE(window->state().terrain.cell(2, 2).code, 1);
        QCOMPARE(window->state().elevation.first(640, 320), 255);
    }
};

QTEST_MAIN(CliTest)
#include "test_cli.moc"
