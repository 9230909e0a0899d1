// Reading and saving the tile map: what each byte becomes, round trips, progress and the saved flag.

#include "files/MapFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// The entry a byte stands for, by searching the constant table itself in its order: elements 1 to
// 68 and within each N, E, S, W.
std::optional<CodeMatch> search_table(std::uint8_t code)
{
    for (const ElementCatalogue::Row& row : ElementCatalogue::rows())
        for (int d = 0; d < 4; ++d)
            if (row.codes[static_cast<std::size_t>(d)] == code)
                return CodeMatch{row.element, d + 1};
    return std::nullopt;
}

QByteArray file_starting_with(const QByteArray& start, char rest)
{
    QByteArray bytes(map_file_size, rest);
    bytes.replace(0, start.size(), start);
    return bytes;
}

// A save that keeps the bytes it is given, as a disk that always works would.
ByteSave save_into(QByteArray& saved, int& calls)
{
    return [&saved, &calls](QByteArrayView bytes) {
        ++calls;
        saved = bytes.toByteArray();
        return FileSave{true, {}};
    };
}

}  // namespace

class MapFileTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every cell takes its byte as its code and the entry of the last byte so far that the table
    // knows; bytes before any known one take the entry the previous file ended with.
    void cells_follow_the_bytes_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("file") << 1u << false;
        QTest::newRow("decoded bytes") << 2u << true;
        QTest::newRow("file, other bytes") << 3u << false;
    }
    void cells_follow_the_bytes()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, decoded);
        EditorState state;
        start_up(state);
        // The previous file ends on element 20 facing W; the new one starts with unknown bytes.
        state.found_element = 20;
        state.found_direction = 4;
        QByteArray bytes = random_bytes(seed, map_file_size);
        bytes[0] = char(59);
        bytes[1] = char(255);
        bytes[2] = char(123);

        RecordingReporter messages;
        NullProgressSink none;
        bool ok = false;
        if (decoded) {
            ok = decode_map(bytes, state);
        } else {
            QVERIFY(write_file(path("cells.tm"), bytes));
            ok = read_map_file(path("cells.tm"), state, none, messages);
        }
        QVERIFY(ok);
        QCOMPARE(messages.messages, QStringList());

        CodeMatch current{20, 4};
        int unknown = 0;
        for (int i = 0; i < map_file_size; ++i) {
            const auto code = static_cast<std::uint8_t>(bytes[i]);
            if (const auto match = search_table(code))
                current = *match;
            else
                ++unknown;
            const TerrainCell& cell = state.terrain.cells()[static_cast<std::size_t>(i)];
            const CatalogueEntry& entry = state.catalogue.entry(current.direction, current.element);
            if (cell.code != code || !(cell.picture == entry.picture) || cell.colour() != entry.colour)
                QFAIL(qPrintable(QStringLiteral("cell %1 of the file differs").arg(i)));
        }
        QVERIFY(unknown > 1000);  // the random file does hold unknown codes
        QCOMPARE(state.found_element, std::int16_t(current.element));
        QCOMPARE(state.found_direction, std::int16_t(current.direction));
        QVERIFY(!state.map_is_empty());
        QVERIFY(state.map_is_filled());
    }

    void single_cells_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("found_element");
        QTest::addColumn<int>("found_direction");
        // The rest of each file is the unknown code 60, so the last match is in `start`.
        QTest::newRow("130 is sea facing S") << QByteArray("\x82") << 1 << 130 << "683.gif" << 0xC00000 << 68 << 3;
        QTest::newRow("60 first keeps its code, empty entry") << QByteArray("\x3c") << 1 << 60 << "" << 0 << 0 << 0;
        QTest::newRow("251 at position 2 repeats cell 1")
            << QByteArray("\x0a\xfb") << 2 << 251 << "11.gif" << 0x000000 << 1 << 1;
        QTest::newRow("base code 1 facing N is element 10")
            << QByteArray("\x01") << 1 << 1 << "391.gif" << 0x80FFFF << 10 << 1;
        QTest::newRow("base code 1 facing W is element 10")
            << QByteArray("\xc1") << 1 << 193 << "394.gif" << 0x80FFFF << 10 << 4;
        QTest::newRow("0 is element 30 facing N") << QByteArray(1, '\0') << 1 << 0 << "301.gif" << 0xC0FFC0 << 30 << 1;
        QTest::newRow("code 42 is element 5, not 6") << QByteArray("\x2a") << 1 << 42 << "51.gif" << 0 << 5 << 1;
    }
    void single_cells()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, x);
        QFETCH(int, code);
        QFETCH(QString, picture);
        QFETCH(int, colour);
        QFETCH(int, found_element);
        QFETCH(int, found_direction);
        EditorState state;
        start_up(state);
        const QByteArray bytes = file_starting_with(start, char(60));
        QVERIFY(decode_map(bytes, state));

        const TerrainCell& cell = state.terrain.cell(x, 1);
        QCOMPARE(int(cell.code), code);
        QCOMPARE(QString::fromLatin1(cell.picture.text()), picture);
        QCOMPARE(int(cell.colour()), colour);
        QCOMPARE(int(state.found_element), found_element);
        QCOMPARE(int(state.found_direction), found_direction);
        // The unknown bytes after it carry the same entry and keep their code.
        const TerrainCell& last = state.terrain.cell(640, 320);
        QCOMPARE(int(last.code), 60);
        QCOMPARE(QString::fromLatin1(last.picture.text()), picture);

        QCOMPARE(encode_map(state.terrain), bytes);
    }

    // The last match of one file decides the cells at the start of the next, and a refused read
    // leaves it alone.
    void found_entry_carries_across_files()
    {
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(write_file(path("first.tm"), file_starting_with(QByteArray("\x05\x82", 2), char(61))));
        QVERIFY(read_map_file(path("first.tm"), state, none, messages));
        QCOMPARE(state.found_element, std::int16_t(68));
        QCOMPARE(state.found_direction, std::int16_t(3));

        QVERIFY(write_file(path("short.tm"), QByteArray(100, '\x05')));
        QVERIFY(!read_map_file(path("short.tm"), state, none, messages));
        QCOMPARE(state.found_element, std::int16_t(68));

        QVERIFY(write_file(path("second.tm"), file_starting_with(QByteArray("\x3b\x3f\x4a", 3), char(62))));
        QVERIFY(read_map_file(path("second.tm"), state, none, messages));
        for (int x : {1, 2}) {
            QCOMPARE(QString::fromLatin1(state.terrain.cell(x, 1).picture.text()), QStringLiteral("683.gif"));
            QCOMPARE(state.terrain.cell(x, 1).colour(), 0xC00000);
        }
        QCOMPARE(int(state.terrain.cell(1, 1).code), 59);
        QCOMPARE(int(state.terrain.cell(2, 1).code), 63);
        QCOMPARE(QString::fromLatin1(state.terrain.cell(3, 1).picture.text()), QStringLiteral("12.gif"));
        QCOMPARE(state.found_element, std::int16_t(1));
        QCOMPARE(state.found_direction, std::int16_t(2));
        QCOMPARE(messages.messages.size(), 1);  // only the short file's
    }

    // Any file, unknown codes included, comes back byte for byte; so does saving over the file
    // it was read from.
    void round_trip_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {11u, 12u, 13u, 14u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void round_trip()
    {
        QFETCH(quint32, seed);
        const QByteArray bytes = random_bytes(seed, map_file_size);
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(write_file(path("trip.tm"), bytes));
        QVERIFY(read_map_file(path("trip.tm"), state, none, messages));
        QVERIFY(write_map_file(path("trip copy.tm"), state, none, messages));
        QCOMPARE(read_file(path("trip copy.tm")), bytes);
        QVERIFY(write_map_file(path("trip.tm"), state, none, messages));
        QCOMPARE(read_file(path("trip.tm")), bytes);

        // And through the codec alone, as the fuzz target takes it.
        EditorState other;
        start_up(other);
        QVERIFY(decode_map(bytes, other));
        QCOMPARE(encode_map(other.terrain), bytes);
        QCOMPARE(messages.messages, QStringList());
    }

    // Reading and saving report every position once, as one run, against their own maximum; the
    // cores report the same without a maximum of their own.
    void progress_data()
    {
        QTest::addColumn<bool>("through_path");
        QTest::newRow("file") << true;
        QTest::newRow("cores") << false;
    }
    void progress()
    {
        QFETCH(bool, through_path);
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        ProgressRecorder sink;
        const QByteArray bytes = random_bytes(21, map_file_size);
        QByteArray saved;
        int saves = 0;
        bool read_ok = false;
        bool write_ok = false;
        if (through_path) {
            QVERIFY(write_file(path("progress.tm"), bytes));
            read_ok = read_map_file(path("progress.tm"), state, sink, messages);
        } else {
            read_ok = read_map(bytes, QStringLiteral("in"), state, sink, messages);
        }
        QVERIFY(read_ok);
        QCOMPARE(sink.text(), through_path ? expected_progress(205000.0f, 1, 1, 204800).text()
                                           : QStringLiteral("no max: 1..204800 step 1"));

        sink.clear();
        if (through_path) {
            write_ok = write_map_file(path("progress out.tm"), state, sink, messages);
            saved = read_file(path("progress out.tm"));
        } else {
            write_ok = write_map(save_into(saved, saves), QStringLiteral("out"), state, sink, messages);
        }
        QVERIFY(write_ok);
        QCOMPARE(saved, bytes);
        QCOMPARE(sink.text(), through_path ? expected_progress(206000.0f, 1, 1, 204800).text()
                                           : QStringLiteral("no max: 1..204800 step 1"));
        QCOMPARE(messages.messages, QStringList());
    }

    void saved_flag()
    {
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(write_file(path("flag.tm"), random_bytes(31, map_file_size)));
        QVERIFY(read_map_file(path("flag.tm"), state, none, messages));
        QCOMPARE(state.map_saved, std::int16_t(0));
        QVERIFY(write_map_file(path("flag.tm"), state, none, messages));
        QCOMPARE(state.map_saved, std::int16_t(1));
        QCOMPARE(state.elevation_saved, std::int16_t(0));
        QVERIFY(read_map_file(path("flag.tm"), state, none, messages));
        QCOMPARE(state.map_saved, std::int16_t(1));
    }

    void nothing_to_save_data()
    {
        QTest::addColumn<bool>("file_exists");
        QTest::addColumn<int>("saved_before");
        QTest::newRow("new file") << false << 0;
        QTest::newRow("existing file, flag set") << true << 1;
    }
    void nothing_to_save()
    {
        QFETCH(bool, file_exists);
        QFETCH(int, saved_before);
        EditorState state;
        start_up(state);
        state.map_saved = std::int16_t(saved_before);
        // Cells elsewhere do not count: only cell (1, 1) says whether anything was laid.
        state.apply_element_to_cell(2, 1, 1, 39);
        const QString target = path(file_exists ? "kept.tm" : "never.tm");
        const QByteArray old = random_bytes(41, 1000);
        if (file_exists)
            QVERIFY(write_file(target, old));
        RecordingReporter messages;
        ProgressRecorder sink;
        QVERIFY(!write_map_file(target, state, sink, messages));
        QCOMPARE(messages.messages, QStringList{QStringLiteral("There is nothing to save")});
        QCOMPARE(sink.text(), QStringLiteral("max 206000"));
        QCOMPARE(int(state.map_saved), saved_before);
        QCOMPARE(QFile::exists(target), file_exists);
        if (file_exists)
            QCOMPARE(read_file(target), old);

        // The refusal comes before any save is tried.
        QByteArray saved;
        int saves = 0;
        QVERIFY(!write_map(save_into(saved, saves), QStringLiteral("out"), state, sink, messages));
        QCOMPARE(saves, 0);
        QCOMPARE(messages.messages.size(), 2);
    }

    // A laid cell (1, 1) is enough: the rest is saved as it stands, never-laid cells as 0.
    void partly_laid_map_is_saved_whole()
    {
        EditorState state;
        start_up(state);
        state.apply_element_to_cell(1, 1, 2, 39);  // code 65
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(write_map_file(path("partly.tm"), state, none, messages));
        QByteArray expected(map_file_size, '\0');
        expected[0] = char(65);
        QCOMPARE(read_file(path("partly.tm")), expected);
        QCOMPARE(state.map_saved, std::int16_t(1));
    }

    void new_map_saves_sea()
    {
        EditorState state;
        start_up(state);
        NullProgressSink none;
        state.fill_new_map(none);
        RecordingReporter messages;
        QVERIFY(write_map_file(path("sea.tm"), state, none, messages));
        QCOMPARE(read_file(path("sea.tm")), QByteArray(map_file_size, char(130)));
    }

    void longer_file_reads_its_first_bytes()
    {
        const QByteArray bytes = random_bytes(51, map_file_size + 5000);
        QVERIFY(write_file(path("long.tm"), bytes));
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        ProgressRecorder sink;
        QVERIFY(read_map_file(path("long.tm"), state, sink, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(sink.text(), expected_progress(205000.0f, 1, 1, 204800).text());
        QCOMPARE(int(state.terrain.cell(640, 320).code), int(std::uint8_t(bytes[map_file_size - 1])));
    }
};

QTEST_APPLESS_MAIN(MapFileTest)
#include "test_map_file.moc"
