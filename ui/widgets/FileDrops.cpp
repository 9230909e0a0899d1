#include "ui/widgets/FileDrops.h"

#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/FileCommands.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quarnel {

namespace {

// The local files a drag carries; none when it carries anything else too.
QStringList dropped_files(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.append(url.toLocalFile());
    }
    return files;
}

}  // namespace

FileDrops::FileDrops(FileCommands& files, ProgressSink& progress, QObject* parent)
    : QObject(parent), files_(files), progress_(progress)
{
    // Seen before any control of the window, which might take the drag for itself (a text box
    // would take the path as text).
    QCoreApplication::instance()->installEventFilter(this);
}

FileDrops::~FileDrops() { QCoreApplication::instance()->removeEventFilter(this); }

void FileDrops::accept_on(QWidget& window)
{
    window.setAcceptDrops(true);
    // Windows that have gone (the dialogs, each made anew) leave no trace.
    windows_.removeIf([](const QPointer<QWidget>& gone) { return gone.isNull(); });
    windows_.append(&window);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget != nullptr ? widget->window() : nullptr;
    if (window == nullptr || !windows_.contains(window))
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = dropped_files(drop->mimeData());
    // While a box asks something (or a read or a save is telling what went wrong), no other
    // read begins.
    if (files.isEmpty() || QApplication::activeModalWidget() != nullptr)
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Read once the drop is over, so that the source is not kept waiting through the reading
        // and its messages.
        QMetaObject::invokeMethod(
            this,
            [this, files, at = QPointer<QWidget>(window)] {
                ErrorBoxReporter messages(at);
                files_.open_files(files, progress_, messages, at);
            },
            Qt::QueuedConnection);
    }
    return true;
}

}  // namespace quarnel
