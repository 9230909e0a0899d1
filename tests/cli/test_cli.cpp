// The command line as its users meet it: the built program run on files made here, what it prints,
// its exit status, the pictures and height files it writes, and the inputs it leaves alone; and the
// editor's start with files named on the command line. (POSIX only: FIFOs, links, a terminal.)

#include "cli/CommandLine.h"
#include "files/ElevationFile.h"
#include "files/MapFile.h"
#include "tests/support/ElementTable.h"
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
#include <optional>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Overview colours of the elements the fixture uses, from the catalogue's table (0x00BBGGRR there),
// as an image holds them.
constexpr QRgb kSea = 0xFF0000C0;     // element 68, 0xC00000
// The table's 0x80FFFF has blue in its highest byte, so red and blue change places on the way
// here: red 0xFF, green 0xFF and blue 0x80 give 0xFFFFFF80 behind an opaque alpha.
constexpr QRgb kCoast = 0xFFFFFF80;   // element 10, 0x80FFFF
// One black stands for two things, so an overview picture cannot show whether a cell holds element
// 1 or is blank; only the tile pictures tell the two apart.
constexpr QRgb kBlack = 0xFF000000;   // element 1, 0x000000; also the blank cell
// This value reads the same with red and blue swapped, so a wrong byte order would show in the sea
// and coast colours but not here.
constexpr QRgb kFields = 0xFFC0FFC0;  // element 30, 0xC0FFC0
// Differs from each colour above, so a cell that diff marks cannot be taken for one drawn in its
// own colour.
constexpr QRgb kMark = 0xFFFF0000;    // diff's red

// One row of the test's own decoding table. The expected pictures are worked out from these rows
// and not from the program's catalogue, so a mistake in the catalogue cannot hide itself by
// appearing on both sides of a comparison.
struct Code {
    int byte;
    QRgb colour;
    const char* picture;  // the tile the map reader gives the cell
};
// Byte 130 is element 68 facing S; 1 is element 10 facing N (39 and 40 share its codes); 74 and
// 202 are element 1 facing E and W; 0 is element 30 facing N.
constexpr std::array kCodes{Code{130, kSea, "683.gif"}, Code{1, kCoast, "391.gif"}, Code{74, kBlack, "12.gif"},
                            Code{202, kBlack, "14.gif"}, Code{0, kFields, "301.gif"}};

// Takes the byte as a number from 0 to 255. A caller holding a char has to convert it through
// quint8 first: where char is signed, the sea's 130 would arrive as -126 and match no row.
const Code* known_code(int byte)
{
    for (const Code& c : kCodes)
        if (c.byte == byte)
            return &c;
    // Null means a code of no element as far as the fixture goes, as for 60, 123 and 251.
    // cells_as_read takes it as the sign to keep the cell before.
    return nullptr;
}

// Cells are counted from 1 and lie row after row, a byte each: (1, 1) is byte 0, (1, 2) is byte
// 640 and (640, 320) is 640 x 319 + 639 = 204,799, the last one. The reference points into the
// array, so it must not be kept past a change of the array's size.
char& cell(QByteArray& map, int x, int y) { return map[640 * (y - 1) + (x - 1)]; }

// Sea, with 10 cells of element 10, 5 + 2 of element 1, 1 of element 30 and three bytes that are
// the code of no element: 60 at (1, 1), before any known byte; 123 at (5, 7); 251 at (640, 320).
QByteArray known_map()
{
    // Every cell starts as sea, and the writes below touch 21 different cells. That leaves 204,800
    // - 21 = 204,779 of them, the count that the info tests expect for element 68, so a cell added
    // here has to be taken off there too.
    QByteArray map(map_file_size, char(130));
    for (int x = 1; x <= 10; ++x)
        cell(map, x, 2) = 1;
    // Five cells facing E, which with the two facing W further down make the total of 7 for
    // element 1.
    for (int x = 1; x <= 5; ++x)
        cell(map, x, 3) = 74;
    // A zero byte is a real code, element 30 facing N, and not an empty cell.
    cell(map, 7, 4) = 0;
    cell(map, 100, 100) = char(202);
    cell(map, 101, 100) = char(202);
    // The first cell of the file has no cell before it to take its look from, so it is the one
    // cell of this map that shows blank.
    cell(map, 1, 1) = 60;
    // Follows a run of sea in reading order, so this cell shows as sea although its byte is no
    // element's.
    cell(map, 5, 7) = 123;
    // The last byte of the map: a reader that stopped one cell early would miss this unknown code.
    // It too shows as the sea before it.
    cell(map, 640, 320) = char(251);
    return map;
}

// 100 cells at 7 and one at 255 in their first bytes, one 9 in a second byte, and 10 bytes past the
// 409,600 that are never read (238 each, which would show as a highest second byte if they were).
QByteArray known_heights()
{
    // Starts with all cells at height 0. After the writes below, 204,800 - 100 - 1 = 204,699 cells
    // still have a first byte of 0, as the info tests count them.
    QByteArray heights(elevation_file_size + 10, 0);
    // A cell has two bytes, the first at 2x - 2 within its row. Cells (1, 1) to (100, 1) are
    // therefore the even offsets 0 to 198.
    for (int x = 1; x <= 100; ++x)
        heights[2 * x - 2] = 7;
    // The first byte of cell (640, 320), at 1280 x 319 + 1278 = 409,598: the last first byte that
    // is read, so a count that ended a cell short would not find the height 255.
    heights[1280 * 319 + 2 * 640 - 2] = char(255);
    // The second byte of cell (3, 5), at 1280 x 4 + 5 = 5,125. It is the one second byte that is
    // not 0, so a mix-up of the two bytes would change both the highest values and the histogram.
    heights[1280 * 4 + 2 * 3 - 1] = 9;
    for (int i = 0; i < 10; ++i)
        heights[elevation_file_size + i] = char(238);
    return heights;
}

// What a cell of an unknown code shows: the last known cell before it, or nothing.
std::vector<const Code*> cells_as_read(const QByteArray& map)
{
    // Gives one entry for each byte of the map, in file order, null where the cell is blank. The
    // last known cell is carried across row ends as well, since the file is one run of bytes.
    std::vector<const Code*> cells;
    const Code* last = nullptr;
    for (char byte : map) {
        // The conversion makes the byte unsigned before it is looked up; see known_code.
        if (const Code* c = known_code(static_cast<quint8>(byte)))
            last = c;
        // Added whether or not the byte was known: the callers index this list by the cell's place
        // in the file, so no byte may be left out.
        cells.push_back(last);
    }
    return cells;
}

// The picture export should draw at one pixel a cell. Cell i lies at column i % 640 and row i /
// 640, both from 0, so the map has to hold at least map_file_size bytes.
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
    // The names are those the code table gives for sea, element 1 facing E and the coast.
    // initTestCase writes these tiles as GIF files and expected_tiles draws from the same colours,
    // so a colour changed here changes on both sides.
    static const std::map<QString, std::array<QRgb, 4>> tiles{
        {"683.gif", {0xFFC80000, 0xFF00C800, 0xFF0000C8, 0xFFC8C800}},
        {"12.gif", {0xFF0A141E, 0xFF28323C, 0xFF46505A, 0xFF646E78}},
        {"391.gif", {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF010203}},
    };
    return tiles;
}

// The picture export should draw with tiles, at `size` pixels a cell: 5,120 x 2,560 pixels at size
// 8. Size has to divide 64, or the plain quarters would no longer scale without mixed colours.
QImage expected_tiles(const QByteArray& map, int size)
{
    QImage picture(640 * size, 320 * size, QImage::Format_RGB32);
    const std::vector<const Code*> cells = cells_as_read(map);
    // Each tile is made once at the wanted size and then copied into its cells, rather than made
    // again for each of the 204,800 cells.
    std::map<QString, QImage> scaled;
    for (const auto& [name, colours] : test_tiles())
        scaled[name] = quarter_tile(colours, size);
    for (int i = 0; i < map_file_size; ++i) {
        const Code* c = cells[static_cast<std::size_t>(i)];
        // A blank cell and a cell whose tile is not in the set both end up at end(), and both are
        // drawn as the placeholder.
        const auto found = c ? scaled.find(QString::fromLatin1(c->picture)) : scaled.end();
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(i / 640 * size + y)) + i % 640 * size;
            for (int x = 0; x < size; ++x)
                line[x] = found != scaled.end() ? found->second.pixel(x, y) : placeholder_pixel(x, y, size);
        }
    }
    return picture;
}

// What is compared of an input before and after a run. The time of change is part of it, so that a
// file written again with the very same bytes can show as changed, which its contents alone would
// not tell.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    QFile::Permissions permissions;
    bool operator==(const FileState&) const = default;
};

// Reads the whole file, so the FIFO of the test folder is kept out of the inputs that tests name.
FileState state_of(const QString& path)
{
    const QFileInfo info(path);
    return {read_file(path), info.lastModified(), info.permissions()};
}

// What one run left behind. The status stays -1 for a program that crashed or ran out of time, a
// value that no test expects, so such a run fails its test at the status.
struct Result {
    int status = -1;
    // Kept beside the text because a picture sent to standard output is not UTF-8 and would not
    // survive being decoded.
    QByteArray bytes;  // standard output as it came
    QString out;
    QString err;
    QStringList changed;  // inputs that are not as they were
};

// Where a run's standard streams go, when not to the test; and the environment it has, when not
// the test's usual one.
struct Streams {
    // An empty name leaves the stream a pipe to the test. Once output or error goes to a file or a
    // terminal, run has nothing to read from it, and that part of its Result is empty.
    QString input{};
    QString output{};
    QString error{};
    std::optional<QProcessEnvironment> environment{};
};

QString absolute(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

// The C library's own words for a missing file, so that the expected messages agree with the
// system that the test runs on.
QString no_such_file() { return QString::fromLocal8Bit(std::strerror(ENOENT)); }

// A save into a folder that is not there, as the command says it (names with the system's
// separators).
QString missing_folder(const QString& name)
{
    // The folder is everything before the last separator: "nowhere" for "nowhere/out.png". The
    // message names the file as it was given, not as a full path.
    return QStringLiteral("quarnel: Cannot save \"%1\": the folder \"%2\" does not exist\n")
        .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(QFileInfo(name).path()));
}

// /dev/full, where every write fails with "No space left on device", if this system has it.
bool full_device_exists()
{
#ifndef _WIN32
    struct stat info {};
    // The device kind is checked as well as the name, for a plain file at that path would take
    // what is written to it and the tests would wait for an error that does not come.
    return ::stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode);
#else
    return false;
#endif
}

// Builds the height file expected of a picture with 8 bits of grey: both bytes of a cell take the
// same value, which is how 8 bits spread over 16 (60 becomes 60 x 257 = 15,420, or 60 and 60).
// Coordinates are passed from 1.
QByteArray first_bytes_expected(const std::function<int(int, int)>& height_of)
{
    QByteArray bytes(elevation_file_size, 0);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x) {
            // The cast keeps the low eight bits only, so the function passed in has to stay within
            // 0 to 255.
            const auto h = static_cast<char>(height_of(x, y));
            bytes[1280 * (y - 1) + 2 * x - 2] = h;
            bytes[1280 * (y - 1) + 2 * x - 1] = h;
        }
    return bytes;
}

// A legend row as the test writes it: the colour, and the code byte of its element and direction.
struct Row {
    // Alpha plays no part here: nearest_code compares red, green and blue alone, so a colour may
    // be written with or without it.
    QRgb colour;
    int code;
};

// The default legend, from the elements' table: the lowest element of each overview colour, N.
std::vector<Row> default_rows()
{
    std::vector<Row> rows;
    // Going up through the elements puts the rows in the order the program's own legend has, which
    // matters because the earlier of two equally near rows wins. Tests that take a row by a
    // remainder of 9 need at least nine rows from this.
    for (int e = 1; e <= 68; ++e)
        if (lowest_of_colour(e) == e)
            rows.push_back({colour_of(e), code_of(e, 1)});
    return rows;
}

// The row of the legend nearest to a colour: the least sum of squared differences, the earlier
// of two as near.
int nearest_code(QRgb colour, const std::vector<Row>& rows)
{
    // -1 marks that no row was looked at yet, since 0 is a real distance, that of an exact match.
    // The rows must not be empty: the code returned would be 0, which is an element's code as
    // well.
    int best = -1;
    int code = 0;
    for (const Row& row : rows) {
        const int r = qRed(colour) - qRed(row.colour), g = qGreen(colour) - qGreen(row.colour),
                  b = qBlue(colour) - qBlue(row.colour);
        // Strictly smaller, so a later row as near does not replace the earlier one: #010000 is at
        // distance 1 from both #000000 and #020000, and the first of them in the list stays. The
        // greatest sum, 3 x 255 x 255 = 195,075, fits an int with ease.
        if (const int d = r * r + g * g + b * b; best < 0 || d < best) {
            best = d;
            code = row.code;
        }
    }
    return code;
}

