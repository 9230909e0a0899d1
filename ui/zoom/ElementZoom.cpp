#include "ui/zoom/ElementZoom.h"

namespace quarnel {

ElementZoom::ElementZoom(EditorWindows& windows, QWidget* parent) : QWidget(parent, Qt::Window), windows_(windows)
{
    setObjectName(QStringLiteral("Form4"));
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace quarnel
