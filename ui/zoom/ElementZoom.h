#pragma once

#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/EditorWindows.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollBar;

namespace quarnel {

class PictureBox;
class PictureCache;

// Form4, "Element zoom": browses the catalogue's tiles and hands an element and a direction to
// both editors. It deletes itself on close.
class ElementZoom : public QWidget {
    Q_OBJECT
public:
    // Its pictures come through pictures, the cache that the main window shares among its windows.
    ElementZoom(EditorWindows& windows, PictureCache& pictures, QWidget* parent = nullptr);

    // The tile of the scroll bar's element in the selected direction, stretched into Image1.
    void show_element_preview();
    // A click on Image1: the direction, then the element (substituted), to both editors.
    void hand_on_choice();

    // Image1, for what it last loaded.
    const PictureBox& image() const { return *image_; }

private:
    EditorWindows& windows_;
    PictureCache& pictures_;
    PictureBox* image_ = nullptr;
    QScrollBar* vscroll1_ = nullptr;
    std::optional<DirectionOptions> directions_;
    QLineEdit* eid_ = nullptr;
    QPixmap placeholder_;
};

}  // namespace quarnel
