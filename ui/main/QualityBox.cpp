/*
 * Asks for the quality factor in a box that is hidden and reused between questions, and turns the
 * typed text into a 16-bit number separately, so that Cancel and an unusable answer stay distinct.
 */
#include "ui/main/QualityBox.h"

#include <QLocale>
#include <QPointer>

#include <cfenv>
#include <cmath>
#include <limits>

namespace quarnel {

std::optional<std::int16_t> quality_from_answer(const QString& answer)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // Halves go to the even neighbour, as the default rounding mode does.
    const int previous_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(number);
    std::fesetround(previous_mode);
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    // The range is checked after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768
    // and is refused.
    return static_cast<std::int16_t>(rounded);
}

QualityBox::QualityBox(QWidget* parent) : QInputDialog(parent)
{
    setWindowTitle(QStringLiteral("Quality factor"));
    setLabelText(QStringLiteral("Input the quality factor 1 or 2 or 3"));
    setInputMode(QInputDialog::TextInput);
    setTextEchoMode(QLineEdit::Normal);
}

std::optional<QString> QualityBox::ask()
{
    setTextValue(QString());
    // exec() runs an event loop in which the box may be destroyed with its parent; then no member
    // may be touched.
    const QPointer<QualityBox> alive(this);
    const int result = exec();
    if (!alive || result != QDialog::Accepted)
        return std::nullopt;
    return textValue();
}

void QualityBox::done(int result)
{
    // What QDialog::done does, less the closing: hiding ends exec()'s loop all the same.
    setResult(result);
    // exec() returns the result stored just above.
    hide();
    emit finished(result);
    if (result == QDialog::Accepted)
        emit accepted();
    else if (result == QDialog::Rejected)
        emit rejected();
}

}  // namespace quarnel
