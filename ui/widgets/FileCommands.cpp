/*
 * Puts the user's questions and the bookkeeping around the document's reads and saves. A read
 * first settles a copy left by an interrupted save, and a save first checks whether the file has
 * changed since it was last read or saved here; a refusal at either step ends the command before
 * the document is touched. A success ends in done(), which keeps the path and stamp that later
 * saves are checked against and that the dialogs' folder and name come from. Dropped or listed
 * files are sorted by kind first and then go through the same open().
 */
#include "ui/widgets/FileCommands.h"

#include "files/FileSystem.h"
#include "files/WritableFile.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <optional>
#include <utility>

namespace quarnel {

namespace {

// Gives a file one spelling, so that paths can be compared as text: with /g as the current folder,
// "maps/../a.map" becomes "/g/a.map". Links are not resolved, so a file reached through a link
// counts as another path.
QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// The document is held by reference and must outlive this object; EditorSession declares it first
// for that reason.
FileCommands::FileCommands(MapDocument& document, QString working_folder, SettingsFile& settings, QObject* parent)
    : QObject(parent), document_(document), working_folder_(std::move(working_folder)), recent_(settings)
{}

bool FileCommands::open(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages,
                        QWidget* parent)
{
    // The kind is tested first, so that an unknown one asks nothing and leaves a kept copy alone.
    // Past this line anything that is not a map is a height file.
    if (kind == GameFileKind::unknown || !settle_kept_copy(path, messages, parent))
        return false;
    const bool read = kind == GameFileKind::map ? document_.open_map(path, progress, messages)
                                                : document_.open_elevation(path, progress, messages);
    // A failed read leaves the last file and the recent files as they were.
    if (read)
        done(kind, path);
    return read;
}

bool FileCommands::save(GameFileKind kind, const QString& path, ProgressSink& progress, MessageReporter& messages,
                        QWidget* parent)
{
    // The question comes before the write, while the stamp still describes the file as it was last
    // read or saved here.
    if (kind == GameFileKind::unknown || !may_save_over(kind, path, parent))
        return false;
    const bool written = kind == GameFileKind::map ? document_.save_map(path, progress, messages)
                                                   : document_.save_elevation(path, progress, messages);
    if (written)
        done(kind, path);
    return written;
}

bool FileCommands::settle_kept_copy(const QString& path, MessageReporter& messages, QWidget* parent)
{
    // Without a kept copy there is nothing to ask, and the read goes straight on.
    const std::optional<KeptCopy> copy = kept_copy_of(path);
    if (!copy)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Interrupted save"),
                    QStringLiteral("A save of \"%1\" was interrupted, and the file may hold part of its old contents "
                                   "and part of the new. A complete copy of the old contents, %2 bytes, stands "
                                   "beside it as \"%3\".\n\nRestore the file from the copy, or open the file as "
                                   "it is and remove the copy?")
                        .arg(shown(path), grouped_count(copy->size), shown(copy->path)),
                    QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Restore"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Open as it is"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    // Closing the box counts as Cancel, and both the file and its copy stay as they are.
    if (answer != QMessageBox::Yes && answer != QMessageBox::Discard)
        return false;
    const bool restore = answer == QMessageBox::Yes;
    const FileSave settled = restore ? restore_kept_copy(path) : discard_kept_copy(path);
    // If the copy cannot be put back or removed, the file is not opened either, and the copy's
    // path is named so that the user can find it.
    if (!settled.ok)
        messages.show_error(QStringLiteral("\"%1\" is not opened: its copy \"%2\" cannot be %3: %4")
                                .arg(shown(path), shown(copy->path),
                                     restore ? QStringLiteral("put back") : QStringLiteral("removed"), settled.reason));
    return settled.ok;
}

bool FileCommands::may_save_over(GameFileKind kind, const QString& path, QWidget* parent) const
{
    // The user is asked only if the target is the very file last read or saved of this kind, its
    // stamp is of a regular file, and the comparison says changed. Any other target, such as a new
    // name picked in a save dialog, passes without a question here.
    const LastFile& known = last(kind);
    if (absolute(path) != known.path || !known.stamp.regular
        || change_since(known.path, known.stamp) != FileChange::changed)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("File changed"),
                    QStringLiteral("\"%1\" was changed by another program since it was read or saved here. "
                                   "Overwrite it?")
                        .arg(shown(path)),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Overwrite"));
    // Enter alone must not overwrite the other program's work, so Cancel is the default.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

void FileCommands::open_files(const QStringList& paths, ProgressSink& progress, MessageReporter& messages,
                              QWidget* parent)
{
    if (paths.isEmpty())
        return;
    if (paths.size() > 2) {
        messages.show_error(
            QStringLiteral("%1 files cannot be opened at once: one map and one height file at most").arg(paths.size()));
        return;
    }
    // Both slots are filled before anything is opened, so a refusal at the second path leaves the
    // first unread too.
    QString map, heights;
    for (const QString& path : paths) {
        const GameFileGuess guess = game_file_kind(path);
        if (guess.kind == GameFileKind::unknown) {
            messages.show_error(guess.reason);
            return;
        }
        QString& slot = guess.kind == GameFileKind::map ? map : heights;
        // A filled slot means a second file of the same kind: with two maps, the second finds the
        // first in its slot and both are named in the message.
        if (!slot.isEmpty()) {
            messages.show_error(
                QStringLiteral("\"%1\" and \"%2\" are both %3: one map and one height file at most")
                    .arg(shown(slot), shown(path),
                         guess.kind == GameFileKind::map ? QStringLiteral("maps") : QStringLiteral("height files")));
            return;
        }
        slot = path;
    }
    // The map is read first, whichever order the paths came in. Each read asks its own questions
    // and reports its own errors, and the second does not depend on the first one's result.
    if (!map.isEmpty())
        open(GameFileKind::map, map, progress, messages, parent);
    if (!heights.isEmpty())
        open(GameFileKind::heights, heights, progress, messages, parent);
}

void FileCommands::done(GameFileKind kind, const QString& path)
{
    const QString file = absolute(path);
    // The stamp is the one the document holds after its read or save, so path and stamp change
    // together; may_save_over() relies on the path being in absolute() form.
    last(kind) = {file, kind == GameFileKind::map ? document_.map_stamp() : document_.heights_stamp()};
    recent_.add(kind, file);
}

const QString& FileCommands::last_file(GameFileKind kind) const { return last(kind).path; }

QString FileCommands::dialog_folder(GameFileKind kind) const
{
    // With only a map read from "/g/maps/a.map", a height file dialog finds no file of its own
    // kind and opens in "/g/maps".
    const GameFileKind other = kind == GameFileKind::map ? GameFileKind::heights : GameFileKind::map;
    // A folder that has gone since is passed over.
    for (const QString& file : {last_file(kind), last_file(other)})
        if (!file.isEmpty() && QFileInfo(QFileInfo(file).absolutePath()).isDir())
            return QFileInfo(file).absolutePath();
    return working_folder_;
}

QString FileCommands::offered_name(GameFileKind kind) const { return QFileInfo(last_file(kind)).fileName(); }

}  // namespace quarnel
