#pragma once

#include <QInputDialog>
#include <QString>

#include <optional>

namespace quarnel {

// The "Refresh area" question: a one-line input box titled "Quality factor". The main window keeps
// one and asks with it each time. Answering hides the box instead of closing it: a closed window
// loses its native window and is built anew for the next question, which took longer after the
// Return than the whole repaint that follows.
class QualityBox final : public QInputDialog {
public:
    explicit QualityBox(QWidget* parent);

    // Shows the box with an empty line and waits; the text typed, or nothing for Cancel.
    std::optional<QString> ask();

    void done(int result) override;
};

}  // namespace quarnel
