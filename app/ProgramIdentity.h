#pragma once

namespace quarnel {

// What the desktop knows the editor by, given once the application object is made: the desktop
// entry's name (Wayland's application id, by which task bars group the windows and find the
// entry's icon) and the icon that every window of the program shows.
void set_program_identity();

}  // namespace quarnel
