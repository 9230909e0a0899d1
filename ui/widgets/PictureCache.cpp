#include "ui/widgets/PictureCache.h"

#include "ui/widgets/TilePicture.h"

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

// What a kept picture costs: its pixels, and a little for a file that gave none.
qint64 cost_of(const QPixmap& picture)
{
    constexpr qint64 kBookkeeping = 64;
    return kBookkeeping + qint64{picture.width()} * picture.height() * picture.depth() / 8;
}

}  // namespace

PictureCache::PictureCache(qint64 budget_bytes) : entries_(budget_bytes) {}

QPixmap PictureCache::picture(const std::filesystem::path& file)
{
    const QString name = QString::fromStdString(file.string());
    const std::optional<FileStamp> stamp = file_stamp(name);
    if (!stamp) {
        entries_.remove(name);
        return {};
    }
    if (const Entry* kept = entries_.object(name); kept != nullptr && kept->stamp == *stamp)
        return kept->picture;
    // Anything but a regular file, and a file above the size any picture may have, is refused on
    // its stamp alone, never opened.
    QPixmap picture;
    if (stamp->regular && stamp->size <= kMaxPictureFileBytes) {
        ++decodes_;
        const FileRead read = read_regular_file(name, {.refuse_above = kMaxPictureFileBytes});
        // A file that could not be read (no permission, an I/O error) may read at the next look.
        if (!read.ok)
            return {};
        picture = QPixmap::fromImage(decode_tile_picture(read.bytes));
        // The file changed between the look and the read: show what was read, keep nothing.
        if (read.size != stamp->size)
            return picture;
    }
    if (young(*stamp)) {
        entries_.remove(name);
        return picture;
    }
    // Larger than the whole budget: not kept (insert drops it).
    entries_.insert(name, new Entry{*stamp, picture}, cost_of(picture));
    return picture;
}

}  // namespace quarnel
