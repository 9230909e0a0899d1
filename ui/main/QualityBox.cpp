/*
 * Runs a modal text question that can be asked repeatedly: ask() clears the line and waits in
 * exec(), and done() ends that wait by hiding the dialog.
 */
#include "ui/main/QualityBox.h"

#include <QPointer>

namespace quarnel {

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
    // exec() runs an event loop in which the box may be deleted, for example with its parent; the
    // guarded pointer then keeps textValue() from being read.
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
    hide();
    emit finished(result);
    if (result == QDialog::Accepted)
        emit accepted();
    else if (result == QDialog::Rejected)
        emit rejected();
}

}  // namespace quarnel
