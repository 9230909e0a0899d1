// Which of the game's two files a file is: by its size first, whatever its name says, then by its
// name's ending; otherwise the reason names the file and its size. (POSIX only: a FIFO.)

#include "files/GameFileKind.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quarnel;
using namespace quarnel::test;

// Checks game_file_kind() against a table of names and sizes. Qt Test runs kinds_data() to fill
// the table, then kinds() once for each row, which sets up the path in a temporary folder the rows
// share and compares the guessed kind and reason with the row's. Registering the enum as a
// meta-type lets it be a column. The files hold one repeated byte, so the expected kinds rest on
// size and name alone.
Q_DECLARE_METATYPE(GameFileKind)

class TestGameFileKind : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");  // -1: a FIFO; -2: nothing there
        QTest::addColumn<GameFileKind>("kind");
        QTest::addColumn<QString>("reason");
        const QString neither = ", and its name ends in neither .tm nor .hm";
        QTest::newRow("a map's size, named as heights") << "a.hm" << qint64{204800} << GameFileKind::map << "";
        QTest::newRow("a height file's size, named as a map")
            << "b.tm" << qint64{409600} << GameFileKind::heights << "";
        QTest::newRow("a map's size, any name") << "EAW.tm.orig" << qint64{204800} << GameFileKind::map << "";
        // Ten bytes over 204800, so the size settles nothing and the ending must, in capitals too.
        QTest::newRow("a longer map, by its name") << "long.TM" << qint64{204810} << GameFileKind::map << "";
        QTest::newRow("a short height file, by its name") << "short.Hm" << qint64{100} << GameFileKind::heights << "";
#ifndef _WIN32
        QTest::newRow("a FIFO, by its name") << "fifo.hm" << qint64{-1} << GameFileKind::heights << "";
#endif
        QTest::newRow("nothing there, by its name") << "gone.tm" << qint64{-2} << GameFileKind::map << "";
        // One byte over 409600 is no match, and .bin does not help; kinds() puts the path in for
        // %1.
        QTest::newRow("neither size nor name")
            << "odd.bin" << qint64{409601} << GameFileKind::unknown
            << "cannot tell whether \"%1\" is a map or a height file: it is 409,601 bytes, where a map has 204,800 "
               "and a height file 409,600"
                   + neither;
#ifndef _WIN32
        QTest::newRow("a FIFO of no name") << "fifo" << qint64{-1} << GameFileKind::unknown
                                           << "cannot tell whether \"%1\" is a map or a height file: it is not a "
                                              "regular file but a FIFO"
                                                  + neither;
#endif
        QTest::newRow("nothing there, of no name")
            << "gone" << qint64{-2} << GameFileKind::unknown
            << "cannot tell whether \"%1\" is a map or a height file: it does not exist" + neither;
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(GameFileKind, kind);
        QFETCH(QString, reason);
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(name);
        // Clears the name first: mkfifo fails on a path that exists, and a size of -2 makes
        // nothing below, so the path must be absent.
        QFile::remove(path);
#ifndef _WIN32
        if (size == -1)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        if (size >= 0)
            QVERIFY(write_file(path, QByteArray(size, 1)));
        const GameFileGuess guess = game_file_kind(path);
        QCOMPARE(guess.kind, kind);
        // A row with a known kind expects an empty reason, which has no %1 for arg() to fill.
        QCOMPARE(guess.reason, reason.isEmpty() ? QString() : reason.arg(QDir::toNativeSeparators(path)));
    }
};

QTEST_MAIN(TestGameFileKind)
#include "test_game_file_kind.moc"
