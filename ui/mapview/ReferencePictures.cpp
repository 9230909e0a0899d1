/*
 * Ties one picture to the current map file and mirrors it in the settings. The document's signals
 * drive it: cells_changed notes that the whole terrain was replaced, and the next files_changed
 * uses that note to choose between loading the new map's entry and storing the present picture
 * under the new name. The user's changes come in through choose() and set_shown(), which store the
 * entry before they emit changed. file_ is empty exactly when there is no picture, and it is set
 * only after a successful read.
 */
#include "ui/mapview/ReferencePictures.h"

#include "files/SettingsFile.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/ProgressJob.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace quarnel {

namespace {

constexpr QRect kWholeMap = MapDocument::whole_map;

// A map file's entry, by a digest of its full name: the name itself is kept in the entry, where
// it is compared, and no key of the settings has to hold its slashes.
QString key_for(const QString& map_file)
{
    // The absolute name makes a relative and a full spelling of one file share a key; kept_for()
    // compares the same form.
    const QByteArray name = QFileInfo(map_file).absoluteFilePath().toUtf8();
    return QStringLiteral("ReferencePicture/")
           + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex());
}

QString shown_name(const QString& file) { return QDir::toNativeSeparators(file); }

}  // namespace

ReferencePictures::ReferencePictures(MapDocument& document, SettingsFile& settings, QWidget& parent)
    : QObject(&parent), document_(document), settings_(settings), parent_(parent), map_file_(document.map_file())
{
    // Only remembers the replacement: the map's name may not be the new one yet, so the decision
    // waits for files_changed. A change to part of the map, or one without terrain, does not
    // count.
    connect(&document, &MapDocument::cells_changed, this, [this](const QRect& cells, ChangedParts parts) {
        if (cells == kWholeMap && parts.terrain)
            map_replaced_ = true;
    });
    connect(&document, &MapDocument::files_changed, this, &ReferencePictures::follow_files);
    if (!map_file_.isEmpty())
        bring_back();
}

void ReferencePictures::follow_files()
{
    // Taken and cleared before the returns below, so that a replacement under an unchanged or
    // empty name is not mistaken for one at a later change of name.
    const bool replaced = map_replaced_;
    map_replaced_ = false;
    if (document_.map_file() == map_file_)
        return;
    map_file_ = document_.map_file();
    if (map_file_.isEmpty())
        return;
    // Read: the map's own picture, or none. Saved under a new name: the one shown goes with it.
    if (replaced)
        bring_back();
    else
        keep();
}

std::optional<ReferencePictures::Entry> ReferencePictures::kept_for(const QString& map_file) const
{
    // Whatever stands there was written by hand or by another program as likely as by this one:
    // anything but an entry of this map's as this program writes them is none.
    const QStringList v = settings_.value(key_for(map_file)).toStringList();
    // The size is tested first because the indexing depends on it. The eight strings are map file,
    // picture file, left, top, right, bottom, opacity and shown, in the order keep() writes them.
    if (v.size() != 8 || v[0] != QFileInfo(map_file).absoluteFilePath() || v[1].isEmpty())
        return std::nullopt;
    int n[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        n[i] = v[2 + i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect cells(QPoint(n[0], n[1]), QPoint(n[2], n[3]));
    // isEmpty() refuses reversed corners: left 300 with right 100 gives a width of -199.
    if (!kWholeMap.contains(cells) || cells.isEmpty() || n[4] < 0 || n[4] > 100 || (n[5] != 0 && n[5] != 1))
        return std::nullopt;
    return Entry{v[1], cells, n[4], n[5] == 1};
}

void ReferencePictures::bring_back()
{
    const std::optional<Entry> entry = kept_for(map_file_);
    // Noted before the clearing, so that changed is also emitted when the old map's picture goes
    // and the new map has none.
    const bool had = !file_.isEmpty();
    picture_.clear();
    file_.clear();
    if (entry) {
        QString reason;
        // On failure the picture stays cleared, but the entry is left in the settings, so the next
        // opening of the map tries again.
        if (read(entry->file, reason)) {
            file_ = entry->file;
            picture_.set_cells(entry->cells);
            picture_.set_opacity(entry->opacity);
            picture_.set_shown(entry->shown);
            emit told(QStringLiteral("The reference picture \"%1\" is back with the map").arg(shown_name(file_)));
        } else {
            emit told(QStringLiteral("The map's reference picture \"%1\" is not shown: %2")
                          .arg(shown_name(entry->file), reason));
        }
    }
    if (had || entry)
        emit changed();
}

void ReferencePictures::keep() const
{
    // A map without a file has no key; its picture is stored by follow_files() once the map is
    // saved under a name.
    if (map_file_.isEmpty())
        return;
    const QRect c = picture_.cells();
    // Having no picture is stored as an empty list, which kept_for() takes for none because its
    // size is not 8.
    settings_.set_value(
        key_for(map_file_),
        file_.isEmpty() ? QStringList()
                        : QStringList{QFileInfo(map_file_).absoluteFilePath(), file_, QString::number(c.left()),
                                      QString::number(c.top()), QString::number(c.right()), QString::number(c.bottom()),
                                      QString::number(picture_.opacity()), QString::number(picture_.shown() ? 1 : 0)});
}

bool ReferencePictures::read(const QString& file, QString& reason)
{
    // Shared pointers, so that the image and the reason live as long as the job's function holds
    // them.
    auto picture = std::make_shared<QImage>();
    auto why = std::make_shared<QString>();
    ProgressJob job(&parent_, QStringLiteral("Reference picture"), QStringLiteral("Reading %1").arg(shown_name(file)));
    const ProgressJob::Outcome outcome = job.run([file, picture, why](ProgressSink& progress, MessageReporter&) {
        const PictureRead read = read_reference_picture(file, *picture, progress);
        *why = read.reason;
        return read.end == ReadEnd::done;
    });
    // picture_ is touched only once the job is done, so a failed or cancelled reading leaves the
    // shown picture in place for choose().
    if (outcome == ProgressJob::Outcome::Done && picture_.set_picture(*picture))
        return true;
    // An empty reason after a run that was not cancelled is reported as lack of memory; this also
    // covers a picture that set_picture() refused.
    reason = outcome == ProgressJob::Outcome::Cancelled ? QStringLiteral("its reading was cancelled")
             : why->isEmpty()                           ? QStringLiteral("out of memory")
                                                        : *why;
    return false;
}

bool ReferencePictures::choose(const QString& file, const QRect& cells, int opacity)
{
    if (file.isEmpty()) {
        if (file_.isEmpty())
            return false;
        picture_.clear();
        file_.clear();
    } else {
        const QString full = QFileInfo(file).absoluteFilePath();
        // The same file with new cells or opacity is not read again. The comparison works because
        // file_ holds the absolute name too.
        if (full != file_ || picture_.empty()) {
            QString reason;
            if (!read(full, reason)) {
                show_error_box(&parent_,
                               QStringLiteral("Cannot read the picture \"%1\": %2").arg(shown_name(full), reason));
                return false;
            }
            file_ = full;
        }
        picture_.set_cells(cells);
        picture_.set_opacity(opacity);
        // Choosing a picture shows it, even if the previous one had been put away.
        picture_.set_shown(true);
    }
    keep();
    emit changed();
    return true;
}

void ReferencePictures::set_shown(bool shown)
{
    // No change means no write to the settings and no repaint for the listeners.
    if (picture_.shown() == shown)
        return;
    picture_.set_shown(shown);
    keep();
    emit changed();
}

}  // namespace quarnel
