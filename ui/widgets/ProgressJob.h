#pragma once

#include "files/MessageReporter.h"
#include "model/ProgressSink.h"

#include <QString>

#include <functional>

class QWidget;

namespace quarnel {

// Work that can take many seconds (a picture of 40,960 x 20,480 pixels written), run on a thread
// of its own while a modal progress dialog with a Cancel button shows how far it got, so that the
// windows go on painting and answering meanwhile. The work is told the progress dialog as a
// ProgressSink, whose cancelled() turns true once Cancel is pressed, and a MessageReporter, whose
// messages are shown as the program's error boxes once the work has ended. It runs beside the
// window thread, so it must only use what it was given for itself: copies, not the windows' state.
class ProgressJob {
public:
    enum class Outcome { Done, Failed, Cancelled };
    using Work = std::function<bool(ProgressSink& progress, MessageReporter& messages)>;

    // The dialog shows only once the work has taken this long, so that quick work flashes nothing.
    static constexpr int show_after_ms = 400;

    // The progress dialog's title and the line above its bar.
    ProgressJob(QWidget* parent, QString title, QString label);

    // Runs the work and returns once it has ended, the windows' events handled meanwhile. Done when
    // the work returned true; Cancelled when it stopped after Cancel was pressed.
    Outcome run(const Work& work);

private:
    QWidget* parent_;
    QString title_;
    QString label_;
};

}  // namespace quarnel
