#pragma once

#include "model/EditorState.h"

#include <QPoint>
#include <QStatusBar>
#include <QString>

#include <optional>

class QLabel;

namespace quarnel {

// The status line under the main window's client area. Over the overview it tells what the cell
// under the pointer holds: its element and direction, its code byte and both height bytes. It
// always names the map file and the height file last read or saved, each marked with "*" while
// its saved flag says that there is work not in it.
class StatusLine final : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(const EditorState& state, QWidget* parent = nullptr);

    // The pointer is over map cell (x, y) of the overview; it has left the overview.
    void show_cell(int x, int y);
    void clear_cell();

    // The map file was read or saved at path; "New map" made the map; the height file was read
    // or saved at path.
    void set_map_file(const QString& path);
    void set_new_map();
    void set_heights_file(const QString& path);
    // The files named now; empty for none.
    const QString& map_file() const { return map_path_; }
    const QString& heights_file() const { return heights_path_; }

    // The map, the heights or the saved flags may have changed: the readout and the marks again.
    void refresh();

private:
    void show_files();

    const EditorState& state_;
    QLabel* cell_label_ = nullptr;     // cellreadout
    QLabel* map_label_ = nullptr;      // mapfile
    QLabel* heights_label_ = nullptr;  // heightsfile
    std::optional<QPoint> cell_;
    QString map_path_;
    bool new_map_ = false;
    QString heights_path_;
};

}  // namespace quarnel
