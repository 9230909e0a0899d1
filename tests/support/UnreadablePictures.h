#pragma once

// The pictures every reader of pictures must refuse with its reason, as rows of a data-driven test.

#include "tests/support/Files.h"
#include "tests/support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace quarnel::test {

// Adds the columns "name" (a file in `folder`) and "reason" (the refusal's words), and a row for
// each picture that cannot be read, made in `folder`: `whole` (a PNG that can be read) cut short
// after `cut` bytes, a bomb (picture_bomb), a file of 300 MiB (sparse, taking no room) and, off
// Windows, "fifo.png", which the test makes as the row runs (UnwrittenFifo). False when a file
// could not be made.
inline bool add_unreadable_picture_rows(const QString& folder, const QByteArray& whole, int cut)
{
    const QDir dir(folder);
    if (!write_file(dir.filePath(QStringLiteral("cut.png")), whole.left(cut))
        || !write_file(dir.filePath(QStringLiteral("bomb.png")), picture_bomb()))
        return false;
    QFile huge(dir.filePath(QStringLiteral("huge.png")));
    if (!huge.open(QIODevice::WriteOnly) || !huge.resize(300 << 20))
        return false;
    huge.close();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << "cut.png"
                               << "it ends before its picture does";
    QTest::newRow("a bomb") << "bomb.png"
                            << "it is 100000 x 100000 pixels, more than the 33554432 pixels a picture may have";
    QTest::newRow("huge") << "huge.png"
                          << "it is 314572800 bytes long, more than the 268435456 it may be";
#ifndef _WIN32
    QTest::newRow("a FIFO") << "fifo.png"
                            << "it is not a regular file but a FIFO";
#endif
    return true;
}

}  // namespace quarnel::test
