// Reading and saving the height file: layout, round trips, progress and the saved flag.

#include "files/ElevationFile.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgressRecorder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quarnel;
using namespace quarnel::test;

// Runs height files of 409,600 bytes through the reading and saving code and compares what comes
// out with what went in: the bytes, the cells they land on, the reported progress and the saved
// flags. A test prepares an EditorState with start_up, writes its input into the temporary folder
// or hands the bytes over directly, then looks at the state, the saved bytes and the recorded
// messages. The folder lasts for the whole run and is shared, so the tests keep apart by using
// file names of their own.
class ElevationFileTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void round_trip_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("codec_only");
        QTest::newRow("file") << 1u << false;
        QTest::newRow("file, other bytes") << 2u << false;
        QTest::newRow("codec") << 3u << true;
    }
    void round_trip()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, codec_only);
        const QByteArray bytes = random_bytes(seed, elevation_file_size);
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        if (codec_only) {
            QVERIFY(decode_heights(bytes, state.elevation));
            QCOMPARE(encode_heights(state.elevation).toByteArray(), bytes);
        } else {
            // Saves under a second name and then over the file that was read, so the bytes must
            // come back from a separate file and from one that already held them.
            QVERIFY(write_file(path("trip.hm"), bytes));
            QVERIFY(read_elevation_file(path("trip.hm"), state, none, messages));
            QVERIFY(write_elevation_file(path("trip copy.hm"), state, none, messages));
            QCOMPARE(read_file(path("trip copy.hm")), bytes);
            QVERIFY(write_elevation_file(path("trip.hm"), state, none, messages));
            QCOMPARE(read_file(path("trip.hm")), bytes);
        }
        QCOMPARE(messages.messages, QStringList());
        // The cast matters because char may be signed: byte 200 would then be -56 on one side and
        // 200 on the other, and equal bytes would not match.
        QVERIFY(std::equal(bytes.begin(), bytes.end(), state.elevation.bytes().begin(),
                           [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }));
    }

    void bytes_land_on_their_cells()
    {
        // Cells run along a row of 640 and then down, two bytes each, so cell (x, y) starts at ((y
        // - 1) * 640 + x - 1) * 2. That gives 1280 for (1, 2), and 409,599, the last byte, for the
        // second byte of (640, 320).
        QByteArray bytes(elevation_file_size, '\0');
        bytes[0] = char(7);
        bytes[1] = char(200);
        bytes[1280] = char(33);  // position 1,281: the first byte of cell (1, 2)
        bytes[1279] = char(44);  // the second byte of cell (640, 1)
        bytes[elevation_file_size - 1] = char(255);
        QVERIFY(write_file(path("layout.hm"), bytes));
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(read_elevation_file(path("layout.hm"), state, none, messages));
        QCOMPARE(int(state.elevation.first(1, 1)), 7);
        QCOMPARE(int(state.elevation.second(1, 1)), 200);
        QCOMPARE(int(state.elevation.first(1, 2)), 33);
        QCOMPARE(int(state.elevation.second(640, 1)), 44);
        QCOMPARE(int(state.elevation.second(640, 320)), 255);
        QCOMPARE(int(state.elevation.first(640, 320)), 0);
    }

    // Reading reports every byte's position, saving one value a cell (its first byte's), each as
    // one run; the cores report the same without a maximum of their own.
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
        const QByteArray bytes = random_bytes(9, elevation_file_size);
        QByteArray saved;
        bool read_ok = false;
        bool write_ok = false;
        if (through_path) {
            QVERIFY(write_file(path("progress.hm"), bytes));
            read_ok = read_elevation_file(path("progress.hm"), state, sink, messages);
        } else {
            read_ok = read_elevation(bytes, QStringLiteral("in"), state, sink, messages);
        }
        QVERIFY(read_ok);
        QCOMPARE(sink.text(), through_path ? expected_progress(410000.0f, 1, 1, 409600).text()
                                           : QStringLiteral("no max: 1..409600 step 1"));

        // Without this the text compared below would still hold the read's values.
        sink.clear();
        if (through_path) {
            write_ok = write_elevation_file(path("progress out.hm"), state, sink, messages);
            saved = read_file(path("progress out.hm"));
        } else {
            // Takes the place of a file: it copies the bytes, since a view owns nothing, and
            // reports success.
            const ByteSave keep = [&saved](QByteArrayView b) {
                saved = b.toByteArray();
                return FileSave{true, {}};
            };
            write_ok = write_elevation(keep, QStringLiteral("out"), state, sink, messages);
        }
        QVERIFY(write_ok);
        QCOMPARE(saved, bytes);
        // One value a cell: 204,800 values from 1 in steps of 2 end at 1 + 2 * 204,799 = 409,599.
        QCOMPARE(sink.text(), through_path ? expected_progress(410000.0f, 1, 2, 204800).text()
                                           : QStringLiteral("no max: 1..409599 step 2"));
        QCOMPARE(messages.messages, QStringList());
    }

    // Heights need no test for emptiness: start-up's zeros are saved like any others. Neither
    // operation touches the map or its flag.
    void saving_after_start_up_and_the_flags()
    {
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        // A snapshot puts 7 bytes a cell (colour, code, picture index) ahead of the heights and
        // flags, so this cut holds the map alone.
        const QByteArray map_before = snapshot(state).left(TerrainMap::cell_count * 7);
        QVERIFY(write_elevation_file(path("zeros.hm"), state, none, messages));
        QCOMPARE(read_file(path("zeros.hm")), QByteArray(elevation_file_size, '\0'));
        QCOMPARE(state.elevation_saved, std::int16_t(1));
        QCOMPARE(state.map_saved, std::int16_t(0));

        // A second state is needed because the save has already set the first one's flag to 1,
        // which would hide what a read does to it.
        EditorState fresh;
        start_up(fresh);
        QVERIFY(write_file(path("heights.hm"), random_bytes(5, elevation_file_size)));
        QVERIFY(read_elevation_file(path("heights.hm"), fresh, none, messages));
        QCOMPARE(fresh.elevation_saved, std::int16_t(0));
        QCOMPARE(fresh.map_saved, std::int16_t(0));
        QCOMPARE(snapshot(fresh).left(TerrainMap::cell_count * 7), map_before);
        QVERIFY(fresh.map_is_empty());
        QCOMPARE(messages.messages, QStringList());
    }

    // The 777 extra bytes are passed over without a message: the last cell takes byte 409,599, not
    // the last byte of the file.
    void longer_file_reads_its_first_bytes()
    {
        const QByteArray bytes = random_bytes(6, elevation_file_size + 777);
        QVERIFY(write_file(path("long.hm"), bytes));
        EditorState state;
        start_up(state);
        RecordingReporter messages;
        NullProgressSink none;
        QVERIFY(read_elevation_file(path("long.hm"), state, none, messages));
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(int(state.elevation.second(640, 320)), int(std::uint8_t(bytes[elevation_file_size - 1])));
    }
};

QTEST_APPLESS_MAIN(ElevationFileTest)
#include "test_elevation_file.moc"
