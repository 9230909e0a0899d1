#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quarnel {

// A picture to read into the map, chosen with a standard open dialog titled `title` and named
// `name`, which lists every picture format this Qt reads by its usual endings, then every file (the
// format is told by the content, not the name). It starts in `last_folder`, or else in
// `start_folder`, and `last_folder` becomes the chosen picture's. Nothing when none is chosen.
std::optional<QString> choose_picture(QWidget& parent, const QString& title, const QString& name, QString& last_folder,
                                      const QString& start_folder);

}  // namespace quarnel
