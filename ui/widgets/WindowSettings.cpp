#include "ui/widgets/WindowSettings.h"

#include "ui/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quarnel {

void restore_window_geometry(QWidget& window, const SettingsFile& settings, const QString& key, QSize usual,
                             QSize smallest)
{
    if (!window.restoreGeometry(settings.value(key).toByteArray())) {
        window.resize(usual);
        return;
    }
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr)
        screen = window.screen();
    // The frame's edges, as far as they are known before the window shows, come off the room the
    // window's inside has.
    const QRect inside = window.geometry();
    const QMargins edges(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                         frame.bottom() - inside.bottom());
    const QRect room = screen->availableGeometry().marginsRemoved(edges);
    window.setGeometry(fitted_to_screen(inside, room, smallest));
}

void save_window_geometry(const QWidget& window, SettingsFile& settings, const QString& key)
{
    settings.set_value(key, window.saveGeometry());
}

}  // namespace quarnel
