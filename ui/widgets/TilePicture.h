#pragma once

#include <QPixmap>
#include <QSize>

namespace quarnel {

// What a box shows in place of a picture that could not be loaded: plain grey with a dark cross,
// which no terrain tile looks like.
QPixmap placeholder_picture(QSize size);

}  // namespace quarnel
