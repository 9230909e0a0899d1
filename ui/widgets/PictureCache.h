#pragma once

#include "files/FileChangeWatch.h"
#include "files/FileSystem.h"

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <filesystem>

namespace quarnel {

// The decoded tile pictures, one cache shared by every window that shows tiles. A file is decoded
// once and its picture kept while the file stays as it was, which one stat tells (device, inode,
// size and modification time), so that a picture replaced on disk shows at the next look. The
// pictures kept are bounded together by a budget in bytes, the least recently used going first;
// a file that cannot be shown is remembered the same way, so that it is not read at every look.
//
// A picture is kept once, as the decoded image; the pixmap that picture boxes show is made from
// it on first asking and shares its pixels, and the map view's renderer draws from the image.
class PictureCache {
public:
    // Four times what the 239 tiles and 68 thumbnails of a whole tile set take (4.2 MB).
    static constexpr qint64 default_budget = qint64{16} << 20;

    explicit PictureCache(qint64 budget_bytes = default_budget);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture of file as it stands on disk; null when it cannot be shown (missing, not a
    // regular file, too large, not a whole picture).
    QPixmap picture(const std::filesystem::path& file);
    // The same for a local file name already made a QString, as a box that keeps it has.
    QPixmap picture(const QString& file);
    // The same picture as an image (Format_RGB32, or Format_ARGB32_Premultiplied when it has
    // transparent parts).
    QImage image(const std::filesystem::path& file);

    // Looks made together, as a window's boxes are filled at once: within one, the kernel is asked
    // once what changed (FileChangeWatch), and a picture it tells nothing of is shown without a
    // stat of its file. Outside of one, every look takes the file's stat.
    class Together {
    public:
        explicit Together(PictureCache& cache);
        ~Together();
        Together(const Together&) = delete;
        Together& operator=(const Together&) = delete;

    private:
        PictureCache& cache_;
    };

    // What the cache holds and has done, for the benchmarks and the tests.
    qint64 bytes_held() const { return entries_.totalCost(); }
    qint64 budget() const { return entries_.maxCost(); }
    int decodes() const { return decodes_; }
    // How many looks took a stat of their file.
    int stats() const { return stats_; }

private:
    struct Entry {
        FileStamp stamp;
        QImage image;
        QPixmap picture;        // made from image when first asked for
        bool followed = false;  // the watch tells of any change to the file
    };

    // The entry of the file as it stands, kept or, when it may not be kept, in `transient`; null
    // when nothing is there to show.
    Entry* look(const QString& name, Entry& transient);

    // Within looks together: the first one reads what the watch tells.
    void take_watch_changes();

    QCache<QString, Entry> entries_;
    FileChangeWatch watch_;
    int together_ = 0;            // how deep within looks together
    bool changes_taken_ = false;  // in the outermost of them
    int decodes_ = 0;
    int stats_ = 0;
};

}  // namespace quarnel
