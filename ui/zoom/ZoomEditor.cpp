#include "ui/zoom/ZoomEditor.h"

namespace quarnel {

ZoomEditor::ZoomEditor(EditorWindows& windows, QWidget* parent) : QWidget(parent, Qt::Window), windows_(windows)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    windows_.show_element_zoom();
}

void ZoomEditor::select_direction(Direction) {}
void ZoomEditor::set_element_text(const QString&) {}

}  // namespace quarnel
