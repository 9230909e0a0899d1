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

// Form4, "Element zoom": browses the catalogue's tiles and hands an element and a direction on
// to both editors. It deletes itself on close.
class ElementZoom : public QWidget {
    Q_OBJECT
public:
    explicit ElementZoom(EditorWindows& windows, QWidget* parent = nullptr);

    // The tile of the scroll bar's element in the selected direction, stretched into Image1.
    void show_element_preview();
    // A click on Image1: the direction, then the element (substituted), to both editors.
    void hand_on_choice();

    // Image1, for what it last loaded.
    const PictureBox& image() const { return *image_; }

private:
    EditorWindows& windows_;
    PictureBox* image_ = nullptr;        // Image1
    QScrollBar* element_bar_ = nullptr;  // VScroll1
    QLineEdit* element_box_ = nullptr;   // EID
    std::optional<DirectionOptions> directions_;
    QPixmap placeholder_;
};

}  // namespace quarnel
