/*
 * Shows a modal message box and returns only once the user has closed it.
 */
#include "ui/widgets/ErrorBox.h"

#include <QMessageBox>

namespace quarnel {

void show_error_box(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace quarnel
