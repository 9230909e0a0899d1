// The tile pictures as every window gets them: read without blocking and only from a regular file
// of at most 1 MiB, decoded only when the GIF is whole, sound and within 1024 pixels a side, drawn
// opaque alike in the boxes and the renderer, kept in the one shared cache while the file stays as
// it was, and bounded together by the cache's budget.

#include "model/EditorState.h"
#include "render/MapRenderer.h"
#include "render/TileDecoder.h"
#include "render/TileSetSource.h"
#include "tests/support/Files.h"
#include "tests/support/Gifs.h"
#include "tests/support/Pictures.h"
#include "ui/widgets/CachedTileSource.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/TilePicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#ifndef _WIN32
#include <sys/vfs.h>
#endif

using namespace quarnel;
using namespace quarnel::test;
namespace fs = std::filesystem;

namespace {

fs::path path_of(const QString& s) { return fs::path(s.toStdString()); }

QImage as_rgb(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_RGB32); }

// Sets a file's time to an hour ago, plus some minutes, so that the cache trusts its stamp.
void age(const QString& file, int minutes = 0)
{
    set_last_write_time(path_of(file),
                        fs::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::minutes(minutes));
}

// Writes in place, keeping the file (its inode) and, when asked, its time.
void overwrite(const QString& file, const QByteArray& bytes, bool keep_time)
{
    const fs::file_time_type time = fs::last_write_time(path_of(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QCOMPARE(f.write(bytes), bytes.size());
    QVERIFY(f.resize(bytes.size()));
    f.close();
    if (keep_time)
        set_last_write_time(path_of(file), time);
}

// Whether the kernel tells every change made in folder: a local file system of the kinds the cache
// trusts (the temporary folder is on one of these on the machines the tests run on).
bool local_file_system(const QString& folder)
{
#ifdef _WIN32
    (void)folder;
    return false;
#else
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == 0xEF53UL || type == 0x01021994UL || type == 0x58465342UL || type == 0x9123683EUL;
#endif
}

bool hard_link(const QString& file, const QString& other_name)
{
    std::error_code ec;
    fs::create_hard_link(path_of(file), path_of(other_name), ec);
    return !ec;
}

QByteArray read_whole(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QImage kTile = marked_picture(QSize(64, 64), QColor(0x20, 0x80, 0x40));
const QImage kOtherTile = marked_picture(QSize(64, 64), QColor(0x90, 0x30, 0x30));

}  // namespace

class TestTilePictures : public QObject {
    Q_OBJECT

    // A fresh folder for every test and every row of one.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() { dir_.reset(); }

    void gifsMadeHereReadBackExactly()
    {
        for (const QImage& picture :
             {kTile, marked_picture(QSize(1024, 1024), Qt::blue), QImage(QSize(33, 7), QImage::Format_RGB32)}) {
            QImage image = picture;
            if (image.width() == 33)
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 33; ++x)
                        image.setPixel(x, y, qRgb(x * 7, y * 30, (x * y) % 256));
            const QByteArray bytes = gif_bytes(image);
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(decode_tile_picture(bytes).convertToFormat(QImage::Format_RGB32), image);
        }
    }

    // Whatever is not a regular file of at most 1 MiB is refused without being opened: a FIFO
    // with no writer (or a link to one) would hold the editor in open() or read() for ever, a
    // device or an 8 GiB sparse file would be read to its end.
    void refusedWithoutReading_data()
    {
        QTest::addColumn<QString>("kind");
#ifndef _WIN32
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to a character device") << "device";
        QTest::newRow("dangling link") << "dangling";
#else
        QTest::newRow("a device's name") << "device name";
#endif
        QTest::newRow("folder") << "folder";
        QTest::newRow("8 GiB sparse file") << "sparse";
        QTest::newRow("one byte above 1 MiB") << "over";
        QTest::newRow("missing") << "missing";
    }
    void refusedWithoutReading()
    {
        QFETCH(QString, kind);
        const QString file = path(kind == u"device name" ? QStringLiteral("nul.gif") : QStringLiteral("391.gif"));
#ifndef _WIN32
        std::unique_ptr<UnwrittenFifo> fifo;
        if (kind.contains(u"fifo")) {
            fifo = std::make_unique<UnwrittenFifo>(path(QStringLiteral("pipe")));
            QVERIFY(fifo->made());
            if (kind == u"fifo")
                QVERIFY(QFile::rename(path(QStringLiteral("pipe")), file));
            else
                QVERIFY(QFile::link(path(QStringLiteral("pipe")), file));
        } else if (kind == u"device") {
            if (!is_character_device(QStringLiteral("/dev/zero")))
                QSKIP("/dev/zero is no character device here, so a tile cannot be a link to one");
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(path(QStringLiteral("nowhere.gif")), file));
        }
#endif
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == u"sparse" || kind == u"over") {
            // A whole picture at the start, so that only the size can refuse it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(gif_bytes(kTile)) > 0);
            QVERIFY(f.resize(kind == u"sparse" ? qint64{8} << 30 : kMaxPictureFileBytes + 1));
        }
        PictureCache cache;
        QVERIFY(cache.picture(path_of(file)).isNull());
        QVERIFY(cache.picture(path_of(file)).isNull());
        QCOMPARE(cache.decodes(), 0);
        QVERIFY(load_tile_picture(path_of(file)).isNull());
#ifndef _WIN32
        if (fifo)
            QVERIFY(!fifo->reader_was_waiting());
#endif
    }

    void theLargestFileThatMayBeAPictureIsShown()
    {
        // 1 MiB exactly: a whole picture, then bytes after its end that no reader looks at.
        QByteArray bytes = gif_bytes(kTile);
        bytes.append(QByteArray(kMaxPictureFileBytes - bytes.size(), '\0'));
        QVERIFY(write_file(path(QStringLiteral("1.gif")), bytes));
        PictureCache cache;
        QCOMPARE(as_rgb(cache.picture(path_of(path(QStringLiteral("1.gif"))))), kTile);
    }

    // A truncated GIF shows nothing rather than the half that was there; cut after the picture's
    // data, only the trailer is missing and the picture is whole.
    void truncatedGifGivesNothing_data()
    {
        const QByteArray whole = gif_bytes(kTile);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in the header") << whole.left(10) << false;
        QTest::newRow("in the colour table") << whole.left(400) << false;
        QTest::newRow("in the picture's descriptor") << whole.left(13 + 768 + 5) << false;
        QTest::newRow("in the picture's data") << whole.left(whole.size() / 2 + 400) << false;
        QTest::newRow("before the data's end mark") << whole.left(whole.size() - 2) << false;
        QTest::newRow("without the trailer") << whole.left(whole.size() - 1) << true;
        QTest::newRow("whole") << whole << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void truncatedGifGivesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QCOMPARE(!decode_tile_picture(bytes).isNull(), shown);
        QVERIFY(write_file(path(QStringLiteral("cut.gif")), bytes));
        PictureCache cache;
        const QPixmap picture = cache.picture(path_of(path(QStringLiteral("cut.gif"))));
        QCOMPARE(!picture.isNull(), shown);
        if (shown)
            QCOMPARE(as_rgb(picture), kTile);
        // The command line's tiles and the map view's come through the same decoder.
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("gif64")));
        QVERIFY(write_file(path(QStringLiteral("gif64/cut.gif")), bytes));
        const TilePictureSet set(path_of(dir_->path()));
        TileSetSource files(set);
        CachedTileSource cached(set, cache);
        const QImage from_files = files.tile("cut.gif");
        const QImage from_cache = cached.tile("cut.gif");
        QCOMPARE(!from_files.isNull(), shown);
        QCOMPARE(from_cache, from_files);
    }

    // Picture data that giflib finds damaged gives nothing, never a picture made of what could be
    // decoded: the boxes show the placeholder and the renderer draws it.
    void damagedPictureDataShowsThePlaceholder_data()
    {
        const QByteArray whole = gif_bytes(kTile);
        const qsizetype code_size = 13 + 768 + 10;
        const auto with_codes = [&](const std::function<void(gif_detail::CodeWriter&)>& write) {
            gif_detail::CodeWriter codes;
            write(codes);
            codes.finish();
            QByteArray bytes = whole.left(code_size + 1);
            for (qsizetype at = 0; at < codes.bytes.size(); at += 255) {
                bytes.append(static_cast<char>(std::min<qsizetype>(255, codes.bytes.size() - at)));
                bytes.append(codes.bytes.mid(at, 255));
            }
            return bytes + QByteArray("\0;", 2);
        };
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("only clear codes") << with_codes([](auto& c) {
            for (int i = 0; i < 300; ++i)
                c.put(256, 9);
        });
        QTest::newRow("a code of an entry not made yet") << with_codes([](auto& c) {
            c.put(256, 9);
            c.put(7, 9);
            c.put(300, 9);
        });
        QTest::newRow("the end code before the picture is whole") << with_codes([](auto& c) {
            c.put(256, 9);
            c.put(7, 9);
            c.put(257, 9);
        });
        QByteArray size_0 = whole;
        size_0[code_size] = '\0';
        QTest::newRow("minimum code size 0") << size_0;
        QByteArray size_12 = whole;
        size_12[code_size] = '\x0C';
        QTest::newRow("minimum code size 12") << size_12;
    }
    void damagedPictureDataShowsThePlaceholder()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(decode_tile_picture(bytes).isNull());
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("gif64")));
        QVERIFY(write_file(path(QStringLiteral("gif64/391.gif")), bytes));
        PictureCache cache;
        PictureBox box(PictureBox::Fit::OwnSize, PictureBox::Border::Line);
        box.resize(66, 66);
        box.load(cache, path_of(path(QStringLiteral("gif64/391.gif"))), placeholder_picture(QSize(66, 66)));
        QVERIFY(box.shows_placeholder());
        TileSetSource tiles{TilePictureSet(path_of(dir_->path()))};
        QVERIFY(tiles.tile("391.gif").isNull());
        EditorState state;
        state.apply_element_to_rectangle(1, 1, 1, 1, 1, 39);  // 391.gif
        MapRenderer renderer(tiles);
        QImage cell(16, 16, QImage::Format_RGB32);
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(1, 1, 1, 1), 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(cell.pixel(x, y), placeholder_pixel(x, y, 16));
    }

    // A picture's own colour table is the one it is drawn in, not the screen's (all black here).
    void aTileWithItsOwnColourTable()
    {
        QCOMPARE(decode_tile_picture(gif_bytes(kTile, {.local_table = true, .transparent = -1, .interlaced = false})),
                 kTile);
        QCOMPARE(decode_tile_picture(gif_bytes(kTile, {.local_table = true, .transparent = -1, .interlaced = true})),
                 kTile);
    }

    // A tile's transparent pixels are black wherever it is drawn: in a box, whose own background
    // does not show through, and by the renderer, as the map view and the picture export draw.
    void aTransparentTileIsDrawnOpaque()
    {
        // The mark's white, in the top-left corner, is the table's first colour: made transparent.
        const QByteArray bytes = gif_bytes(kTile, {.local_table = false, .transparent = 0, .interlaced = false});
        const QImage decoded = decode_tile_picture(bytes);
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
        QCOMPARE(decoded.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(decoded.pixel(0, 7), qRgb(0, 0, 0));
        QCOMPARE(decoded.pixel(1, 0), qRgb(0x20, 0x80, 0x40));
        QCOMPARE(decoded.pixel(63, 63), qRgb(0x20, 0x80, 0x40));

        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("gif64")));
        QVERIFY(write_file(path(QStringLiteral("gif64/391.gif")), bytes));
        PictureCache cache;
        PictureBox box(PictureBox::Fit::OwnSize, PictureBox::Border::Line);
        box.resize(66, 66);
        QPalette light = box.palette();
        light.setColor(QPalette::Window, QColor(0xF0, 0xE0, 0xD0));
        box.setPalette(light);
        box.setAutoFillBackground(true);
        box.load(cache, path_of(path(QStringLiteral("gif64/391.gif"))), placeholder_picture(QSize(66, 66)));
        QVERIFY(!box.shows_placeholder());
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(1, 1), qRgb(0, 0, 0));  // the tile from the box's inside, past its line
        QCOMPARE(shown.pixel(1, 8), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(2, 1), qRgb(0x20, 0x80, 0x40));
        QCOMPARE(shown.pixel(64, 64), qRgb(0x20, 0x80, 0x40));

        TileSetSource tiles{TilePictureSet(path_of(dir_->path()))};
        EditorState state;
        state.apply_element_to_rectangle(1, 1, 1, 1, 1, 39);
        MapRenderer renderer(tiles);
        QImage cell(64, 64, QImage::Format_RGB32);
        cell.fill(qRgb(0xF0, 0xE0, 0xD0));
        renderer.render(cell, QPoint(0, 0), state.terrain, QRect(1, 1, 1, 1), 64);
        QCOMPARE(cell.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(cell.pixel(0, 7), qRgb(0, 0, 0));
        QCOMPARE(cell.pixel(1, 0), qRgb(0x20, 0x80, 0x40));
        QCOMPARE(cell.pixel(63, 63), qRgb(0x20, 0x80, 0x40));
    }

    // A picture that claims more than 1024 pixels a side is refused before it is decoded, however
    // small its file; what is not a GIF is not decoded at all.
    void oversizedOrForeignPicturesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QByteArray bomb("GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 19);
        bomb.append("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
        QTest::newRow("65535 x 65535 in 35 bytes") << bomb << false;
        QTest::newRow("1025 wide") << gif_bytes(marked_picture(QSize(1025, 1), Qt::red)) << false;
        QTest::newRow("1025 high") << gif_bytes(marked_picture(QSize(1, 1025), Qt::red)) << false;
        QByteArray past = gif_bytes(marked_picture(QSize(10, 10), Qt::red));
        past[13 + 768 + 1] = '\xFC';  // the picture's left edge at 1020, on a screen 10 wide
        past[13 + 768 + 2] = '\x03';
        QTest::newRow("a picture reaching past 1024") << past << false;
        QTest::newRow("1024 x 1024") << gif_bytes(marked_picture(QSize(1024, 1024), Qt::red)) << true;
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(kTile.save(&buffer, "PNG"));
        QTest::newRow("a PNG named .gif") << png << false;
    }
    void oversizedOrForeignPicturesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QCOMPARE(!decode_tile_picture(bytes).isNull(), shown);
    }

    // Decoded once and kept while the file's stamp stays; replaced on disk, however it is done,
    // the new picture shows at the next look.
    void keptWhileTheFileStaysAndRenewedWhenItChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("written anew") << "anew";
        QTest::newRow("renamed over") << "renamed";
        QTest::newRow("written in place") << "in place";
        QTest::newRow("written in place, same size and time, just after it was read") << "racy";
    }
    void keptWhileTheFileStaysAndRenewedWhenItChanges()
    {
        QFETCH(QString, how);
        const QString file = path(QStringLiteral("391.gif"));
        const QByteArray first = gif_bytes(kTile);
        QByteArray second = gif_bytes(kOtherTile);
        QVERIFY(write_file(file, first));
        if (how != u"racy")
            age(file);
        PictureCache cache;
        QCOMPARE(as_rgb(cache.picture(path_of(file))), kTile);
        QCOMPARE(cache.decodes(), 1);
        if (how != u"racy") {
            QCOMPARE(as_rgb(cache.picture(path_of(file))), kTile);
            QCOMPARE(cache.decodes(), 1);
            QVERIFY(cache.bytes_held() >= 64 * 64 * 4);
        }

        if (how == u"anew") {
            QVERIFY(QFile::remove(file));
            QVERIFY(write_file(file, second));
            age(file, 1);
        } else if (how == u"renamed") {
            QVERIFY(write_file(path(QStringLiteral("new.gif")), second));
            age(path(QStringLiteral("new.gif")), 1);
            std::error_code ec;
            fs::rename(path_of(path(QStringLiteral("new.gif"))), path_of(file), ec);
            QVERIFY2(!ec, ec.message().c_str());
        } else {
            // The same length, so that the size cannot tell; padding after the trailer is read by no one.
            const qsizetype length = std::max(first.size(), second.size());
            second.append(QByteArray(length - second.size(), '\0'));
            QByteArray padded_first = first;
            padded_first.append(QByteArray(length - first.size(), '\0'));
            if (how == u"racy") {
                // Both versions written within the same tick of the file system's clock leave one
                // stamp; the cache must not have trusted a stamp that young.
                overwrite(file, padded_first, false);
                QCOMPARE(as_rgb(cache.picture(path_of(file))), kTile);
                overwrite(file, second, true);
            } else {
                overwrite(file, second, false);
                age(file, 1);
            }
        }
        QCOMPARE(as_rgb(cache.picture(path_of(file))), kOtherTile);
    }

    // Looked at together, as a window fills its boxes: a file the kernel's watch follows is shown
    // without a stat of it, and however it changes, the new picture shows at the next look
    // together. A file the watch cannot vouch for is looked at with a stat every time.
    void lookedAtTogetherRenewedWhenItChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("followed");
        QTest::newRow("written in place") << "in place" << true;
        QTest::newRow("renamed over") << "renamed" << true;
        QTest::newRow("removed and written anew") << "anew" << true;
        QTest::newRow("written through a hard link made after it was followed") << "hard link" << true;
        QTest::newRow("a folder on its path replaced by another") << "folder" << true;
        QTest::newRow("changed after the kernel lost count of the folder's changes") << "overflow" << true;