// The map file whose cell (x, y) (1-based) takes the code of the row nearest to its colour.
QByteArray map_of(const std::function<QRgb(int x, int y)>& cell_colour, const std::vector<Row>& rows)
{
    // The function is asked with coordinates from 1, as cell takes them. Tests that fill a QImage,
    // whose pixels count from 0, have to allow for that step of one.
    QByteArray map(map_file_size, 0);
    for (int y = 1; y <= 320; ++y)
        for (int x = 1; x <= 640; ++x)
            cell(map, x, y) = static_cast<char>(nearest_code(cell_colour(x, y), rows));
    return map;
}

// Half rounded up, of whole numbers: the mean of `count` values that add up to `sum`.
int mean_of(int sum, int count) { return (2 * sum + count) / (2 * count); }

QByteArray legend_of_rows(int rows)
{
    // A row here is 13 bytes with its line end, so even 100,000 rows make 1,300,000 bytes, under
    // the 4 MiB that a legend file may have. What such a file meets is the limit of 1,024 rows and
    // not the one on size.
    QByteArray text;
    for (int i = 0; i < rows; ++i)
        text += "#0000C0 68 N\n";
    return text;
}

}  // namespace

// Tests of the built program through its command line, and of the editor's start. Qt Test calls
// initTestCase first, then the slots in the order written, a test with a _data partner once for
// each row. The folder and what it holds are shared and stay between tests, so a test that needs a
// fresh output removes the old one first, and the known files must stay as initTestCase wrote
// them.
class CliTest : public QObject {
    Q_OBJECT

private:
    // The folder goes with all its files when the test object is destroyed, so tests need not
    // clean up after themselves.
    QTemporaryDir dir_;
    // Set up once in initTestCase. A test that needs another one changes a copy and hands that to
    // run, so that its changes do not reach the tests after it.
    QProcessEnvironment environment_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs the program in the test folder with no display to open: a command that opened one would
    // fail. HOME is an empty folder, so that no tile set of the machine's is found.
    Result run(const QStringList& arguments, const QStringList& inputs = {}, const Streams& streams = {})
    {
        // The states are taken before the program starts and compared after it has ended, in the
        // order of `inputs`, so the two lists can be matched by index.
        std::vector<FileState> before;
        for (const QString& f : inputs)
            before.push_back(state_of(path(f)));
        QProcess process;
        // Lets tests name files by their short names, which the messages then repeat as they were
        // given.
        process.setWorkingDirectory(dir_.path());
        process.setProcessEnvironment(streams.environment.value_or(environment_));
        // With no file given, input is a pipe that this function leaves open, so a command that
        // read standard input by mistake would wait until the time limit instead of seeing an
        // empty file.
        if (!streams.input.isEmpty())
            process.setStandardInputFile(streams.input);
        if (!streams.output.isEmpty())
            process.setStandardOutputFile(streams.output);
        if (!streams.error.isEmpty())
            process.setStandardErrorFile(streams.error);
        // The arguments go to the program one by one, with no shell between, so blanks and quotes
        // in a name need no escaping.
        process.start(QStringLiteral(QUARNEL_EXECUTABLE), arguments);
        Result r;
        // Four minutes. The wait also takes in what the program writes, so a picture larger than a
        // pipe holds does not leave the program stuck on a full pipe.
        if (!process.waitForFinished(240000)) {
            // The second wait lets the killed program end before the QProcess is destroyed. The
            // inputs are not compared on this way out; the status of -1 is what fails the test.
            process.kill();
            process.waitForFinished();
            r.err = QStringLiteral("<timed out>");
            return r;
        }
        // After a crash the exit code is no status that the program chose, so it is replaced by -1
        // and cannot pass for a real one.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.bytes = process.readAllStandardOutput();
        r.out = QString::fromUtf8(r.bytes);
        r.err = QString::fromUtf8(process.readAllStandardError());
        // The names are listed rather than counted, so a failed comparison with the empty list
        // shows which file was touched.
        for (std::size_t i = 0; i < before.size(); ++i)
            if (!(state_of(path(inputs[static_cast<int>(i)])) == before[i]))
                r.changed << inputs[static_cast<int>(i)];
        return r;
    }

private slots:
    // Writes every shared file that the tests read. QVERIFY leaves the function at the first
    // failure, and Qt Test then skips the tests, so none of them runs on half a set of files.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("home")));
        // --tiles names the folder above; the pictures themselves are looked for in its gif64
        // folder.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("tiles/gif64")));
        environment_ = QProcessEnvironment::systemEnvironment();
        // Taken out of the copy that started programs get. The test's own process keeps its
        // display, which the tests that open a window in it depend on.
        environment_.remove(QStringLiteral("DISPLAY"));
        environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Set and not just left alone: a platform such as offscreen, taken over from the machine
        // that runs the tests, would let a command open a display without anyone noticing.
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));

        QVERIFY(write_file(path("known.tm"), known_map()));
        QVERIFY(write_file(path("known.hm"), known_heights()));
        QVERIFY(write_file(path("short.tm"), QByteArray(100, char(130))));
        // One byte short of a full height file, the nearest size that has to be refused.
        QVERIFY(write_file(path("short.hm"), QByteArray(409599, 0)));
        // Has the name of a picture, but bytes that no image format begins with, so the refusal
        // must come from the contents.
        QVERIFY(write_file(path("bad.png"), QByteArray("not a picture at all")));
        QVERIFY(write_file(path("bomb.png"), picture_bomb()));
        // A plain picture of exactly one pixel a cell. It is the good picture of the import tests,
        // and the damaged ones below are made from its bytes.
        QImage picture(640, 320, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path("whole.png"), "PNG"));
        // The first 100 bytes still hold the PNG signature and the header chunk (8 + 25 bytes), so
        // the picture's size can be read and it is the pixel data that is cut off.
        QVERIFY(write_file(path("cut.png"), read_file(path("whole.png")).left(100)));
        // A byte of the picture data changed, under the old check sums; a photo cut short.
        QByteArray damaged = read_file(path("whole.png"));
        // Past the chunk's four letters come zlib's two header bytes and two bytes of compressed
        // data; the next one lies among the code lengths that the compressed block begins with.
        // That is why the message expected later speaks of an invalid set of code lengths.
        const qsizetype data = damaged.indexOf("IDAT") + 8;
        // Flipping one bit changes the byte whatever it was and keeps the file's length, so this
        // picture is damaged and not cut short.
        damaged[data] = static_cast<char>(damaged[data] ^ 0x10);
        QVERIFY(write_file(path("damaged.png"), damaged));
        QImage photo(640, 320, QImage::Format_RGB32);
        // A busy pattern gives a long run of compressed data, so the tenth cut off the end below
        // falls within it and not within the headers.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QVERIFY(photo.save(path("photo.jpg"), "JPEG", 95));
        const QByteArray jpeg = read_file(path("photo.jpg"));
        QVERIFY(write_file(path("cut.jpg"), jpeg.left(jpeg.size() * 9 / 10)));
#ifndef _WIN32
        // A command that opened this the ordinary way would wait for a writer that does not come,
        // and run would report it as timed out.
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        // The input reached through another name (a symbolic link, for Windows gives those only to
        // administrators and developers).
        QVERIFY(QFile::link(path("known.tm"), path("link.png")));
