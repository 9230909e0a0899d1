#pragma once

#include <QString>

namespace quarnel {

// The open dialogs' filter for pictures read into the map: every picture format this Qt reads, by
// its usual endings, then every file, as the format is told by the content, not the name.
QString picture_filter();

}  // namespace quarnel
