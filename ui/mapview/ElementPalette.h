#pragma once

#include "model/ElementCatalogue.h"
#include "model/TilePictureSet.h"

#include <QWidget>

#include <array>
#include <vector>

namespace quarnel {

class BoxHighlight;
class PictureBox;
class PictureCache;

// The map view's palette: the 68 elements' thumbnails in rows, each with its number below ("x"
// under the nine that stand for another element, as on the main window's palette) and the
// palette's tooltip, and a ring round the boxes that choose the element the tools lay. A click
// chooses the box's element, its substitute where it has one.
class ElementPalette final : public QWidget {
    Q_OBJECT
public:
    static constexpr int box_count = ElementCatalogue::element_count;
    static constexpr int columns = 6;

    // The thumbnails come through the cache, which, like the pictures, outlives the palette.
    ElementPalette(const TilePictureSet& pictures, PictureCache& cache, QWidget* parent = nullptr);

    // Rings the boxes that choose this element.
    void highlight(ElementId element);
    // The boxes ringed now, in box order.
    std::vector<int> highlighted_boxes() const;
    PictureBox& box(int k) const { return *boxes_[static_cast<std::size_t>(k)]; }

signals:
    void element_chosen(ElementId element);

private:
    std::array<PictureBox*, box_count> boxes_{};
    BoxHighlight* highlight_ = nullptr;
};

}  // namespace quarnel
