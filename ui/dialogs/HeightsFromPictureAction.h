#pragma once

#include "model/ElevationMap.h"

#include <QString>

#include <optional>

class QWidget;

namespace quarnel {

// "Heights from picture…": asks for a picture with a standard open dialog and reads the heights it
// stands for through the command line's import (any size; by luminance into both height bytes of a
// cell alike, or a 16-bit grey picture's high and low bytes into the first and the second), on a
// thread of its own behind a cancellable progress dialog. A picture that cannot
// be read, or that may not be (a bomb, a FIFO, a huge file), is refused in an error box with its
// path and the reason. What becomes of the heights is the caller's: one step of the history.
class HeightsFromPictureAction {
public:
    explicit HeightsFromPictureAction(QWidget& parent) : parent_(parent) {}

    // The heights read, or nothing: no picture chosen, the reading cancelled or refused. The open
    // dialog starts in the folder of the last picture read, or else in start_folder.
    std::optional<ElevationMap> run(const QString& start_folder);

private:
    QWidget& parent_;
    QString last_folder_;
};

}  // namespace quarnel
