#pragma once

#include "files/SettingsFile.h"

#include <QSize>
#include <QString>

class QWidget;

namespace quarnel {

// A window's size and place kept in the settings between runs. The saved place is given back
// fitted to the screen the window opens on, so that neither a saved size of 100,000 pixels nor
// one of a few pixels opens as such: no larger than the screen's free area, no smaller than
// `smallest`, and wholly on it. Without a usable saved place the window takes `usual`.
void restore_window_geometry(QWidget& window, const SettingsFile& settings, const QString& key, QSize usual,
                             QSize smallest);
void save_window_geometry(const QWidget& window, SettingsFile& settings, const QString& key);

}  // namespace quarnel
