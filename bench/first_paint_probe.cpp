// Preloaded into a program that a start-up benchmark starts (LD_PRELOAD), it writes one byte to the
// descriptor named by QUARNEL_FIRST_PAINT_FD once the program's first window has been painted,
// and ends the program there. The editor and the empty window it is compared with are both timed
// this way, from the moment they are started to that byte, so that neither is measured from
// inside or with anything the other lacks.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdlib>

#include <unistd.h>

namespace {

class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(int fd) : fd_(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            // The window paints before its controls in the same pass; the pass is over, and the
            // frame flushed, when the event loop next gets to a posted call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [fd = fd_] {
                    const char done = 'p';
                    while (::write(fd, &done, 1) < 0) {}
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    int fd_;
    bool seen_ = false;
};

void watch_first_paint()
{
    const char* fd_text = std::getenv("QUARNEL_FIRST_PAINT_FD");
    if (fd_text == nullptr)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(std::atoi(fd_text)));
}

}  // namespace

// Runs when the program's QApplication is made, before any window exists.
Q_COREAPP_STARTUP_FUNCTION(watch_first_paint)
