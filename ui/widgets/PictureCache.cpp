#include "ui/widgets/PictureCache.h"

#include "files/FileSystem.h"
#include "render/TileDecoder.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quarnel {

namespace {

// A file changed within one tick of the file system's clock after the stamp was taken can keep
// the stamp it had; a picture whose file is that young is decoded again at every look, until
// its time is safely past (FAT keeps two seconds).
constexpr qint64 kClockTickNs = qint64{3'000'000'000};

bool young(const FileStamp& stamp)
{
    const auto now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    return now - stamp.modified_ns < kClockTickNs;
}

// The whole picture reduced to fit kept x kept, its shape kept.
QImage reduced(const QImage& picture, int kept)
{
    const double factor
        = std::min(static_cast<double>(kept) / picture.width(), static_cast<double>(kept) / picture.height());
    const int width = std::max(1, static_cast<int>(std::lround(picture.width() * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(picture.height() * factor)));
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(picture.format());
}

}  // namespace

PictureCache::PictureCache(qint64 budget_bytes, QObject* parent) : QObject(parent), entries_(budget_bytes)
{
    check_timer_.setInterval(check_interval_ms);
    connect(&check_timer_, &QTimer::timeout, this, &PictureCache::check_files);
}

PictureCache::~PictureCache() = default;

PictureCache::Together::Together(PictureCache& cache) : cache_(cache)
{
    if (cache_.together_++ == 0)
        cache_.changes_taken_ = false;
}

PictureCache::Together::~Together() { --cache_.together_; }

void PictureCache::tell(const QString& name)
{
    if (!told_.contains(name))
        told_.append(name);
    // Told after the event that found the change, so that no view looks again in the middle of
    // its own looks.
    if (!flush_due_) {
        flush_due_ = true;
        QMetaObject::invokeMethod(this, &PictureCache::flush_told, Qt::QueuedConnection);
    }
}

void PictureCache::flush_told()
{
    flush_due_ = false;
    const QStringList files = std::exchange(told_, {});
    if (!files.isEmpty())
        emit changed(files);
}

void PictureCache::take_watch_changes()
{
    changes_taken_ = true;
    const FileChangeWatch::Changes changes = watch_.take_changes();
    if (changes.everything) {
        for (auto s = shown_.begin(); s != shown_.end(); ++s) {
            s->followed = false;
            tell(s.key());
        }
        return;
    }
    for (const QString& name : changes.paths)
        if (const auto s = shown_.find(name); s != shown_.end()) {
            s->followed = false;
            tell(name);
        }
}

void PictureCache::note_stamp(const QString& name, Shown& shown, const std::optional<FileStamp>& stamp)
{
    if (shown.stamp != stamp) {
        shown.stamp = stamp;
        tell(name);
    }
    if (!stamp)
        shown.followed = false;
}

void PictureCache::follow(const QString& name, Shown& shown, const FileStamp& stamp)
{
    if (!shown.followed)
        shown.followed = watch_.follow(name, stamp);
    if (watch_notifier_ == nullptr && watch_.descriptor() >= 0) {
        watch_notifier_ = new QSocketNotifier(static_cast<qintptr>(watch_.descriptor()), QSocketNotifier::Read, this);
        connect(watch_notifier_, &QSocketNotifier::activated, this, &PictureCache::take_watch_changes);
    }
    if (!shown.followed)
        check_later();
}

void PictureCache::check_later()
{
    // What the watch cannot follow is looked at from time to time.
    if (!check_timer_.isActive())
        check_timer_.start();
}

void PictureCache::check_files()
{
    bool unfollowed = false;
    for (auto s = shown_.begin(); s != shown_.end(); ++s) {
        if (s->followed)
            continue;
        unfollowed = true;
        const std::optional<FileStamp> stamp = file_stamp(s.key());
        if (stamp != s->stamp || (stamp && young(*stamp))) {
            s->stamp = stamp;
            tell(s.key());
        }
    }
    if (!unfollowed)
        check_timer_.stop();
}

PictureCache::Entry* PictureCache::look(const QString& name, Entry& transient)
{
    if (together_ > 0 && !changes_taken_)
        take_watch_changes();
    const bool first_look = !shown_.contains(name);
    Shown& shown = shown_[name];
    Entry* kept = entries_.object(name);
    if (together_ > 0 && kept != nullptr && shown.followed)
        return kept;
    ++stats_;
    const std::optional<FileStamp> stamp = file_stamp(name);
    if (first_look)
        shown.stamp = stamp;
    else
        note_stamp(name, shown, stamp);
    if (!stamp) {
        entries_.remove(name);
        check_later();
        return nullptr;
    }
    if (kept != nullptr && kept->stamp == *stamp) {
        // Told of by the watch from now on, when it can be; the next looks together skip the stat.
        follow(name, shown, *stamp);
        return kept;
    }
    // Anything but a regular file, and a file above the size any picture may have, is refused on
    // its stamp alone, never opened.
    QImage image;
    if (stamp->regular && stamp->size <= kMaxPictureFileBytes) {
        ++decodes_;
        const FileRead read = read_regular_file(name, {.refuse_above = kMaxPictureFileBytes});
        // A file that could not be read (no permission, an I/O error) may read at the next look.
        if (!read.ok) {
            check_later();
            return nullptr;
        }
        image = decode_tile_picture(read.bytes);
        // The file changed between the look and the read: show what was read, keep nothing.
        if (read.size != stamp->size) {
            transient = Entry{*stamp, std::move(image), {}, {}, {}};
            return &transient;
        }
    }
    Entry entry{*stamp, image, {}, {}, {}};
    if (image.width() > kept_side || image.height() > kept_side) {
        entry.image = reduced(image, kept_side);
        entry.corner = image.copy(0, 0, std::min(image.width(), kept_side), std::min(image.height(), kept_side));
    }
    follow(name, shown, *stamp);
    const qint64 cost = 64 + entry.image.sizeInBytes() + entry.corner.sizeInBytes();
    // Too young to be vouched for by its stamp, or larger than the whole budget: shown this once,
    // not kept.
    if (young(*stamp) || cost > entries_.maxCost()) {
        entries_.remove(name);
        transient = std::move(entry);
        return &transient;
    }
    auto* kept_entry = new Entry(std::move(entry));
    entries_.insert(name, kept_entry, cost);
    return kept_entry;
}

QPixmap PictureCache::picture(const std::filesystem::path& file) { return picture(qt_path(file)); }

QPixmap PictureCache::picture(const QString& file)
{
    Entry transient;
    Entry* entry = look(file, transient);
    if (entry == nullptr || entry->image.isNull())
        return {};
    if (entry->picture.isNull())
        entry->picture = QPixmap::fromImage(entry->image);
    return entry->picture;
}

QPixmap PictureCache::corner_picture(const QString& file)
{
    Entry transient;
    Entry* entry = look(file, transient);
    if (entry == nullptr || entry->image.isNull())
        return {};
    QPixmap& picture = entry->corner.isNull() ? entry->picture : entry->corner_picture;
    if (picture.isNull())
        picture = QPixmap::fromImage(entry->corner.isNull() ? entry->image : entry->corner);
    return picture;
}

QImage PictureCache::image(const std::filesystem::path& file) { return image(qt_path(file)); }

QImage PictureCache::image(const QString& file)
{
    Entry transient;
    const Entry* entry = look(file, transient);
    return entry == nullptr ? QImage() : entry->image;
}

}  // namespace quarnel