#ifndef _WIN32
        // Windows gives symbolic links only to administrators and developers.
        QTest::newRow("a symbolic link, its target written") << "symlink" << false;
#endif
        QTest::newRow("a file of two names, written through the other") << "two names" << false;
    }
    void lookedAtTogetherRenewedWhenItChanges()
    {
        QFETCH(QString, how);
        QFETCH(bool, followed);
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("tiles/gif64")));
        const QString file = path(QStringLiteral("tiles/gif64/391.gif"));
        const QString target = path(QStringLiteral("elsewhere.gif"));
        const QByteArray first = gif_bytes(kTile);
        const QByteArray second = gif_bytes(kOtherTile);
        QVERIFY(write_file(how == u"symlink" ? target : file, first));
        age(how == u"symlink" ? target : file);
        if (how == u"symlink")
            QVERIFY(QFile::link(target, file));
        if (how == u"two names")
            QVERIFY(hard_link(file, target));

        PictureCache cache;
        const auto look_together = [&cache, &file] {
            const PictureCache::Together together(cache);
            return as_rgb(cache.picture(file));
        };
        QCOMPARE(look_together(), kTile);
        QCOMPARE(look_together(), kTile);
        const int stats = cache.stats();
        QCOMPARE(look_together(), kTile);
        // Where the kernel tells every change (Linux, a local file system), nothing is asked of
        // the file itself.
        const bool watched_here = QSysInfo::kernelType() == u"linux" && local_file_system(dir_->path());
        if (watched_here)
            QCOMPARE(cache.stats(), stats + (followed ? 0 : 1));

        if (how == u"in place" || how == u"symlink") {
            overwrite(how == u"symlink" ? target : file, second, false);
        } else if (how == u"renamed") {
            QVERIFY(write_file(path(QStringLiteral("tiles/gif64/new.gif")), second));
            std::error_code ec;
            fs::rename(path_of(path(QStringLiteral("tiles/gif64/new.gif"))), path_of(file), ec);
            QVERIFY2(!ec, ec.message().c_str());
        } else if (how == u"anew") {
            QVERIFY(QFile::remove(file));
            QVERIFY(write_file(file, second));
        } else if (how == u"hard link" || how == u"two names") {
            if (how == u"hard link")
                QVERIFY(hard_link(file, target));
            overwrite(target, second, false);
        } else if (how == u"folder") {
            QVERIFY(QDir(dir_->path()).rename(QStringLiteral("tiles"), QStringLiteral("tiles.old")));
            QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("tiles/gif64")));
            QVERIFY(write_file(file, second));
        } else if (how == u"overflow") {
            if (!watched_here)
                QSKIP("no inotify here");
            // More files made and removed in the folder than the kernel queues, then the change.
            bool ok = false;
            const int queued = QString::fromLatin1(read_whole(QStringLiteral("/proc/sys/fs/inotify/max_queued_events")))
                                   .trimmed()
                                   .toInt(&ok);
            if (!ok || queued > 1'000'000)
                QSKIP("the kernel queues too many changes to overflow here");
            const QString other = path(QStringLiteral("tiles/gif64/other.gif"));
            for (int i = 0; i < queued / 2 + 16; ++i) {
                QVERIFY(QFile(other).open(QIODevice::WriteOnly));
                QVERIFY(QFile::remove(other));
            }
            overwrite(file, second, false);
        }
        age(how == u"symlink" || how == u"hard link" || how == u"two names" ? target : file, 1);
        QCOMPARE(look_together(), kOtherTile);
        // And followed again once looked at, unless it now has two names.
        QCOMPARE(look_together(), kOtherTile);
        const int again = cache.stats();
        QCOMPARE(look_together(), kOtherTile);
        if (watched_here)
            QCOMPARE(cache.stats(), again + (followed && how != u"hard link" ? 0 : 1));
    }

    // Whatever happens to a file once shown, the cache tells its views so that they look at it
    // again: at once where the kernel's watch follows the file, else at the check that the cache
    // runs from time to time (made here at once, the file's time set as a later write leaves it).
    // A file that stays as it was is told of by neither.
    void viewsAreToldOfChangedFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("watched");
        QTest::newRow("written in place") << "in place" << true;
        QTest::newRow("renamed over") << "renamed" << true;
        QTest::newRow("removed") << "removed" << true;
        QTest::newRow("made beside a file the watch follows") << "made" << true;
