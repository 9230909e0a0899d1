#pragma once

#include "edit/MapDocument.h"
#include "render/ReferencePicture.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace quarnel {

class SettingsFile;

// The reference picture of the map being edited, kept in the settings by the map file's name, so
// that it comes back with the map: the picture file's name, the cells it lies over, its opacity
// and whether it shows. A map that is opened brings its own or none; a map saved under a name
// keeps the one it shows, under that name from then on; New map's keeps the one it shows. Nothing
// of it goes into the game's files. The picture is read again from its file when it comes back,
// and refused as when it was chosen if it cannot be.
class ReferencePictures final : public QObject {
    Q_OBJECT
public:
    // Its messages go to `parent` (error boxes) and through told (the status bar).
    ReferencePictures(MapDocument& document, SettingsFile& settings, QWidget& parent);

    const ReferencePicture& picture() const { return picture_; }
    // The picture's file, empty for none.
    const QString& file() const { return file_; }

    // The picture of `file` over `cells` at `opacity` %, shown: read when it is not the one shown,
    // or refused in an error box with the reason, which changes nothing. No file removes it.
    // Whether it was taken.
    bool choose(const QString& file, const QRect& cells, int opacity);
    // Shown or put away.
    void set_shown(bool shown);

signals:
    void changed();
    // A line for the status bar.
    void told(const QString& text);

private:
    struct Entry {
        QString file;
        QRect cells;
        int opacity = 50;
        bool shown = true;
    };

    void follow_files();
    void bring_back();
    void keep() const;
    // The picture of `file` into picture_; false, the reason given, when it cannot be read.
    bool read(const QString& file, QString& reason);
    std::optional<Entry> kept_for(const QString& map_file) const;

    MapDocument& document_;
    SettingsFile& settings_;
    QWidget& parent_;
    ReferencePicture picture_;
    QString file_;
    QString map_file_;
    bool map_replaced_ = false;
};

}  // namespace quarnel
