#pragma once

#include "model/EditorState.h"
#include "model/TilePictureSet.h"
#include "ui/widgets/DirectionOptions.h"
#include "ui/widgets/WheelNotches.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollBar;

namespace quarnel {

class PictureBox;
class PictureCache;

// Form4, "Element zoom": browses the catalogue's tiles and hands an element and a direction on
// to both editors. The wheel over the picture steps the element, and the picture's tooltip tells
// about the element browsed. It deletes itself on close.
class ElementZoom : public QWidget {
    Q_OBJECT
public:
    // Its pictures come through cache, the decoded pictures the main window shares among its windows.
    ElementZoom(const EditorState& state, const TilePictureSet& pictures, PictureCache& cache,
                QWidget* parent = nullptr);

    // The tile of the scroll bar's element in the selected direction, stretched into Image1.
    void show_element_preview();
    // A click on Image1: announces the direction, then writes the element (substituted) into
    // EID and announces it.
    void hand_on_choice();

    // Image1, for what it last loaded.
    const PictureBox& image() const { return *image_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

signals:
    // The two halves of a choice, in this order; both editors take them.
    void direction_chosen(Direction direction);
    void element_chosen(ElementId element);

private:
    // Image1's picture for the scroll bar's element and the selected direction.
    void load_picture();

    const EditorState& state_;
    const TilePictureSet& pictures_;
    PictureCache& cache_;
    PictureBox* image_ = nullptr;        // Image1
    QScrollBar* element_bar_ = nullptr;  // VScroll1
    QLineEdit* element_box_ = nullptr;   // EID
    std::optional<DirectionOptions> directions_;
    QPixmap placeholder_;
    WheelNotches wheel_;
};

}  // namespace quarnel
