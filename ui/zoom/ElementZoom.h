#pragma once

#include "ui/main/EditorWindows.h"

#include <QWidget>

namespace quarnel {

// Form4, "Element zoom": browses the catalogue's tiles and hands an element and a direction to
// both editors. It deletes itself on close.
class ElementZoom : public QWidget {
    Q_OBJECT
public:
    explicit ElementZoom(EditorWindows& windows, QWidget* parent = nullptr);

private:
    EditorWindows& windows_;
};

}  // namespace quarnel