#endif
        // Files whose names lie about what they hold, and files of no kind.
        QVERIFY(write_file(path("heights.tm"), known_heights().left(elevation_file_size)));
        // Together with heights.tm this gives a pair whose names each claim the other's kind,
        // while their sizes are right: 204,800 bytes are a map and 409,600 a height file.
        QVERIFY(write_file(path("map.hm"), known_map()));
        // Neither its size nor the end of its name belongs to a kind, so a command can only ask
        // what it is.
        QVERIFY(write_file(path("odd.bin"), QByteArray(1000, 1)));
        // And through a hard link.
        std::error_code linked;
        // The second name leads to the same file on the disk with no link to follow, so comparing
        // resolved paths would not show that the two are one.
        std::filesystem::create_hard_link(std_path(path("known.tm")), std_path(path("hard.png")), linked);
        QVERIFY2(!linked, linked.message().c_str());
        // Legends with one fault each, and the longest line and the most rows a legend may have.
        const std::map<QString, QByteArray> legends{
            {"colour.leg", "# a legend\n#0000C0 68 N\n#12G456 1 N\n"},
            {"word.leg", "#comment without its blank\n"},
            {"element69.leg", "#0000C0 69 N\n"},
            {"element0.leg", "\n#000000 0 W\n"},
            {"direction.leg", "#0000C0 68 X\n"},
            {"short.leg", "#0000C0 68\n"},
            {"extra.leg", "#0000C0 68 N sea\n"},
            {"empty.leg", "# no rows at all\n\n"},
            {"mib.leg", "#0000C0 68 N\n" + QByteArray(1 << 20, 'x') + "\n#000000 1 N\n"},
            {"line1001.leg", "#0000C0 68 N # " + QByteArray(1001 - 15, 'x') + "\n"},
            {"line1000.leg", "#0000C0 68 N # " + QByteArray(1000 - 15, 'x') + "\n"},
            {"rows100000.leg", legend_of_rows(100000)},
            {"rows1025.leg", legend_of_rows(1025)},
            {"rows1024.leg", legend_of_rows(1024)},
        };
        // The two long lines count on "#0000C0 68 N # " being 15 bytes: with 985 more the line is
        // exactly 1,000 bytes without its line end, the longest allowed, and with 986 it is one
        // too many.
        for (const auto& [name, text] : legends)
            QVERIFY(write_file(path(name), text));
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

        // --help says that -v is --version.
        QCOMPARE(run({"-v"}).out, QStringLiteral("quarnel 1.4\n"));

        const Result help = run({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: quarnel [--tiles DIR] [FILE [FILE]]\n"));
        // Each piece is looked for on its own, so new lines may be added to the help without
        // touching this test, but a usage line listed here cannot be reworded unnoticed.
        for (const char* usage :
             {"  or:  quarnel info [--json] [--tiles DIR] FILE [FILE]\n",
              "  or:  quarnel diff [--map | --heights] [--png OUT.png] A B\n",
              "  or:  quarnel export [--scale N] [--heights [--bytes WHICH]] [--quiet] [--tiles DIR] -o OUT.png FILE "
              "[FILE]\n",
              "  or:  quarnel import-heights [--force] [--quiet] PICTURE HEIGHTS\n",
              "  or:  quarnel import-map [--legend FILE] [--force] [--quiet] PICTURE MAP | --print-legend [--legend "
              "FILE]\n",
              "  -v, --version         Show the version and exit.\n"})
            QVERIFY2(help.out.contains(QLatin1String(usage)), usage);

        // A command's help opens with its own usage as the first line, where the general help
        // lists the same usage further down after "or:".
        const Result info_help = run({"info", "--help"});
        QCOMPARE(info_help.status, 0);
        QVERIFY(info_help.out.startsWith("Usage: quarnel info [--json] [--tiles DIR] FILE [FILE]\n"));
        QVERIFY(info_help.out.contains("  --json "));
    }

    void info_tells_what_the_files_hold()
    {
        // A full path, since the report repeats the tile folder as the command was given it.
        const QString tiles = path("tiles");
        const Result r = run({"info", "--tiles", tiles, "known.tm", "known.hm"}, {"known.tm", "known.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        // The whole report is compared, column widths and thousands separators included. Its
        // numbers follow from known_map and known_heights: 204,779 sea cells, 5 + 2 of element 1,
        // and five tile names, of which 14.gif and 301.gif have no file. The blank cell (1, 1)
        // adds no picture.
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
                  .arg(QDir::toNativeSeparators(tiles));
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
        // Checked before the contents, so that output that is no JSON at all is told as that and
        // not as a missing key.
        QCOMPARE(error.error, QJsonParseError::NoError);

        // Builds one entry of the element list. The total is added up from the four directions
        // here, so the expected numbers cannot disagree with each other.
        auto element = [](int e, int n, int east, int s, int w, QJsonArray shares) {
            return QJsonObject{{"element", e},
                               {"N", n},
                               {"E", east},
                               {"S", s},
                               {"W", w},
                               {"total", n + east + s + w},
                               {"shares_codes_with", shares}};
        };
        // The place in the array is the height itself, so all 256 entries are written, zeros
        // included: 204,699 at 0, 100 at 7 and 1 at 255.
        QJsonArray histogram;
        for (int h = 0; h < 256; ++h)
            histogram.append(h == 0 ? 204699 : h == 7 ? 100 : h == 255 ? 1 : 0);
        // Unlike the text report, numbers stand without separators, and the ten bytes past the end
        // appear as ignored_bytes.
        const QJsonObject expected{
            {"format", 1},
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
        // Compared as objects and not as text: the order of keys and the spacing are free, while
        // the order within the arrays counts.
        QCOMPARE(got.object(), expected);
    }

    // Names beyond any one code page reach the commands whole (on Windows from the wide command
    // line), and the files they name are read and written.
    void names_in_any_script_are_read_and_written()
    {
        // The name mixes letters from three scripts, and a blank splits it in two for anything
        // that takes arguments apart at blanks.
        const QString map = QStringLiteral("Karte \u00e4\u03a9\u4e16.tm");
        const QString picture = QStringLiteral("Bild \u00fc\u0416.png");
        QVERIFY(write_file(path(map), known_map()));
        const Result info = run({"info", map}, {map});
        QCOMPARE(info.err, QString());
        QCOMPARE(info.status, 0);
        QVERIFY2(info.out.startsWith(QStringLiteral("Map \"%1\": 204,800 bytes.\n").arg(map)), qPrintable(info.out));
        const Result exported = run({"export", map, "-o", picture}, {map});
        QCOMPARE(exported.err, QString());
        QCOMPARE(exported.status, 0);
        // The test opens the picture under its own spelling of the name, which shows that the file
        // was written under exactly that name.
        QCOMPARE(QImage(path(picture)).size(), QSize(640, 320));
    }

    void diff_lists_the_cells_that_differ()
    {
        // Starts from the same map and changes three cells, so the list to expect is known in
        // full.
        QByteArray other = known_map();
        cell(other, 2, 1) = 74;
        cell(other, 320, 160) = 1;
        // The byte 251 here already shows as the sea before it, so after this change the two maps
        // look alike at this cell. It is expected in the list all the same, because diff compares
        // the bytes of the files and not what they show.
        cell(other, 640, 320) = char(130);
        QVERIFY(write_file(path("other.tm"), other));
        QVERIFY(write_file(path("same.tm"), known_map()));

        // Exit status 1 says that the files differ. For diff, therefore, trouble of any sort has
        // to be 2, as the tables of failures further down expect.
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
        // QImage counts pixels from 0, so each point is the listed cell less one: cell (320, 160)
        // is the pixel (319, 159).
        for (const QPoint p : {QPoint(1, 0), QPoint(319, 159), QPoint(639, 319)})
            marked.setPixel(p, kMark);
        // Brought to one format first, so that the comparison is about colours and not about the
        // depth that the PNG was stored in.
        const QImage picture = QImage(path("marks.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(first_difference(picture, marked).isEmpty(), qPrintable(first_difference(picture, marked)));

        // Equal contents under two names give status 0 and still a line on standard output.
        const Result same = run({"diff", "known.tm", "same.tm"}, {"known.tm", "same.tm"});
        QCOMPARE(same.status, 0);
        QCOMPARE(same.out, QStringLiteral("0 cells differ\n"));
        QCOMPARE(same.changed, QStringList());
    }

    void diff_lists_the_height_bytes_that_differ()
    {
        // Ten bytes shorter than the file it is compared with. Those extra bytes are not among the
        // 409,600 that are read, so they must not count as differences, and two remain.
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
        // The list names cells and bytes but no files, so the same contents under another name
        // have to give the same text.
        const Result forced = run({"diff", "--heights", "known.hm", "other.bin"});
        QCOMPARE(forced.status, 1);
        QCOMPARE(forced.out, r.out);
    }

    void export_draws_overview_colours_at_one_pixel_a_cell()
    {
        // The tiles are given but not needed: at the default of one pixel a cell each cell is its
        // overview colour, and the absent 14.gif and 301.gif change nothing.
        const Result r = run({"export", "known.tm", "-o", "overview.png", "--tiles", path("tiles")}, {"known.tm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QImage picture(path("overview.png"));
        QCOMPARE(picture.size(), QSize(640, 320));
        // Every cell has a colour, the blank one too, so the file has no use for transparency.
        QVERIFY(!picture.hasAlphaChannel());
        const QImage want = expected_overview(known_map());
        const QString difference = first_difference(picture.convertToFormat(QImage::Format_RGB32), want);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void export_draws_tiles_from_two_pixels_a_cell()
    {
        const Result r
            = run({"export", "known.tm", "-o", "tiles.png", "--scale", "8", "--tiles", path("tiles")}, {"known.tm"});
        // Tiles that cannot be read are not a failure of the export: it ends with status 0 and
        // says nothing on the error stream.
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
        // Loading with no conversion keeps the format stored in the file, so this also shows that
        // the picture was written as 8-bit grey and not as colour.
        QCOMPARE(picture.format(), QImage::Format_Grayscale8);
        QCOMPARE(picture.size(), QSize(640, 320));
        const QByteArray heights = known_heights();
        // With x and y from 0, a cell's first byte lies at 1280y + 2x, and one pixel of this
        // format is one byte, so the two can be compared directly.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                QCOMPARE(picture.constScanLine(y)[x], static_cast<uchar>(heights[1280 * y + 2 * x]));
        // With the map before it, the map is read too, and the picture is the same.
        const Result both = run({"export", "--heights", "known.tm", "known.hm", "-o", "heights2.png"});
        QCOMPARE(both.status, 0);
        // Compared byte for byte as files: reading the map as well must leave no trace in the
        // picture.
        QCOMPARE(read_file(path("heights2.png")), read_file(path("heights.png")));
    }

    void import_heights_from_a_picture_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QByteArray>("heights");

        // Columns in pairs, each pair one value: halving the width gives the values back.
        QImage ramp(1280, 320, QImage::Format_Grayscale8);
        // The cell's column c = x / 2 runs from 0 to 639, and its value is c x 255 / 639 rounded
        // to the nearest whole number in integers. Column 1 gives 1,149 / 1,278 = 0, column 2
        // gives 1,659 / 1,278 = 1 and column 639 gives 255.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 1280; ++x)
                ramp.scanLine(y)[x] = static_cast<uchar>((2 * (x / 2) * 255 + 639) / (2 * 639));
        QTest::newRow("grey ramp, twice as wide")
            << ramp << first_bytes_expected([](int x, int) { return (2 * (x - 1) * 255 + 639) / (2 * 639); });

        // Luma of pure red, green and blue: 0.299, 0.587 and 0.114 of 255, rounded.
        QImage colours(640, 320, QImage::Format_RGB32);
        // The bands are bounded at 200 and 400 pixels counted from 0, which are the cells up to
        // 200 and up to 400 counted from 1 in the expectation below.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                colours.setPixel(x, y, x < 200 ? qRgb(255, 0, 0) : x < 400 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        QTest::newRow("colours by luma") << colours << first_bytes_expected([](int x, int) {
            return x <= 200 ? 76 : x <= 400 ? 150 : 29;
        });

        // Each pixel of a 64 x 32 picture covers 10 x 10 cells.
        QImage small(64, 32, QImage::Format_Grayscale8);
        // The greatest value is 3 x 63 + 2 x 31 = 251, so no pixel overflows its byte, and
        // neighbours differ both across and down, so a stretch that shifted by a cell would show.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                small.scanLine(y)[x] = static_cast<uchar>(3 * x + 2 * y);
        QTest::newRow("small, stretched")
            << small << first_bytes_expected([](int x, int y) { return 3 * ((x - 1) / 10) + 2 * ((y - 1) / 10); });

        // 16-bit grey holds both bytes, the high one first: 32,767 is 127 and 255, 65,535 is 255 and
        // 255; 1,000 and 3,000 halved are 2,000, 7 and 208.
        QImage deep(1280, 320, QImage::Format_Grayscale16);
        // Three bands across: cells 1 to 320 and 321 to 600 lie over pairs of equal pixels, while
        // the rest lie over a 1,000 beside a 3,000, so only a true mean of the pair gives 2,000 =
        // 7 x 256 + 208.
        for (int y = 0; y < 320; ++y) {
            auto* line = reinterpret_cast<quint16*>(deep.scanLine(y));
            for (int x = 0; x < 1280; ++x)
                line[x] = x < 640 ? 32767 : x < 1200 ? 65535 : x % 2 == 0 ? 1000 : 3000;
        }
        QByteArray deep_heights(elevation_file_size, 0);
        // Goes byte by byte: i % 1280 / 2 + 1 is the column of the cell and an even i is its first
        // byte. In the middle band both bytes are 255, so that case needs no choice between them.
        for (int i = 0; i < elevation_file_size; ++i) {
            const int x = i % 1280 / 2 + 1;
            const bool first = i % 2 == 0;
            deep_heights[i] = static_cast<char>(x <= 320 ? (first ? 127 : 255) : x <= 600 ? 255 : first ? 7 : 208);
        }
        QTest::newRow("16-bit grey") << deep << deep_heights;

        // Three pixels across: cell 214 (from the left, 1-based) takes a third of the first and
        // two thirds of the second, (0 + 2 x 90) / 3 = 60, and cell 427 two thirds of the second and
        // a third of the third, (2 x 90 + 180) / 3 = 120.
        QImage three(3, 1, QImage::Format_Grayscale8);
        // One pixel high, so this line is stretched over all 320 rows and the expected height
        // depends on the column alone.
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
        // The file of the row before would otherwise still be there, and a run that wrote nothing
        // could pass on it.
        QFile::remove(path("imported.hm"));
        const Result r = run({"import-heights", "picture.png", "imported.hm"}, {"picture.png"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QByteArray written = read_file(path("imported.hm"));
        // Checked before the loop, which takes its bound from the written file and reads the
        // expected bytes by the same index.
        QCOMPARE(written.size(), elevation_file_size);
        // Stops at the first byte that differs and names its cell, since a failed comparison of
        // two arrays of 409,600 bytes would be of little help.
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
        // The target already exists with 409,610 bytes, and it is taken for a height file without
        // --force: its size is no kind's, so its name decides.
        const Result r = run({"import-heights", "black.png", "long.hm"}, {"black.png"});
        QCOMPARE(r.status, 0);
        // Expected are 409,600 zeros from the black picture, then the ten bytes of 238 that stood
        // past them.
        QCOMPARE(read_file(path("long.hm")),
                 QByteArray(elevation_file_size, 0) + known_heights().mid(elevation_file_size));
    }

    // Terrain from a picture: each cell takes the legend row nearest to the mean colour of its part
    // of the picture, the earlier of two rows as near.
    void import_map_from_a_picture_data()
    {
        // Three columns: the picture to read, the text of the legend, and the map bytes that must
        // come out. Where a colour picks its row, map_of works out the bytes with the test's own
        // search for the nearest row.
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QByteArray>("legend");  // empty: the default one
        QTest::addColumn<QByteArray>("map");

        // Colours a little off the overview's, by rows of 40 cells: each is nearest to its own.
        const std::vector<Row> rows = default_rows();
        // Bands of 40 rows over 320 rows make eight, so the first eight rows of the legend are
        // met. The shifts are held within 0 to 255, and the last one changes blue by no more than
        // 5, so the colours are close to a row's but not equal to it.
        const auto near_default = [&](int, int y) {
            const QRgb c = rows[static_cast<std::size_t>((y - 1) / 40 % 9)].colour;
            return qRgb(std::max(qRed(c) - 9, 0), std::min(qGreen(c) + 7, 255), qBlue(c) ^ 5);
        };
        QImage off(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                off.setPixel(x, y, near_default(x + 1, y + 1));
        // The expected map is computed from the shifted colours, not from the rows they came from,
        // so it stays right even where a shift would bring a colour nearer to another row.
        QTest::newRow("the default legend") << off << QByteArray() << map_of(near_default, rows);

        // #010000 lies as near to #000000 as to #020000: the earlier row, whichever it is.
        QImage tie(640, 320, QImage::Format_RGB32);
        tie.fill(qRgb(1, 0, 0));
        // Code 10 is element 1 facing N, the row written first.
        QTest::newRow("a tie, the black row first")
            << tie << QByteArray("#000000 1 N\n#020000 30 E\n") << QByteArray(map_file_size, char(10));
        // Code 64 is element 30 facing E: its code 0 facing N, plus 64 for the quarter turn. Only
        // the order of the rows differs from the case above.
        QTest::newRow("a tie, the red row first")
            << tie << QByteArray("#020000 30 E\n#000000 1 N\n") << QByteArray(map_file_size, char(64));
        // Two rows of one colour: the second never wins.
        QTest::newRow("a colour twice") << tie << QByteArray("#030000 45 S\n#000000 1 N\n#000000 68 W\n")
                                        << QByteArray(map_file_size, char(10));

        // Every form a row may take: comments, blank lines, CR LF ends, small letters, a comment
        // after a row, the byte-order mark before the first line.
        QImage halves(640, 320, QImage::Format_RGB32);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                halves.setPixel(x, y, x < 320 ? qRgb(0xAB, 0xCD, 0xEF) : qRgb(0x10, 0x20, 0x30));
        // The light half is element 12 facing S, 5 + 128 = 133, and the dark half element 59
        // facing W, 35 + 192 = 227. The second row is set apart by tabs, where the first uses
        // blanks.
        QTest::newRow("rows in every form")
            << halves << QByteArray("\xEF\xBB\xBF# two rows\r\n\r\n  #abcdef 12 s   # light\r\n#\n\t#102030\t59\tw\n")
            << map_of([](int x, int) { return x <= 320 ? qRgb(0xAB, 0xCD, 0xEF) : qRgb(0x10, 0x20, 0x30); },
                      {{qRgb(0xAB, 0xCD, 0xEF), 5 + 128}, {qRgb(0x10, 0x20, 0x30), 35 + 192}});

        // A 1280 x 640 picture: each cell the mean of 2 x 2 pixels, rounded half up, per channel.
        const auto pixel = [](int x, int y) { return qRgb((x * 7 + y) % 256, (x * y) % 256, (3 * x + 5 * y) % 256); };
        QImage large(1280, 640, QImage::Format_RGB32);
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 1280; ++x)
                large.setPixel(x, y, pixel(x, y));
        // Cell (x, y) covers the pixels 2(x - 1) and 2(x - 1) + 1 across, and the same down. Each
        // channel is added up on its own and rounded only once, at the end.
        const auto block_mean = [&](int x, int y) {
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const QRgb p = pixel(2 * (x - 1) + i, 2 * (y - 1) + j);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            return qRgb(mean_of(r, 4), mean_of(g, 4), mean_of(b, 4));
        };
        // Rows 2 apart in red, so that the means' rounding decides.
        QByteArray steps;
        // The same rows in the form the test searches, built beside the text so that both keep one
        // order.
        std::vector<Row> step_rows;
        // Red runs over the 128 odd values while green and blue stay at 128, so red alone picks
        // the row. Four reds adding up to 10 have a mean of 2.5: rounded up to 3 that is the row
        // of 3, while cut down to 2 it would tie and give the row of 1.
        for (int red = 1; red < 256; red += 2) {
            // The digits are padded to two, since a red of 1 has to be written "01" for the colour
            // to have its six digits. The element goes through 1 to 68 and begins again at red
            // 137.
            steps += QStringLiteral("#%1%2%3 %4 E\n")
                         .arg(red, 2, 16, QLatin1Char('0'))
                         .arg(128, 2, 16, QLatin1Char('0'))
                         .arg(128, 2, 16, QLatin1Char('0'))
                         .arg(1 + red / 2 % 68)
                         .toLatin1();
            step_rows.push_back({qRgb(red, 128, 128), code_of(1 + red / 2 % 68, 2)});
        }
        QTest::newRow("twice as large, means rounded") << large << steps << map_of(block_mean, step_rows);

        // A small picture stretched: each pixel covers 10 x 10 cells.
        QImage small(64, 32, QImage::Format_RGB32);
        // Every pixel has exactly the colour of one of the first nine rows, so the distance is 0
        // and only the stretching is put to the test.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                small.setPixel(x, y, rows[static_cast<std::size_t>((x + y) % 9)].colour);
        QTest::newRow("small, stretched")
            << small << QByteArray()
            << map_of([&](int x,
                          int y) { return rows[static_cast<std::size_t>(((x - 1) / 10 + (y - 1) / 10) % 9)].colour; },
                      rows);

        // Three pixels across: cell 214 takes a third of the first and two thirds of the second, cell
        // 427 two thirds of the second and a third of the third.
        QImage three(3, 1, QImage::Format_RGB32);
        // The three channels differ between the pixels, so that a mean taken of one channel and
        // used for all would show.
        three.setPixel(0, 0, qRgb(0, 0, 0));
        three.setPixel(1, 0, qRgb(90, 30, 0));
        three.setPixel(2, 0, qRgb(180, 0, 255));
        // Worked out by the shares: cell 214 has green (0 + 2 x 30) / 3 = 20, and cell 427 has red
        // (2 x 90 + 180) / 3 = 120, green (2 x 30 + 0) / 3 = 20 and blue (0 + 255) / 3 = 85.
        const auto third = [](int x, int) {
            return x <= 213   ? qRgb(0, 0, 0)
                   : x == 214 ? qRgb(60, 20, 0)
                   : x <= 426 ? qRgb(90, 30, 0)
                   : x == 427 ? qRgb(120, 20, 85)
                              : qRgb(180, 0, 255);
        };
        QByteArray shades;
        std::vector<Row> shade_rows;
        // One row for each colour that can come out, the mixed ones included, with the elements 1,
        // 11, 21, 31 and 41. The cells at the borders thus get an element of their own instead of
        // that of a neighbour.
        for (const QRgb c : {qRgb(0, 0, 0), qRgb(60, 20, 0), qRgb(90, 30, 0), qRgb(120, 20, 85), qRgb(180, 0, 255)}) {
            const int e = 1 + static_cast<int>(shade_rows.size()) * 10;
            // The mask takes the alpha off before the number is written, which would otherwise
            // give eight digits where a row has six.
            shades += QStringLiteral("#%1 %2 N\n").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(e).toLatin1();
            shade_rows.push_back({c, code_of(e, 1)});
        }
        QTest::newRow("pixels shared between cells") << three << shades << map_of(third, shade_rows);

        // The longest line and the most rows a legend may hold.
        QTest::newRow("a line of 1,000 bytes")
            << tie << read_file(path("line1000.leg")) << QByteArray(map_file_size, char(code_of(68, 1)));
        // With every row alike the first one wins everywhere, however far its blue lies from the
        // picture's near-black: there is no distance past which a colour is left without a row.
        QTest::newRow("1,024 rows") << tie << read_file(path("rows1024.leg"))
                                    << QByteArray(map_file_size, char(code_of(68, 1)));
    }
    void import_map_from_a_picture()
    {
        QFETCH(QImage, picture);
        QFETCH(QByteArray, legend);
        QFETCH(QByteArray, map);
        QVERIFY(picture.save(path("terrain.png"), "PNG"));
        // Written for every row of the table, even with nothing in it, because the file is named
        // among the inputs to be checked. Only a legend with text is also passed to the command.
        QVERIFY(write_file(path("terrain.leg"), legend));
        // Removed so that the map compared below is one that this run made.
        QFile::remove(path("imported.tm"));
        QStringList arguments{"import-map", "terrain.png", "imported.tm"};
        if (!legend.isEmpty())
            arguments << "--legend"
                      << "terrain.leg";
        const Result r = run(arguments, {"terrain.png", "terrain.leg"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.changed, QStringList());
        const QByteArray written = read_file(path("imported.tm"));
        QCOMPARE(written.size(), map_file_size);
        // Tells the first cell that differs by its place and both codes.
        for (qsizetype i = 0; i < written.size(); ++i)
            if (written[i] != map[i])
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2): %3, not %4")
                                     .arg(i % 640 + 1)
                                     .arg(i / 640 + 1)
                                     .arg(static_cast<quint8>(written[i]))
                                     .arg(static_cast<quint8>(map[i]))));
    }

    // A map of every element in every direction, exported at a pixel a cell and read back with the
    // default legend: each cell comes back as the lowest element of its colour facing N, so that
    // exactly the cells that held such an element are as they were.
    void export_then_import_map_gives_the_lowest_elements_back()
    {
        QByteArray map(map_file_size, 0);
        // The element changes from cell to cell and the direction after each 68, so all 272 pairs
        // come round once in 272 cells, some 752 times over the map.
        for (int i = 0; i < map_file_size; ++i)
            map[i] = static_cast<char>(code_of(1 + i % 68, 1 + i / 68 % 4));
        QVERIFY(write_file(path("every.tm"), map));
        QCOMPARE(run({"export", "--scale", "1", "every.tm", "-o", "every.png"}).status, 0);
        const Result r = run({"import-map", "every.png", "back.tm"}, {"every.png"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        const QByteArray back = read_file(path("back.tm"));
        QCOMPARE(back.size(), map_file_size);
        int kept = 0;
        for (int i = 0; i < map_file_size; ++i) {
            const auto byte = static_cast<quint8>(map[i]);
            const int element = element_read(byte);  // as the map file is read: 39's code is 10's
            // The directions are 0, 64, 128 and 192 added to the element's code, so a byte below
            // 64 faces N.
            const bool lowest_facing_n = lowest_of_colour(element) == element && byte < 64;
            kept += lowest_facing_n ? 1 : 0;
            // Two things are asked of each cell: it is unchanged exactly when it held a lowest
            // element facing N, and whatever it held, it now has the code of the lowest element of
            // that colour facing N.
            if ((back[i] == map[i]) != lowest_facing_n
                || static_cast<quint8>(back[i]) != code_of(lowest_of_colour(element), 1))
                QFAIL(qPrintable(
                    QStringLiteral("cell %1: %2 came back as %3").arg(i).arg(byte).arg(static_cast<quint8>(back[i]))));
        }
        // Makes sure that cells of the unchanged sort were met at all, since the loop would also
        // pass on a map without one.
        QVERIFY(kept > 0);
    }

    // --print-legend writes the default legend, which reads back as the same legend; with --legend,
    // the legend that file holds.
    void print_legend_writes_a_legend_to_start_from()
    {
        const Result r = run({"import-map", "--print-legend"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QStringList wanted;
        // The capitals are made before the element's number is put in. The legend is printed with
        // capital digits, while QString writes hexadecimal numbers in small ones.
        for (int e = 1; e <= 68; ++e)
            if (lowest_of_colour(e) == e)
                wanted << QStringLiteral("#%1 %2 N")
                              .arg(colour_of(e) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                              .toUpper()
                              .arg(e);
        QStringList rows;
        // A comment line has a blank after its "#", where a row has the first digit of its colour,
        // so this sorts out comments without dropping a row.
        for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("# ")))
                rows << line;
        QCOMPARE(rows, wanted);
        QVERIFY(r.out.startsWith(QLatin1String("# ")));

        // The printed legend and none at all make the same map of a picture of every shade.
        QImage shades(640, 320, QImage::Format_RGB32);
        // The shades go far from the overview colours, so the two maps can only agree if the rows
        // and also their order survived being printed and read.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                shades.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, (x + y) % 256));
        QVERIFY(shades.save(path("shades.png"), "PNG"));
        // The bytes as they came from the program, with no decoding between, as a user's
        // redirection into a file would store them.
        QVERIFY(write_file(path("printed.leg"), r.bytes));
        QCOMPARE(run({"import-map", "shades.png", "default.tm"}).status, 0);
        QCOMPARE(run({"import-map", "--legend", "printed.leg", "shades.png", "printed.tm"}).status, 0);
        QCOMPARE(read_file(path("printed.tm")), read_file(path("default.tm")));

        QVERIFY(write_file(path("own.leg"), "#abcdef 12 s # light\n"));
        const Result file = run({"import-map", "--print-legend", "--legend", "own.leg"});
        QCOMPARE(file.status, 0);
        // What comes back is the legend and not the file's text: small letters have become
        // capitals and the comment is gone. The line end in front shows that the row is a line of
        // its own and the last one.
        QVERIFY2(file.out.endsWith(QLatin1String("\n#ABCDEF 12 S\n")), qPrintable(file.out));
    }

    // import-map writes over a file of another kind only with --force, as import-heights does: the
    // map's bytes first, whatever the file held past them kept.
    void import_map_over_another_kind_with_force()
    {
        // The copy holds 409,610 bytes of heights, so it is a file of the other kind and longer
        // than a map, with a remainder that can be checked.
        QVERIFY(QFile::copy(path("known.hm"), path("forced.hm")));
        QImage sea(64, 32, QImage::Format_RGB32);
        sea.fill(qRgb(0, 0, 0xC0));
        QVERIFY(sea.save(path("sea.png"), "PNG"));
        // Without --force the refusal has to leave the file alone, for the run after it starts
        // from the same copy.
        QCOMPARE(run({"import-map", "sea.png", "forced.hm"}, {"forced.hm"}).status, 1);
        const Result r = run({"import-map", "--force", "sea.png", "forced.hm"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The picture has exactly the sea's overview colour, so the first 204,800 bytes are the
        // code of 68 facing N. The 204,810 bytes after them are the old heights, which are not cut
        // off.
        QCOMPARE(read_file(path("forced.hm")),
                 QByteArray(map_file_size, char(code_of(68, 1))) + known_heights().mid(map_file_size));
    }

    // The heights out as a 16-bit grey picture, the first byte high, and back into both bytes as
    // they were; the second bytes alone as 8-bit grey.
    void heights_out_and_in_byte_for_byte()
    {
        // With random bytes the two bytes of a cell are rarely equal, so a swap of high and low,
        // or one byte used twice, would show at once.
        const QByteArray heights = random_bytes(2525, elevation_file_size);
        QVERIFY(write_file(path("random.hm"), heights));
        const Result out
            = run({"export", "--heights", "--bytes", "both", "random.hm", "-o", "deep.png"}, {"random.hm"});
        QCOMPARE(out.err, QString());
        QCOMPARE(out.status, 0);
        const QImage deep(path("deep.png"));
        QCOMPARE(deep.format(), QImage::Format_Grayscale16);
        QCOMPARE(deep.size(), QSize(640, 320));
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x) {
                const int first = static_cast<quint8>(heights[1280 * y + 2 * x]);
                const int second = static_cast<quint8>(heights[1280 * y + 2 * x + 1]);
                // The first byte is the high one: 127 and 255 make 127 x 256 + 255 = 32,767.
                QCOMPARE(int{reinterpret_cast<const quint16*>(deep.constScanLine(y))[x]}, first << 8 | second);
            }
        // A file left here could be longer than a height file, and import keeps what lies past the
        // heights, so the whole-file comparison needs a fresh start.
        QFile::remove(path("back.hm"));
        const Result in = run({"import-heights", "deep.png", "back.hm"}, {"deep.png"});
        QCOMPARE(in.err, QString());
        QCOMPARE(in.status, 0);
        QVERIFY(read_file(path("back.hm")) == heights);

        // The second bytes can only be had alone in this way, and the picture has to be the 8-bit
        // kind again, one byte a pixel.
        QCOMPARE(run({"export", "--heights", "--bytes", "second", "random.hm", "-o", "second.png"}).status, 0);
        const QImage second(path("second.png"));
        QCOMPARE(second.format(), QImage::Format_Grayscale8);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                QCOMPARE(second.constScanLine(y)[x], static_cast<uchar>(heights[1280 * y + 2 * x + 1]));
        // "first" is what --heights writes when nothing is said, so the two files must be the same
        // to the byte.
        QCOMPARE(run({"export", "--heights", "--bytes", "first", "random.hm", "-o", "first.png"}).status, 0);
        QCOMPARE(run({"export", "--heights", "random.hm", "-o", "plain.png"}).status, 0);
        QCOMPARE(read_file(path("first.png")), read_file(path("plain.png")));
    }

    // Every failure: the exit status, the message on standard error with the file and the reason,
    // nothing written where the command failed, and no input changed.
    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A file or folder that must not exist after the run. It is empty where the output is a
        // file that was there before; that file is then listed among the inputs where its contents
        // can be compared.
        QTest::addColumn<QString>("not_written");
        QTest::addColumn<QStringList>("inputs");

        // Given by full path, so that these rows also show that a message repeats the name at the
        // length it was given.
        const QString missing = absolute(dir_, "missing.tm");
        const QString short_map = absolute(dir_, "short.tm");
        const QString short_heights = absolute(dir_, "short.hm");
        // Named with the system's separators, as the messages name files.
        const QString said_missing
            = "quarnel: Cannot open \"" + QDir::toNativeSeparators(missing) + "\": " + no_such_file() + "\n";
        const QString said_short = "quarnel: The file \"" + QDir::toNativeSeparators(short_map)
                                   + "\" holds 100 bytes where 204,800 are needed.\n";
        const QString said_short_heights = "quarnel: The file \"" + QDir::toNativeSeparators(short_heights)
                                           + "\" holds 409,599 bytes where 409,600 are needed.\n";
        // Shared by info, diff and the editor. diff adds to it that --map or --heights would
        // settle the question, options that the others do not have.
        const QString odd = "cannot tell whether \"odd.bin\" is a map or a height file: it is 1,000 bytes, where a map "
                            "has 204,800 and a height file 409,600, and its name ends in neither .tm nor .hm";

        // For commands other than diff, status 1 stands for a file that could not be read or may
        // not be written, and 2 for arguments that do not fit. diff has 1 taken for "they differ",
        // so its rows all expect 2.
        QTest::newRow("info, missing map") << QStringList{"info", missing} << 1 << said_missing << "" << QStringList{};
        QTest::newRow("info, short map") << QStringList{"info", short_map} << 1 << said_short << ""
                                         << QStringList{"short.tm"};
        // The map in front is sound, yet nothing of it may be printed: errors expects an empty
        // standard output for each row, so a report must not begin before all its files are read.
        QTest::newRow("info, short heights") << QStringList{"info", "known.tm", short_heights} << 1
                                             << said_short_heights << "" << QStringList{"known.tm", "short.hm"};
        QTest::newRow("info, three files")
            << QStringList{"info", "known.tm", "known.hm", "known.tm"} << 2
            << "quarnel: info takes [--json] [--tiles DIR] FILE [FILE], not 3 file names\n"
               "Try \"quarnel info --help\".\n"
            << "" << QStringList{"known.tm", "known.hm"};
        // map.hm has the size of a map, so the two count as maps although their names look like
        // the proper pair.
        QTest::newRow("info, two maps")
            << QStringList{"info", "known.tm", "map.hm"} << 2
            << "quarnel: \"known.tm\" and \"map.hm\" are both map files; give one map file and one height file\n"
            << "" << QStringList{"known.tm", "map.hm"};
        QTest::newRow("info, a file of no kind") << QStringList{"info", "odd.bin"} << 2 << "quarnel: " + odd + "\n"
                                                 << "" << QStringList{"odd.bin"};
        QTest::newRow("info, --tiles naming a file") << QStringList{"info", "--tiles", "known.hm", "known.tm"} << 2
                                                     << "quarnel: the tile folder \"known.hm\" is not a folder\n"
                                                     << "" << QStringList{"known.tm", "known.hm"};
        QTest::newRow("diff, missing map")
            << QStringList{"diff", "known.tm", missing} << 2 << said_missing << "" << QStringList{"known.tm"};
        // The picture named with --png must not be left behind when one of the maps is refused.
        QTest::newRow("diff, short map") << QStringList{"diff", short_map, "known.tm", "--png", "d.png"} << 2
                                         << said_short << "d.png" << QStringList{"known.tm", "short.tm"};
        QTest::newRow("diff, short heights") << QStringList{"diff", short_heights, "known.hm"} << 2
                                             << said_short_heights << "" << QStringList{"known.hm", "short.hm"};
        QTest::newRow("diff, a map and a height file")
            << QStringList{"diff", "known.tm", "known.hm"} << 2
            << "quarnel: \"known.tm\" is a map file and \"known.hm\" a height file; diff compares two of one kind\n"
            << "" << QStringList{"known.tm", "known.hm"};
        // The kinds in the message are those the sizes tell, the opposite of what both names
        // claim.
        QTest::newRow("diff, names that lie")
            << QStringList{"diff", "heights.tm", "map.hm"} << 2
            << "quarnel: \"heights.tm\" is a height file and \"map.hm\" a map file; diff compares two of one kind\n"
            << "" << QStringList{"heights.tm", "map.hm"};
        QTest::newRow("diff, a file of no kind") << QStringList{"diff", "odd.bin", "known.tm"} << 2
                                                 << "quarnel: " + odd + "; --map or --heights says which\n"
                                                 << "" << QStringList{"odd.bin", "known.tm"};
        // The file of no kind is the second one this time; it must not be taken to be a map
        // because the first is.
        QTest::newRow("diff, a second file of no kind") << QStringList{"diff", "known.tm", "odd.bin"} << 2
                                                        << "quarnel: " + odd + "; --map or --heights says which\n"
                                                        << "" << QStringList{"odd.bin", "known.tm"};
        QTest::newRow("diff, both kinds asked for") << QStringList{"diff", "--map", "--heights", "known.tm", "known.tm"}
                                                    << 2 << "quarnel: --map and --heights cannot both be given\n"
                                                    << "" << QStringList{"known.tm"};
        // The two maps hold the same bytes, so the comparison alone would give 0 and the status of
        // 2 comes from the picture. The name checked afterwards is the folder's: it must not have
        // been made for the occasion.
        QTest::newRow("diff, picture into a missing folder")
            << QStringList{"diff", "--png", "nowhere/d.png", "known.tm", "map.hm"} << 2
            << missing_folder("nowhere/d.png") << "nowhere" << QStringList{"known.tm", "map.hm"};
        // The same file spelled another way. The message gives both spellings, so the user can see
        // which input is meant.
        QTest::newRow("diff, picture over an input by another name")
            << QStringList{"diff", "--png", "./known.tm", "known.tm", "map.hm"} << 2
            << "quarnel: Cannot save \"" + QDir::toNativeSeparators("./known.tm")
                   + "\": it is the input file \"known.tm\", which is only read\n"
            << "" << QStringList{"known.tm", "map.hm"};
        QTest::newRow("export, missing map")
            << QStringList{"export", missing, "-o", "out.png"} << 1 << said_missing << "out.png" << QStringList{};
        QTest::newRow("export over its input")
            << QStringList{"export", "known.tm", "-o", "known.tm"} << 1
            << "quarnel: Cannot save \"known.tm\": it is the input file \"known.tm\", which is only read\n"
            << "" << QStringList{"known.tm"};
#ifndef _WIN32
        QTest::newRow("export over a link to its input")
            << QStringList{"export", "known.tm", "-o", "link.png"} << 1
            << "quarnel: Cannot save \"link.png\": it is the input file \"known.tm\", which is only read\n"
            << "" << QStringList{"known.tm", "link.png"};
#endif
        // Two inputs are given, and the message has to pick the one that the output really is.
        QTest::newRow("export over a hard link to its input")
            << QStringList{"export", "known.tm", "known.hm", "-o", "hard.png"} << 1
            << "quarnel: Cannot save \"hard.png\": it is the input file \"known.tm\", which is only read\n"
            << "" << QStringList{"known.tm", "known.hm", "hard.png"};
        QTest::newRow("export into a missing folder")
            << QStringList{"export", "known.tm", "-o", "nowhere/out.png"} << 1 << missing_folder("nowhere/out.png")
            << "nowhere" << QStringList{"known.tm"};
        QTest::newRow("export, a height file as the map")
            << QStringList{"export", "heights.tm", "-o", "h.png"} << 2
            << "quarnel: export draws a map file, and none was given; --heights draws the height file\n"
            << "h.png" << QStringList{"heights.tm"};
        QTest::newRow("export --heights, a map as the heights")
            << QStringList{"export", "--heights", "map.hm", "-o", "h.png"} << 2
            << "quarnel: export --heights draws a height file, and none was given\n"
            << "h.png" << QStringList{"map.hm"};
        // The target exists and is a sound height file; a picture that cannot be decoded must
        // leave it as it was.
        QTest::newRow("import, unreadable picture")
            << QStringList{"import-heights", "bad.png", "known.hm"} << 1
            << "quarnel: Cannot read the picture \"bad.png\": Unsupported image format\n"
            << "" << QStringList{"bad.png", "known.hm"};
        QTest::newRow("import, missing picture")
            << QStringList{"import-heights", "missing.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"missing.png\": " + no_such_file() + "\n"
            << "new.hm" << QStringList{};
        // The file claims 10,000,000,000 pixels. The refusal quotes the claimed size, which is
        // known from the header before any pixel is decoded.
        QTest::newRow("import, picture bomb")
            << QStringList{"import-heights", "bomb.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"bomb.png\": it is 100000 x 100000 pixels, more than the "
               "33554432 pixels a picture may have\n"
            << "new.hm" << QStringList{"bomb.png"};
        QTest::newRow("import, a picture cut short")
            << QStringList{"import-heights", "cut.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"cut.png\": it ends before its picture does\n"
            << "new.hm" << QStringList{"cut.png"};
        QTest::newRow("import, a damaged picture")
            << QStringList{"import-heights", "damaged.png", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"damaged.png\": IDAT: invalid code lengths set\n"
            << "new.hm" << QStringList{"damaged.png"};
        // The JPEG library treats a premature end as a warning and fills in the rest of the
        // picture; the program has to make a failure of it, or the lower part of the terrain would
        // be made up.
        QTest::newRow("import, a photo cut short")
            << QStringList{"import-heights", "cut.jpg", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"cut.jpg\": Corrupt JPEG data: premature end of data segment\n"
            << "new.hm" << QStringList{"cut.jpg"};
#ifndef _WIN32
        QTest::newRow("import, a FIFO")
            << QStringList{"import-heights", "fifo", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"fifo\": it is not a regular file but a FIFO\n"
            << "new.hm" << QStringList{};
        // The FIFO is left out of the inputs, since comparing its state would mean reading it.
        QTest::newRow("export into a FIFO") << QStringList{"export", "known.tm", "-o", "fifo"} << 1
                                            << "quarnel: Cannot save \"fifo\": it is not a regular file but a FIFO\n"
                                            << "" << QStringList{"known.tm"};
#else
        QTest::newRow("import, a device")
            << QStringList{"import-heights", "NUL", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"NUL\": it is not a regular file but a device\n"
            << "new.hm" << QStringList{};
        QTest::newRow("export into a device")
            << QStringList{"export", "known.tm", "-o", "nul.png"} << 1
            << "quarnel: Cannot save \"nul.png\": it is not a regular file but a device\n"
            << "" << QStringList{"known.tm"};
#endif
        QTest::newRow("import, a folder")
            << QStringList{"import-heights", "tiles", "new.hm"} << 1
            << "quarnel: Cannot read the picture \"tiles\": it is not a regular file but a folder\n"
            << "new.hm" << QStringList{};
        // bad.png is no picture either, but the message is about saving: the output is checked
        // against the input before the picture is decoded.
        QTest::newRow("import over its picture")
            << QStringList{"import-heights", "bad.png", "bad.png"} << 1
            << "quarnel: Cannot save \"bad.png\": it is the input file \"bad.png\", which is only read\n"
            << "" << QStringList{"bad.png"};
        // The size in the message lets the user see what would be lost. The picture is a good one,
        // so nothing but the kind of the target stops this run.
        QTest::newRow("import over a map")
            << QStringList{"import-heights", "whole.png", "known.tm"} << 1
            << "quarnel: \"known.tm\" is a map file of 204,800 bytes, not a height file; import-heights writes "
               "409,600 bytes of heights over it only with --force\n"
            << "" << QStringList{"whole.png", "known.tm"};
        QTest::newRow("import over a map named as heights")
            << QStringList{"import-heights", "whole.png", "map.hm"} << 1
            << "quarnel: \"map.hm\" is a map file of 204,800 bytes, not a height file; import-heights writes "
               "409,600 bytes of heights over it only with --force\n"
            << "" << QStringList{"whole.png", "map.hm"};
        QTest::newRow("import over a file of no kind")
            << QStringList{"import-heights", "whole.png", "odd.bin"} << 1
            << "quarnel: \"odd.bin\" is a file of 1,000 bytes, not a height file; import-heights writes 409,600 "
               "bytes of heights over it only with --force\n"
            << "" << QStringList{"whole.png", "odd.bin"};
        // Both texts are put in by one call, so a "%" followed by a digit in the reason would not
        // be taken for a place to fill.
        const auto legend_error = [](const char* file, const QString& why) {
            return QStringLiteral("quarnel: Cannot read the legend \"%1\": %2\n").arg(QLatin1String(file), why);
        };
        // Adds a row for a legend that has to be refused before the map is written. The picture is
        // a good one each time, so the fault can only be the legend's.
        const auto bad_legend = [&](const char* name, const char* file, const QString& why) {
            // A FIFO is never opened, by the program or by the test.
            const bool regular = QFileInfo(path(QLatin1String(file))).isFile();
            QTest::newRow(name) << QStringList{"import-map", "--legend", file, "whole.png", "new.tm"} << 1
                                << legend_error(file, why) << "new.tm"
                                << (regular ? QStringList{file, "whole.png"} : QStringList{"whole.png"});
        };
        bad_legend("import-map, a bad colour", "colour.leg",
                   "line 3: \"#12G456\" is not a colour written #RRGGBB (a comment begins with \"# \")");
        // With no blank after it, "#" begins a colour and not a comment. The hint in the message
        // is there for those who meant a comment.
        bad_legend("import-map, a comment without its blank", "word.leg",
                   "line 1: \"#comment\" is not a colour written #RRGGBB (a comment begins with \"# \")");
        bad_legend("import-map, element 69", "element69.leg",
                   "line 1: the element \"69\" is not a number from 1 to 68");
        // The blank line before it is counted too, so the number is the one that an editor shows.
        // 0 and 69 are the nearest numbers outside the range.
        bad_legend("import-map, element 0", "element0.leg", "line 2: the element \"0\" is not a number from 1 to 68");
        bad_legend("import-map, a direction that is none", "direction.leg",
                   "line 1: the direction \"X\" is not one of N, E, S and W");
        bad_legend("import-map, a row without its direction", "short.leg",
                   "line 1: a row is a colour, an element and a direction, such as \"#0000C0 68 N\", and this "
                   "line holds 2 of them");
        bad_legend("import-map, a word after the direction", "extra.leg",
                   "line 1: \"sea\" follows the direction, where only a comment may, begun with \"#\"");
        bad_legend("import-map, no rows", "empty.leg", "it holds no rows");
        // The first row is good and the rest of the file is well under 4 MiB, so it is the length
        // of the line that is refused.
        bad_legend("import-map, a line of 1 MiB", "mib.leg", "line 2: it is longer than the 1,000 bytes a line may be");
        bad_legend("import-map, a line of 1,001 bytes", "line1001.leg",
                   "line 1: it is longer than the 1,000 bytes a line may be");
        bad_legend("import-map, 100,000 rows", "rows100000.leg", "line 1,025: a legend holds at most 1,024 rows");
        bad_legend("import-map, 1,025 rows", "rows1025.leg", "line 1,025: a legend holds at most 1,024 rows");
        // No line is named, because the file could not be opened; the reason is the system's own.
        bad_legend("import-map, a missing legend", "missing.leg", no_such_file());
#ifndef _WIN32
        bad_legend("import-map, a legend that is a FIFO", "fifo", "it is not a regular file but a FIFO");
#else
        bad_legend("import-map, a legend that is a device", "NUL", "it is not a regular file but a device");
#endif
        // Adds a row for a picture that import-map must refuse in the same words as
        // import-heights. No inputs are listed, which lets the FIFO go through here as well.
        const auto bad_picture = [&](const char* name, const char* file, const QString& why) {
            QTest::newRow(name)
                << QStringList{"import-map", file, "new.tm"} << 1
                << QStringLiteral("quarnel: Cannot read the picture \"%1\": %2\n").arg(QLatin1String(file), why)
                << "new.tm" << QStringList{};
        };
        bad_picture("import-map, a picture bomb", "bomb.png",
                    "it is 100000 x 100000 pixels, more than the 33554432 pixels a picture may have");
        bad_picture("import-map, a picture cut short", "cut.png", "it ends before its picture does");
        bad_picture("import-map, a photo cut short", "cut.jpg", "Corrupt JPEG data: premature end of data segment");
#ifndef _WIN32
        bad_picture("import-map, a FIFO", "fifo", "it is not a regular file but a FIFO");
#else
        bad_picture("import-map, a device", "NUL", "it is not a regular file but a device");
#endif
        QTest::newRow("import-map over heights")
            << QStringList{"import-map", "whole.png", "known.hm"} << 1
            << "quarnel: \"known.hm\" is a height file of 409,610 bytes, not a map file; import-map writes 204,800 "
               "bytes of terrain over it only with --force\n"
            << "" << QStringList{"whole.png", "known.hm"};
        // The legend is read like the picture, so it is protected like it. Its contents are valid,
        // as another test shows, so only the choice of output can be at fault.
        QTest::newRow("import-map over its legend")
            << QStringList{"import-map", "--legend", "line1000.leg", "whole.png", "line1000.leg"} << 1
            << "quarnel: Cannot save \"line1000.leg\": it is the input file \"line1000.leg\", which is only read\n"
            << "" << QStringList{"line1000.leg", "whole.png"};
        // Arguments that are wrong in number are answered with the way to the command's own help,
        // not with the general one.
        QTest::newRow("import-map without its map")
            << QStringList{"import-map", "whole.png"} << 2
            << "quarnel: import-map takes PICTURE MAP, not 1 file names\nTry \"quarnel import-map --help\".\n"
            << "" << QStringList{"whole.png"};
        QTest::newRow("import-map --print-legend with files")
            << QStringList{"import-map", "--print-legend", "whole.png", "new.tm"} << 2
            << "quarnel: import-map --print-legend takes no file names, not 2\nTry \"quarnel import-map --help\".\n"
            << "new.tm" << QStringList{"whole.png"};
        // Standard input can be read through once only, so the second of the two would find
        // nothing left.
        QTest::newRow("import-map, both from standard input")
            << QStringList{"import-map", "--legend", "-", "-", "new.tm"} << 2
            << "quarnel: the picture and the legend cannot both come from standard input\n"
            << "new.tm" << QStringList{};
        QTest::newRow("export --bytes without --heights")
            << QStringList{"export", "--bytes", "both", "known.tm", "-o", "h.png"} << 2
            << "quarnel: --bytes chooses the height bytes that --heights writes; it needs --heights\n"
            << "h.png" << QStringList{"known.tm"};
        QTest::newRow("export --bytes of no kind")
            << QStringList{"export", "--heights", "--bytes", "third", "known.hm", "-o", "h.png"} << 2
            << "quarnel: --bytes takes first, second or both, not \"third\"\n"
            << "h.png" << QStringList{"known.hm"};
        QTest::newRow("a command without its files")
            << QStringList{"info"} << 2
            << "quarnel: info takes [--json] [--tiles DIR] FILE [FILE], not 0 file names\n"
               "Try \"quarnel info --help\".\n"
            << "" << QStringList{};
        // The option is named without its dashes in the message.
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << "quarnel: Unknown option 'bogus'.\nTry \"quarnel --help\".\n"
            << "" << QStringList{};
        QTest::newRow("an unknown command")
            << QStringList{"frobnicate"} << 2 << "quarnel: 'frobnicate' is not a command (see quarnel --help)\n"
            << "" << QStringList{};
        QTest::newRow("a mistyped command")
            << QStringList{"exprot", "known.tm"} << 2 << "quarnel: 'exprot' is not a command (see quarnel --help)\n"
            << "" << QStringList{"known.tm"};
        QTest::newRow("export without its picture")
            << QStringList{"export", "known.tm"} << 2 << "quarnel: export needs the picture to write: -o OUT.png\n"
            << "" << QStringList{"known.tm"};
        // 0 and 65 are the nearest values outside the range of 1 to 64.
        QTest::newRow("export at 0 pixels a cell")
            << QStringList{"export", "known.tm", "-o", "big.png", "--scale", "0"} << 2
            << "quarnel: --scale takes a whole number of pixels a cell from 1 to 64, not \"0\"\n"
            << "big.png" << QStringList{"known.tm"};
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
        // A single word that names no file is taken for a mistyped command. A second name is
        // different: there the editor is already meant, and a missing file is passed on to it, as
        // the_editor_is_given_its_files shows.
        QTest::newRow("the editor, a missing first file")
            << QStringList{"missing.tm"} << 2 << "quarnel: 'missing.tm' is not a command (see quarnel --help)\n"
            << "" << QStringList{};
        QTest::newRow("the editor, two height files")
            << QStringList{"known.hm", "heights.tm"} << 2
            << "quarnel: \"known.hm\" and \"heights.tm\" are both height files; give one map file and one height "
               "file\n"
            << "" << QStringList{"known.hm", "heights.tm"};
        QTest::newRow("the editor, a file of no kind")
            << QStringList{"known.tm", "odd.bin"} << 2 << "quarnel: " + odd + "\n"
            << "" << QStringList{"known.tm", "odd.bin"};
    }
    // Runs one row of the table. The whole message is compared, not a part of it, so even a stray
    // line from a library fails the row.
    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, not_written);
        QFETCH(QStringList, inputs);
        const Result r = run(arguments, inputs);
        // The program's message alone: nothing of a decoder's own.
        QCOMPARE(r.err, message);
        QCOMPARE(r.status, status);
        // A failed command leaves standard output empty, so a script that reads it is not handed
        // half a result.
        QCOMPARE(r.out, QString());
        QCOMPARE(r.changed, QStringList());
        // A row with an empty name has no such file to look for.
        if (!not_written.isEmpty())
            QVERIFY2(!QFileInfo::exists(path(not_written)), qPrintable(not_written));
    }

#ifndef _WIN32
    // (Saves on Windows keep no copy beside the file, and look for none.)
    // A map whose save in place was interrupted, the copy of its old contents beside it: info reads
    // it as it is and says so on the error stream, leaving both files as they are.
    void info_tells_of_an_interrupted_save()
    {
        QVERIFY(QFile::copy(path("known.tm"), path("interrupted.tm")));
        // The copy is all sea, unlike the file beside it, so a report made from the wrong one of
        // the two would count other cells. Its name is the file's with a dot in front and ".~old"
        // behind.
        QVERIFY(write_file(path(".interrupted.tm.~old"), QByteArray(map_file_size, char(130))));
        // Both files are inputs here: info must neither finish the interrupted save nor clear the
        // copy away.
        const Result r = run({"info", "interrupted.tm"}, {"interrupted.tm", ".interrupted.tm.~old"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Map \"interrupted.tm\": 204,800 bytes.\n")));
        // The warning goes to the error stream and the status stays 0, since the report itself
        // could be made.
        QCOMPARE(r.err, QStringLiteral("quarnel: \"interrupted.tm\" may hold part old, part new contents: a save of "
                                       "it was interrupted, and a copy of what it held before stands beside it as "
                                       "\"./.interrupted.tm.~old\"\n"));
        QCOMPARE(r.changed, QStringList());
    }
#endif

#ifndef _WIN32
    // (libfiu's wrappers are for POSIX systems.)
    // A picture written on a disk that does not confirm it (every sync failing, made so by libfiu's
    // wrappers, loaded as fiu-run loads them) is told, with status 1, and the old picture stays as
    // it was, with nothing beside it.
    void pictures_on_a_failing_disk_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("export") << QStringList{"export", "known.tm", "-o", "old.png"} << 1;
        QTest::newRow("export, heights") << QStringList{"export", "--heights", "known.hm", "-o", "old.png"} << 1;
        // The map is compared with itself, which by itself would end with 0, so the 2 tells of the
        // picture alone.
        QTest::newRow("diff, picture") << QStringList{"diff", "known.tm", "known.tm", "--png", "old.png"} << 2;
    }
    void pictures_on_a_failing_disk()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const QString wrappers = QStringLiteral("/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so");
        // A library that is not there would only draw a complaint from the loader, and the run
        // would go on without failing syncs, so the test is skipped instead.
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/fiu/fiu_posix_preload.so")))
            QSKIP("libfiu's POSIX wrappers (Debian's fiu-utils) are not installed");
        // Each row starts with a new folder: QFile::copy does not replace a file, so leftovers
        // would make the copies below fail. On the first row there is no folder yet, which counts
        // as removed.
        QVERIFY(QDir(path("failing")).removeRecursively());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("failing")));
        QVERIFY(QFile::copy(path("known.tm"), path("failing/known.tm")));
        QVERIFY(QFile::copy(path("known.hm"), path("failing/known.hm")));
        // Not a picture but a short text, so that any write to the file shows in the comparison at
        // the end.
        QVERIFY(write_file(path("failing/old.png"), "the old picture"));
        // A copy, so that the failing wrappers are loaded into this one program and not into those
        // that run starts later.
        QProcessEnvironment environment = environment_;
        // A sanitizer's runtime has to stay the first library loaded.
        QString preload = wrappers;
        // Finds out whether this test was itself built with the address sanitizer, and from which
        // shared library its start function comes. Where that is not a libasan file, the wrappers
        // are loaded alone.
        Dl_info info{};
        if (void* asan = ::dlsym(RTLD_DEFAULT, "__asan_init");
            asan != nullptr && ::dladdr(asan, &info) != 0 && std::strstr(info.dli_fname, "libasan") != nullptr)
            preload = QString::fromLocal8Bit(info.dli_fname) + ' ' + preload;
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
        // Makes each of the sync calls fail with error 5, which is the "Input/output error" in the
        // message expected below.
        environment.insert(QStringLiteral("FIU_ENABLE"), QStringLiteral("enable name=posix/io/sync/*,failinfo=5"));
        environment.insert(QStringLiteral("FIU_CTRL_FIFO"), QString());
        // Started by hand and not through run, because the working folder is the one made for this
        // row.
        QProcess process;
        process.setWorkingDirectory(path("failing"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUARNEL_EXECUTABLE), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("quarnel: Cannot save \"old.png\": the disk did not confirm the new contents: "
                                "Input/output error\n"));
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(read_file(path("failing/old.png")), QByteArray("the old picture"));
        // Hidden files are listed as well, so a temporary file left beside the picture would
        // appear here whatever its name. The list comes sorted by name.
        QCOMPARE(QDir(path("failing")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"known.hm", "known.tm", "old.png"}));
    }

#endif

    // A file tells its kind by its size, whatever its name says, or by its name at another size.
    void files_are_told_by_their_size()
    {
        // The same 409,600 bytes as the first part of known.hm, under the name of a map and with
        // no option to help.
        const Result heights = run({"info", "heights.tm"}, {"heights.tm"});
        QCOMPARE(heights.err, QString());
        QCOMPARE(heights.status, 0);
        QCOMPARE(heights.out, QStringLiteral("Heights \"heights.tm\": 409,600 bytes.\n"
                                             "First height bytes: lowest 0, highest 255.\n"
                                             "Second height bytes: lowest 0, highest 9.\n"
                                             "Cells by height (first byte):\n"
                                             "   Height    Cells\n"
                                             "        0  204,699\n"
                                             "        7      100\n"
                                             "      255        1\n"));
        // The map and the heights in either order, the map's name lying too.
        const Result both = run({"info", "heights.tm", "map.hm"});
        QCOMPARE(both.status, 0);
        // The map is reported first whichever file was named first.
        QVERIFY(both.out.startsWith("Map \"map.hm\": 204,800 bytes.\n"));
        QVERIFY(both.out.contains("\nHeights \"heights.tm\": 409,600 bytes.\n"));

        // Height files compared as height files, whatever their names.
        QByteArray other = known_heights().left(elevation_file_size);
        other[1280 * 9 + 2 * 10 - 2] = 50;  // cell (10, 10), first byte: 0 before
        // This name ends in neither .tm nor .hm, so nothing but its size makes it a height file.
        QVERIFY(write_file(path("other.tm.orig"), other));
        const Result diff = run({"diff", "heights.tm", "other.tm.orig"}, {"heights.tm", "other.tm.orig"});
        QCOMPARE(diff.err, QString());
        QCOMPARE(diff.status, 1);
        // A single difference is told in the singular.
        QCOMPARE(diff.out, QStringLiteral("1 height byte differs\n(10, 10) first: 0 -> 50\n"));
        QCOMPARE(diff.changed, QStringList());

        // At another size the name tells: a longer map is a map.
        QVERIFY(write_file(path("long.tm"), known_map() + QByteArray(10, 1)));
        // 204,810 bytes is no kind's size, so the name decides. The ten bytes past the map are not
        // compared, which leaves no difference.
        const Result map = run({"diff", "long.tm", "known.tm"});
        QCOMPARE(map.err, QString());
        QCOMPARE(map.out, QStringLiteral("0 cells differ\n"));
        // --map and --heights say what names and sizes cannot.
        QVERIFY(write_file(path("long.bin"), known_map() + QByteArray(10, 1)));
        // Neither the size nor the name of long.bin tells, so this works only through --map.
        QCOMPARE(run({"diff", "--map", "long.bin", "map.hm"}).out, QStringLiteral("0 cells differ\n"));

        // import-heights writes over a map only when told to.
        QVERIFY(write_file(path("forced.tm"), known_map()));
        const Result forced = run({"import-heights", "--force", "whole.png", "forced.tm"});
        QCOMPARE(forced.err, QString());
        QCOMPARE(forced.status, 0);
        // The file has grown from 204,800 bytes to the full size of a height file.
        QCOMPARE(read_file(path("forced.tm")).size(), elevation_file_size);
    }

    // What --json says of sizes and height bytes that the fixture's files do not show.
    void info_json_fields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");  // the path to the value, key by key
        QTest::addColumn<QJsonValue>("value");

        const QByteArray long_map = known_map() + QByteArray(10, 1);
        QByteArray fives(elevation_file_size, 0);
        // The odd offsets are the second bytes, so the first bytes stay 0 and the two halves of
        // the report cannot be mistaken for one another.
        for (int i = 1; i < elevation_file_size; i += 2)
            fives[i] = 5;
        QTest::newRow("the shape's number") << long_map << "long.tm" << QStringList{"format"} << QJsonValue(1);
        QTest::newRow("a map 10 bytes long: its size")
            << long_map << "long.tm" << QStringList{"map", "size"} << QJsonValue(204810);
        QTest::newRow("a map 10 bytes long: the bytes ignored")
            << long_map << "long.tm" << QStringList{"map", "ignored_bytes"} << QJsonValue(10);
        // A lowest value that is not 0, which known.hm cannot show because most of its second
        // bytes are 0.
        QTest::newRow("second bytes all 5: the lowest")
            << fives << "fives.hm" << QStringList{"heights", "second", "lowest"} << QJsonValue(5);
        QTest::newRow("second bytes all 5: the highest")
            << fives << "fives.hm" << QStringList{"heights", "second", "highest"} << QJsonValue(5);
        QTest::newRow("first bytes all 0: the highest")
            << fives << "fives.hm" << QStringList{"heights", "first", "highest"} << QJsonValue(0);
        // A null value in this column stands for a key that must not be there; the test turns it
        // into what a lookup of an absent key gives.
        QTest::newRow("heights alone: no map") << fives << "fives.hm" << QStringList{"map"} << QJsonValue();
    }
    void info_json_fields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        QFETCH(QJsonValue, value);
        QVERIFY(write_file(path(name), bytes));
        const Result r = run({"info", "--json", name});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QJsonValue got = QJsonDocument::fromJson(r.bytes).object();
        // Goes one level down for each key. A key that is not there gives an undefined value, and
        // going on from that gives undefined again, so a wrong path ends in a failed comparison
        // and not in a crash.
        for (const QString& key : keys)
            got = got.toObject().value(key);
        // An absent key and a key with the value null are two things in JSON. Heights alone have
        // to leave "map" out and not write it as null.
        QCOMPARE(got, value.isNull() ? QJsonValue(QJsonValue::Undefined) : value);
    }

    // "-": the picture on standard output, or read from standard input.
    void standard_streams()
    {
        const Result to_file = run({"export", "known.tm", "-o", "overview2.png"});
        QCOMPARE(to_file.status, 0);
        const Result out = run({"export", "known.tm", "-o", "-"});
        QCOMPARE(out.err, QString());
        QCOMPARE(out.status, 0);
        // The very bytes of the file, so nothing else may be mixed in with the picture on standard
        // output.
        QCOMPARE(out.bytes, read_file(path("overview2.png")));

        // diff's picture on standard output stands in for its list; the status still tells.
        const Result marks = run({"diff", "--png", "-", "known.tm", "map.hm"});
        QCOMPARE(marks.err, QString());
        QCOMPARE(marks.status, 0);
        QImage picture;
        // The stream must be a whole PNG: had the list been printed too, its text would stand in
        // the same bytes. The two maps are equal, so no cell is red.
        QVERIFY(picture.loadFromData(marks.bytes, "PNG"));
        const QString difference
            = first_difference(picture.convertToFormat(QImage::Format_RGB32), expected_overview(known_map()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        QFile::remove(path("from-input.hm"));
        const Result in = run({"import-heights", "-", "from-input.hm"}, {}, {.input = path("whole.png")});
        QCOMPARE(in.err, QString());
        QCOMPARE(in.status, 0);
        QFile::remove(path("from-file.hm"));
        QCOMPARE(run({"import-heights", "whole.png", "from-file.hm"}).status, 0);
        QCOMPARE(read_file(path("from-input.hm")), read_file(path("from-file.hm")));
        // The file written just before is the target again and an input to be checked, so a failed
        // import must not touch it. The messages call the source "standard input" instead of "-".
        const Result broken
            = run({"import-heights", "-", "from-input.hm"}, {"from-input.hm"}, {.input = path("bad.png")});
        QCOMPARE(broken.status, 1);
        QCOMPARE(broken.err, QStringLiteral("quarnel: Cannot read the picture \"standard input\": Unsupported image "
                                            "format\n"));
        QCOMPARE(broken.changed, QStringList());

        // import-map reads its picture, or its legend, from standard input as from a file.
        QVERIFY(write_file(path("red.leg"), "#FF0000 45 N\n#006400 39 E\n"));
        // whole.png is Qt's dark green, #008000. Its distance to #006400 is 28 x 28 = 784 and to
        // #FF0000 it is 255 x 255 + 128 x 128 = 81,409, so every cell takes the second row.
        QCOMPARE(run({"import-map", "--legend", "red.leg", "whole.png", "map-from-file.tm"}).status, 0);
        const QByteArray terrain = read_file(path("map-from-file.tm"));
        QCOMPARE(terrain, QByteArray(map_file_size, char(code_of(39, 2))));
        const Result picture_in
            = run({"import-map", "--legend", "red.leg", "-", "map-from-input.tm"}, {}, {.input = path("whole.png")});
        QCOMPARE(picture_in.err, QString());
        QCOMPARE(picture_in.status, 0);
        QCOMPARE(read_file(path("map-from-input.tm")), terrain);
        // Removed so that the next run has to make the map itself from the legend on standard
        // input.
        QFile::remove(path("map-from-input.tm"));
        const Result legend_in
            = run({"import-map", "--legend", "-", "whole.png", "map-from-input.tm"}, {}, {.input = path("red.leg")});
        QCOMPARE(legend_in.err, QString());
        QCOMPARE(legend_in.status, 0);
        QCOMPARE(read_file(path("map-from-input.tm")), terrain);
        const Result bad_in = run({"import-map", "--legend", "-", "whole.png", "map-from-input.tm"},
                                  {"map-from-input.tm"}, {.input = path("element69.leg")});
        QCOMPARE(bad_in.status, 1);
        QCOMPARE(bad_in.err, QStringLiteral("quarnel: Cannot read the legend \"standard input\": line 1: the element "
                                            "\"69\" is not a number from 1 to 68\n"));
        QCOMPARE(bad_in.changed, QStringList());
    }

    // Results that cannot be written are a failure, told on standard error.
    void a_full_standard_output_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString full = "quarnel: cannot write to standard output: No space left on device\n";
        QTest::newRow("info") << QStringList{"info", "known.tm", "known.hm"} << 1 << full;
        QTest::newRow("info --json") << QStringList{"info", "--json", "known.tm"} << 1 << full;
        QTest::newRow("--help") << QStringList{"--help"} << 1 << full;
        QTest::newRow("--version") << QStringList{"--version"} << 1 << full;
        QTest::newRow("a command's --help") << QStringList{"export", "--help"} << 1 << full;
        // The maps are equal, so the status of 2 comes from the list that could not be written.
        QTest::newRow("diff") << QStringList{"diff", "known.tm", "map.hm"} << 2 << full;
        QTest::newRow("diff's --help") << QStringList{"diff", "--help"} << 2 << full;
        // A picture that cannot be written is told as a failed save, in the words used for a file,
        // where text that cannot be written has the message above.
        QTest::newRow("export -o -") << QStringList{"export", "known.tm", "-o", "-"} << 1
                                     << "quarnel: Cannot save \"standard output\": No space left on device\n";
        QTest::newRow("diff --png -") << QStringList{"diff", "--png", "-", "known.tm", "map.hm"} << 2
                                      << "quarnel: Cannot save \"standard output\": No space left on device\n";
    }
    void a_full_standard_output()
    {
        if (!full_device_exists())
            QSKIP("/dev/full is not a character device here");
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Only the output goes to the full device. The error stream stays a pipe, or the message
        // could not be read back.
        const Result r = run(arguments, {}, {.output = QStringLiteral("/dev/full")});
        QCOMPARE(r.err, message);
        QCOMPARE(r.status, status);
    }

#ifndef _WIN32
    // (Windows has no pseudo-terminals, and always the desktop for a display.)
    // Progress shows on standard error while it is a terminal, and never with --quiet.
    void progress_on_a_terminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("shown");
        // The program ends its progress with a plain line feed; the terminal puts the carriage
        // return before it. The one in front lets each new figure write over the last.
        QTest::newRow("export") << QStringList{"export", "--scale", "8", "known.tm", "-o", "p.png"}
                                << "\rquarnel: writing \"p.png\": 100%\r\n";
        QTest::newRow("import-heights") << QStringList{"import-heights", "whole.png", "p.hm"}
                                        << "\rquarnel: reading \"whole.png\": 100%\r\n";
        QTest::newRow("import-map") << QStringList{"import-map", "whole.png", "p.tm"}
                                    << "\rquarnel: reading \"whole.png\": 100%\r\n";
        QTest::newRow("export, quiet") << QStringList{"export", "--quiet", "known.tm", "-o", "p.png"} << "";
        QTest::newRow("import-map, quiet") << QStringList{"import-map", "--quiet", "whole.png", "p.tm"} << "";
        QTest::newRow("import-heights, quiet") << QStringList{"import-heights", "-q", "whole.png", "p.hm"} << "";
    }
    void progress_on_a_terminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, shown);
        // Opens the test's side of a new pseudo-terminal, without making it the terminal that
        // controls the test itself.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0);
        // Both calls have to come before the other side can be opened, which run does by its name.
        QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        // Copied into a string at once, because ptsname may use the same memory again on its next
        // call.
        const QString side = QString::fromLocal8Bit(::ptsname(terminal));
        const Result r = run(arguments, {}, {.error = side});
        QCOMPARE(r.status, 0);
        // What the program wrote is waiting on the terminal's other side.
        QByteArray seen;
        ::fcntl(terminal, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        // Ends at the first read that brings nothing. Since the terminal was set not to block, an
        // empty one gives an error here instead of a wait for more.
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, n);
        ::close(terminal);
        const QString text = QString::fromUtf8(seen);
        // Quiet runs must leave no byte at all. For the others only the end is compared, since the
        // steps shown before 100% may vary.
        if (shown.isEmpty())
            QCOMPARE(text, QString());
        else
            QVERIFY2(text.endsWith(shown), qPrintable(text));
    }

    // With no display the editor says what it needs and which commands need none, before any
    // window is made.
    void the_editor_needs_a_display_data()
    {
        QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; empty: not set
        QTest::newRow("no platform named") << "";
        QTest::newRow("X11 named") << "xcb";
        QTest::newRow("Wayland named") << "wayland";
    }
    void the_editor_needs_a_display()
    {
        QFETCH(QString, platform);
        // The copy already lacks DISPLAY and WAYLAND_DISPLAY, so whichever platform a row names
        // has nothing to connect to.
        QProcessEnvironment environment = environment_;
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        const Result r = run({"known.tm", "known.hm"}, {"known.tm", "known.hm"}, {.environment = environment});
        QCOMPARE(r.err, QStringLiteral("quarnel: the editor needs a display, and there is none to open; the commands "
                                       "info, diff, export, import-heights and import-map need none\n"));
        // The status is 2, and both files are compared afterwards to show that a start that fails
        // leaves them alone.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.changed, QStringList());
    }
#endif

    // quarnel [--tiles DIR] [FILE [FILE]]: what the editor is asked to start with.
    void the_editor_is_given_its_files_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("heights");
        QTest::newRow("map and heights") << QStringList{"known.tm", "known.hm"} << "known.tm"
                                         << "known.hm";
        QTest::newRow("heights and map") << QStringList{"known.hm", "known.tm"} << "known.tm"
                                         << "known.hm";
        QTest::newRow("names that lie") << QStringList{"map.hm", "heights.tm"} << "map.hm"
                                        << "heights.tm";
        QTest::newRow("heights alone") << QStringList{"heights.tm"} << ""
                                       << "heights.tm";
        // A file that does not exist has no size to go by, so the name places it. It is passed on
        // all the same, and the editor tells of the failure when it reads it.
        QTest::newRow("a missing second file, by its name") << QStringList{"known.tm", "gone.hm"} << "known.tm"
                                                            << "gone.hm";
    }
    void the_editor_is_given_its_files()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, map);
        QFETCH(QString, heights);
        // The in-process command line sees the files as the program would in the test folder.
        const QString here = QDir::currentPath();
        // The current folder belongs to the whole process. It is set back before the first
        // comparison of results, because QCOMPARE leaves the function when it fails and the later
        // tests would then run in the wrong folder.
        QVERIFY(QDir::setCurrent(dir_.path()));
        QByteArrayList words{"quarnel", "--tiles", QFile::encodeName(path("tiles"))};
        for (const QString& f : files)
            words << QFile::encodeName(f);
        // The pointers lead into the byte arrays of `words`, so that list must stay alive and
        // unchanged until the call has returned.
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        int argc = static_cast<int>(argv.size());
        cli::EditorRequest request;
        const std::optional<int> status = cli::CommandLine::run_without_display(argc, argv.data(), request);
        QVERIFY(QDir::setCurrent(here));
        // No status means that the command line did not finish the run by itself and the editor is
        // to start with what the request holds.
        QCOMPARE(status, std::nullopt);
        QCOMPARE(request.tiles, path("tiles"));
        QCOMPARE(request.map, map);
        QCOMPARE(request.heights, heights);
    }

    // Qt's own options are left for QApplication, which takes them out before the editor reads its
    // arguments.
    void qt_options_are_left_to_qt()
    {
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        // "-platform offscreen" is an option with a value of Qt's own. Taken for the editor's, it
        // would be an unknown option, and its value would be a file name.
        QByteArrayList qt_words{"quarnel", "-platform", "offscreen", "known.tm"};
        std::vector<char*> qt_argv;
        for (QByteArray& w : qt_words)
            qt_argv.push_back(w.data());
        int argc = static_cast<int>(qt_argv.size());
        cli::EditorRequest later;
        const std::optional<int> first = cli::CommandLine::run_without_display(argc, qt_argv.data(), later);
        // Stands in for the moment after QApplication has taken its options out: the arguments are
        // given without them, and the same request is filled from what is left.
        const std::optional<int> second = cli::CommandLine::run_with_application({"quarnel", "known.tm"}, later);
        QVERIFY(QDir::setCurrent(here));
        QCOMPARE(first, std::nullopt);
        QCOMPARE(second, std::nullopt);
        QCOMPARE(later.map, QStringLiteral("known.tm"));
        QCOMPARE(later.heights, QString());
    }

    // The files named at start-up are read as the Open dialogs read them: into the map and the
    // heights, with what went wrong in the same "Error" boxes.
    void the_editor_reads_its_files_at_start()
    {
        const auto window = started_window();
        // Set up before any file is read, so that it sees each box that the reads bring up.
        MessageBoxWatch boxes;
        window->read_files(path("known.tm"), path("known.hm"));
        QCOMPARE(boxes.count(), 0);
        // Cells are counted from 1: (2, 2) lies in the run of ten cells of code 1 in the second
        // row. Code 1 is shared by several elements, and its picture is 391.gif.
        QCOMPARE(window->state().terrain.cell(2, 2).code, 1);
        QCOMPARE(window->state().terrain.cell(2, 2).picture.text(), std::string_view("391.gif"));
        QCOMPARE(window->state().elevation.first(640, 320), 255);
        QCOMPARE(window->state().map_saved, 1);
        // Each read is a step of the history, and the flags are measured against what it read.
        QCOMPARE(window->history().stack().count(), 2);
        QCOMPARE(window->history().stack().undoText(), QStringLiteral("Open elevation"));
        window->history().undo();
        window->history().redo();
        // After one step back and one forward the heights are again what was read from the file,
        // and so count as saved.
        QCOMPARE(window->state().elevation_saved, 1);

        const QString missing = path("missing.hm");
        // Both files are bad in different ways, and the first failure must not keep the second
        // from being tried: two boxes are expected, the map's before the heights'.
        window->read_files(path("short.tm"), missing);
        // Tries again for a while as events are handled, since a box may come up only after
        // read_files has returned.
        QTRY_COMPARE(boxes.count(), 2);
        QVERIFY(boxes.only_error_boxes());
        QCOMPARE(boxes.seen().at(0).text, "The file \"" + QDir::toNativeSeparators(path("short.tm"))
                                              + "\" holds 100 bytes where 204,800 are needed.");
        QCOMPARE(boxes.seen().at(1).text,
                 "Cannot open \"" + QDir::toNativeSeparators(missing) + "\": " + no_such_file());
        // A refused file changes nothing.
        QCOMPARE(window->state().terrain.cell(2, 2).code, 1);
        // The last height of the file read earlier is still there, so a missing file does not
        // clear the heights.
        QCOMPARE(window->state().elevation.first(640, 320), 255);
    }
};

// Makes the application object before the slots run, which the test that opens a main window in
// this process cannot do without.
QTEST_MAIN(CliTest)
#include "test_cli.moc"
