#include "ui/widgets/PictureCache.h"

#include "files/FileSystem.h"
#include "render/TileDecoder.h"

#include <chrono>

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

// What a kept picture costs: its pixels, once, since the pixmap shares them, and a little for a
// file that gave none.
qint64 cost_of(const QImage& image)
{
    constexpr qint64 kBookkeeping = 64;
    return kBookkeeping + image.sizeInBytes();
}

}  // namespace

PictureCache::PictureCache(qint64 budget_bytes) : entries_(budget_bytes) {}

PictureCache::Together::Together(PictureCache& cache) : cache_(cache)
{
    if (cache_.together_++ == 0)
        cache_.changes_taken_ = false;
}

PictureCache::Together::~Together() { --cache_.together_; }

void PictureCache::take_watch_changes()
{
    changes_taken_ = true;
    const FileChangeWatch::Changes changes = watch_.take_changes();
    if (changes.everything) {
        const QList<QString> names = entries_.keys();
        for (const QString& name : names)
            entries_.object(name)->followed = false;
        return;
    }
    for (const QString& name : changes.paths)
        if (Entry* entry = entries_.object(name); entry != nullptr)
            entry->followed = false;
}

PictureCache::Entry* PictureCache::look(const QString& name, Entry& transient)
{
    if (together_ > 0 && !changes_taken_)
        take_watch_changes();
    Entry* kept = entries_.object(name);
    if (together_ > 0 && kept != nullptr && kept->followed)
        return kept;
    ++stats_;
    const std::optional<FileStamp> stamp = file_stamp(name);
    if (!stamp) {
        entries_.remove(name);
        return nullptr;
    }
    if (kept != nullptr && kept->stamp == *stamp) {
        // Told of by the watch from now on, when it can be; the next looks together skip the stat.
        if (!kept->followed)
            kept->followed = watch_.follow(name, *stamp);
        return kept;
    }
    // Anything but a regular file, and a file above the size any picture may have, is refused on
    // its stamp alone, never opened.
    QImage image;
    if (stamp->regular && stamp->size <= kMaxPictureFileBytes) {
        ++decodes_;
        const FileRead read = read_regular_file(name, {.refuse_above = kMaxPictureFileBytes});
        // A file that could not be read (no permission, an I/O error) may read at the next look.
        if (!read.ok)
            return nullptr;
        image = decode_tile_picture(read.bytes);
        // The file changed between the look and the read: show what was read, keep nothing.
        if (read.size != stamp->size) {
            transient = Entry{*stamp, std::move(image), {}};
            return &transient;
        }
    }
    if (young(*stamp)) {
        entries_.remove(name);
        transient = Entry{*stamp, std::move(image), {}};
        return &transient;
    }
    auto* entry = new Entry{*stamp, std::move(image), {}};
    const qint64 cost = cost_of(entry->image);
    // Larger than the whole budget: not kept (insert drops it), but shown this once.
    if (cost > entries_.maxCost()) {
        transient = std::move(*entry);
        delete entry;
        return &transient;
    }
    entries_.insert(name, entry, cost);
    return entry;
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

QImage PictureCache::image(const std::filesystem::path& file)
{
    Entry transient;
    const Entry* entry = look(qt_path(file), transient);
    return entry == nullptr ? QImage() : entry->image;
}

}  // namespace quarnel