#ifndef _WIN32
        // Windows gives symbolic links only to administrators and developers.
        QTest::newRow("a symbolic link's target written") << "in place" << false;
        QTest::newRow("a symbolic link removed") << "removed" << false;
#endif
        QTest::newRow("made where nothing was") << "made" << false;
    }
    void viewsAreToldOfChangedFiles()
    {
        QFETCH(QString, how);
        QFETCH(bool, watched);
        const bool watched_here = QSysInfo::kernelType() == u"linux" && local_file_system(dir_->path());
        if (watched && !watched_here)
            QSKIP("the kernel's watch follows no file here");
        const QString file = path(QStringLiteral("391.gif"));
        // Watched: the file itself, or for a file made anew, another in its folder. Not: a link,
        // whose target may change unseen, or a folder nothing is followed in.
        const QString written = watched ? file : path(QStringLiteral("elsewhere.gif"));
        const QString beside = path(QStringLiteral("392.gif"));
        if (how == u"made") {
            if (watched) {
                QVERIFY(write_file(beside, gif_bytes(kTile)));
                age(beside);
            }
        } else {
            QVERIFY(write_file(written, gif_bytes(kTile)));
            age(written);
            if (!watched)
                QVERIFY(QFile::link(written, file));
        }
        PictureCache cache;
        if (how == u"made" && watched)
            QVERIFY(!cache.picture(path_of(beside)).isNull());
        QCOMPARE(cache.picture(path_of(file)).isNull(), how == u"made");
        QSignalSpy told(&cache, &PictureCache::changed);
        cache.check_files();
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 0);

        if (how == u"in place") {
            overwrite(written, gif_bytes(kOtherTile), false);
            age(written, 1);
        } else if (how == u"renamed") {
            QVERIFY(write_file(path(QStringLiteral("new.gif")), gif_bytes(kOtherTile)));
            age(path(QStringLiteral("new.gif")), 1);
            std::error_code ec;
            fs::rename(path_of(path(QStringLiteral("new.gif"))), path_of(file), ec);
            QVERIFY2(!ec, ec.message().c_str());
        } else if (how == u"removed") {
            QVERIFY(QFile::remove(file));
        } else {
            QVERIFY(write_file(file, gif_bytes(kOtherTile)));
            age(file, 1);
        }
        if (!watched)
            cache.check_files();
        QVERIFY(told.wait(5000));
        QVERIFY2(told.first().first().toStringList().contains(file),
                 qPrintable(told.first().first().toStringList().join(u' ')));
        const QPixmap now = cache.picture(path_of(file));
        if (how == u"removed")
            QVERIFY(now.isNull());
        else
            QCOMPARE(as_rgb(now), kOtherTile);
    }

    // A picture larger than any window shows is kept as its whole reduced to 128 pixels a side,
    // its shape kept, and its top-left 128 x 128 at its own size: of a picture of 8 x 8 blocks of
    // one colour each, one pixel a block, and the picture's own pixels.
    void aLargePictureIsKeptReducedAndCut()
    {
        // Block (i, j) in one of 256 colours, as a GIF holds them.
        const auto colour = [](int i, int j) { return qRgb(i % 16 * 16, j % 8 * 32, (i / 16 + j / 8) % 2 * 200); };
        QImage blocks(1024, 512, QImage::Format_RGB32);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 1024; ++x)
                blocks.setPixel(x, y, colour(x / 8, y / 8));
        QVERIFY(write_file(path(QStringLiteral("big.gif")), gif_bytes(blocks)));
        age(path(QStringLiteral("big.gif")));
        PictureCache cache;
        const QImage whole = as_rgb(cache.picture(path_of(path(QStringLiteral("big.gif")))));
        QCOMPARE(whole.size(), QSize(128, 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                QCOMPARE(whole.pixel(x, y), colour(x, y));
        QCOMPARE(as_rgb(cache.corner_picture(path(QStringLiteral("big.gif")))), blocks.copy(0, 0, 128, 128));
        QCOMPARE(cache.image(path_of(path(QStringLiteral("big.gif")))).size(), QSize(128, 64));
        QCOMPARE(cache.decodes(), 1);
        // A picture as small as that is kept as it is, whole and corner.
        QVERIFY(write_file(path(QStringLiteral("small.gif")), gif_bytes(kTile)));
        age(path(QStringLiteral("small.gif")));
        QCOMPARE(as_rgb(cache.picture(path_of(path(QStringLiteral("small.gif"))))), kTile);
        QCOMPARE(as_rgb(cache.corner_picture(path(QStringLiteral("small.gif")))), kTile);
    }

    // All pictures together stay within the cache's budget: 68 pictures of 1024 x 1024 in a
    // budget of ten keep only the most recently used, and every one still shows.
    void theBudgetBoundsAllPicturesTogether()
    {
        const QByteArray bytes = gif_bytes(marked_picture(QSize(1024, 1024), QColor(0x30, 0x60, 0x90)));
        QVERIFY(bytes.size() < kMaxPictureFileBytes);
        for (int n = 1; n <= 68; ++n) {
            QVERIFY(write_file(path(QStringLiteral("%1.gif").arg(n)), bytes));
            age(path(QStringLiteral("%1.gif").arg(n)));
        }
        // Whole and corner, 64 KiB each.
        const qint64 each = 2 * 128 * 128 * 4;
        PictureCache cache(10 * each + 10 * 1024);
        for (int n = 1; n <= 68; ++n) {
            const QPixmap picture = cache.picture(path_of(path(QStringLiteral("%1.gif").arg(n))));
            QCOMPARE(picture.size(), QSize(128, 128));
            QVERIFY(cache.bytes_held() <= cache.budget());
        }
        QCOMPARE(cache.decodes(), 68);
        QVERIFY(cache.bytes_held() >= 9 * each);
        // The last is still there, the first has gone.
        QVERIFY(!cache.picture(path_of(path(QStringLiteral("68.gif")))).isNull());
        QCOMPARE(cache.decodes(), 68);
        QVERIFY(!cache.picture(path_of(path(QStringLiteral("1.gif")))).isNull());
        QCOMPARE(cache.decodes(), 69);

        // A budget below one picture keeps none, and still shows it.
        PictureCache small(1024);
        QVERIFY(!small.picture(path_of(path(QStringLiteral("1.gif")))).isNull());
        QCOMPARE(small.bytes_held(), 0);
    }
};

QTEST_MAIN(TestTilePictures)
#include "test_tile_pictures.moc"
