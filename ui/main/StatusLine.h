#pragma once

#include "edit/MapDocument.h"

#include <QPoint>
#include <QStatusBar>
#include <QString>

#include <optional>

class QLabel;

namespace quarnel {

// The status line under the main window's client area. Over the overview it tells what the cell
// under the pointer holds: its element and direction, its code byte and both height bytes. It
// always names the map file and the height file last read or saved, each marked with "*" while
// its saved flag says that there is work not in it. It follows the document's changes itself.
class StatusLine final : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(const MapDocument& document, QWidget* parent = nullptr);

    // The pointer is over map cell (x, y) of the overview; it has left the overview.
    void show_cell(int x, int y);
    void clear_cell();

private:
    void show_files();

    const MapDocument& document_;
    QLabel* cell_label_ = nullptr;     // cellreadout
    QLabel* map_label_ = nullptr;      // mapfile
    QLabel* heights_label_ = nullptr;  // heightsfile
    std::optional<QPoint> cell_;
};

}  // namespace quarnel
