#pragma once

// A window's visible content written as lines of text, and read back into plain Qt widgets: what
// the start-up benchmark's second floor shows. The editor's window is written out once, in the
// benchmark; a program of its own then builds the same controls, with the same texts, fonts,
// places and pictures, and nothing behind them.
//
// One line a thing, fields split by tabs, texts percent-encoded:
//   window  <width> <height> <title>
//   menu    <title>            then  item <text>  for each of its items
//   status  <text> <font>
//   client  <font> <background>   the client area the controls stand in
//   control <id> <parent id> <kind> <x> <y> <w> <h> <enabled> <font> <background> <text> <extra>
// Parent -1 is the window's client area; a font is family|points|bold|italic or "-" where the
// control takes its parent's; a background is #rrggbb or "-".

#include <QString>

class QMainWindow;

namespace quarnel::bench {

// The window's visible controls and menus, in the order they were made (so in the same stacking).
QString outline_of_window(const QMainWindow& window);

}  // namespace quarnel::bench
