#pragma once

#include <QInputDialog>
#include <QString>

#include <cstdint>
#include <optional>

namespace quarnel {

// The factor that an answer of the box stands for: plain decimal, blanks around it allowed, "."
// as the separator whatever the locale, rounded to the nearest whole number with halves to the
// even one; nullopt when it is no 16-bit number.
std::optional<std::int16_t> quality_from_answer(const QString& answer);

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
