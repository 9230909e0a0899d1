#pragma once

#include "ui/main/EditorWindows.h"

#include <QWidget>

namespace quarnel {

// Form2, "Editor of the zoomed map": a 5 x 5 view of real tiles for work on single cells.
// Creating it runs its load step, which shows the element zoom. It deletes itself on close.
class ZoomEditor : public QWidget, public ElementTarget {
    Q_OBJECT
public:
    explicit ZoomEditor(EditorWindows& windows, QWidget* parent = nullptr);

    void select_direction(Direction direction) override;
    void set_element_text(const QString& text) override;

private:
    EditorWindows& windows_;
};

}  // namespace quarnel
