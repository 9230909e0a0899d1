#pragma once

#include "files/FileChangeWatch.h"
#include "files/FileSystem.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <optional>

class QSocketNotifier;

namespace quarnel {

// The decoded tile pictures, one cache shared by every window that shows tiles. A file is decoded
// once and its picture kept while the file stays as it was, which one stat tells (device, inode,
// size and modification time), so that a picture replaced on disk shows at the next look. The
// pictures kept are bounded together by a budget in bytes, the least recently used going first;
// a file that cannot be shown is remembered the same way, so that it is not read at every look.
//
// No window shows more of a picture than 129 pixels a side, so a picture is kept at most
// kept_side a side: a larger one as the whole reduced to fit (which stretched boxes and the map
// view scale from) and its top-left part at its own size (which boxes that show a picture at its
// own size show), 128 KB at most. The pixmaps that picture boxes show are made from these on first
// asking and share their pixels, and the map view's renderer draws from the image.
//
// Views that keep copies of pictures (scaled, cut to a box) are told when a file they were shown
// may have changed, deleted, replaced or rewritten, by `changed`: at once where the kernel's watch
// follows the file (FileChangeWatch), else when a look or the check every check_interval_ms finds
// its stamp changed.
class PictureCache final : public QObject {
    Q_OBJECT
public:
    // The largest side kept of a picture.
    static constexpr int kept_side = 128;
    // A whole set of the largest pictures, 239 tiles and 68 thumbnails at 128 KB each (38.4 MB);
    // the bundled set takes 4.2 MB.
    static constexpr qint64 default_budget = qint64{40} << 20;
    // How often the files the watch cannot follow are looked at for changes.
    static constexpr int check_interval_ms = 2000;

    explicit PictureCache(qint64 budget_bytes = default_budget, QObject* parent = nullptr);
    ~PictureCache() override;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The whole picture of file as it stands on disk, at most kept_side a side; null when it
    // cannot be shown (missing, not a regular file, too large, not a whole picture).
    QPixmap picture(const std::filesystem::path& file);
    // The same for a local file name already made a QString, as a box that keeps it has.
    QPixmap picture(const QString& file);
    // The picture's top-left part at its own size, at most kept_side a side: all of a picture that
    // small, the part a box that shows it at its own size shows of a larger one.
    QPixmap corner_picture(const QString& file);
    // The whole picture as an image (Format_RGB32, or Format_ARGB32_Premultiplied when it has
    // transparent parts).
    QImage image(const std::filesystem::path& file);
    QImage image(const QString& file);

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

    // Looks at the files shown that the watch does not follow, and tells those changed (a file
    // whose time is too recent to vouch for it counts as changed); what the timer runs.
    void check_files();

    // What the cache holds and has done, for the benchmarks and the tests.
    qint64 bytes_held() const { return entries_.totalCost(); }
    qint64 budget() const { return entries_.maxCost(); }
    int decodes() const { return decodes_; }
    // How many looks took a stat of their file.
    int stats() const { return stats_; }

signals:
    // Files once shown whose pictures may differ now, told after the event that found it (a file
    // written in several steps may be told of more than once).
    void changed(const QStringList& files);

private:
    struct Entry {
        FileStamp stamp;
        QImage image;            // the whole, reduced to fit kept_side x kept_side when larger
        QImage corner;           // null when the whole is the picture itself
        QPixmap picture;         // made from image when first asked for
        QPixmap corner_picture;  // made from corner when first asked for
    };
    // What was last shown of a file looked at, kept or not.
    struct Shown {
        std::optional<FileStamp> stamp;
        bool followed = false;  // the watch tells of any change to the file
    };

    // The entry of the file as it stands, kept or, when it may not be kept, in `transient`; null
    // when nothing is there to show.
    Entry* look(const QString& name, Entry& transient);
    // The stamp a look found, told as a change when it differs from what was shown before.
    void note_stamp(const QString& name, Shown& shown, const std::optional<FileStamp>& stamp);
    void follow(const QString& name, Shown& shown, const FileStamp& stamp);
    void check_later();

    // What the watch tells, read within looks together and whenever the kernel has news.
    void take_watch_changes();
    void tell(const QString& name);
    void flush_told();

    QCache<QString, Entry> entries_;
    QHash<QString, Shown> shown_;
    FileChangeWatch watch_;
    QSocketNotifier* watch_notifier_ = nullptr;
    QTimer check_timer_;
    QStringList told_;
    bool flush_due_ = false;
    int together_ = 0;            // how deep within looks together
    bool changes_taken_ = false;  // in the outermost of them
    int decodes_ = 0;
    int stats_ = 0;
};

}  // namespace quarnel
