#pragma once

#include <functional>

class QWidget;

namespace quarnel {

// What the desktop knows the editor by: the desktop entry's name (Wayland's application id, by
// which task bars group the windows and find the entry's icon), given once the application
// object is made and before any window is shown; and the icon that every window of the program
// shows.
void set_program_identity();

// The two apart, for the editor's start: the name first, the icon a fifth of a second after the
// main window's first paint, and then `then` when given. Decoding the icon's seven sizes and
// handing them to the window manager is no part of that frame, and took a tenth of the time to it.
void set_program_name();
void set_program_icon_after_first_frame(QWidget& window, std::function<void()> then = {});

}  // namespace quarnel
