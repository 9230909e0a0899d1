#pragma once

#include "model/ElementCatalogue.h"
#include "model/TilePictureSet.h"

#include <QObject>

#include <array>
#include <vector>

namespace quarnel {

class BoxHighlight;
class NumberRowLabel;
class PictureBox;
class PictureCache;

// The 68 thumbnail boxes Picture1_0 .. Picture1_67 in three snaking rows, and over each row two
// number labels that put a number over each box ("x" over the nine replaced elements). A click
// announces the chosen element. A ring shows the boxes of the element that the panel holds, and
// each box tells about its element in a tooltip.
//
// From the keyboard the palette is one stop of Tab, on the box last walked to (box 0 at first);
// the arrow keys walk the boxes as they stand on screen, and Space or Enter chooses as a click.
class TilePalette final : public QObject {
    Q_OBJECT
public:
    static constexpr int box_count = 68;
    static constexpr int number_row_count = 6;

    // The boxes and number labels are placed on form (twips from its top-left corner).
    explicit TilePalette(QWidget& form, QObject* parent = nullptr);

    // Loads the 68 thumbnails of the set through the shared cache, and again whenever the cache
    // tells that a file changed; a picture that cannot be read shows the placeholder. From then on
    // each box's tooltip shows its element's tiles from the same set and cache, which have to
    // outlive the palette.
    void load_palette(const TilePictureSet& pictures, PictureCache& cache);

    // Rings the boxes that choose this element: its own box and those of the numbers it stands
    // for. The palette keeps nothing of it: it shows what the panel's EID holds.
    void highlight_element(ElementId element);
    // The boxes ringed now, in box order.
    std::vector<int> highlighted_boxes() const;

    // The element that a click on box k chooses.
    static ElementId element_of_box(int k);
    // The left edge and top of box k, in twips.
    static int box_left_twips(int k);
    static int box_top_twips(int k);

    PictureBox& box(int k) const { return *boxes_[static_cast<std::size_t>(k)]; }
    // The number labels Label4, Label8, Label19, Label20, Label22 and Label21, in this order.
    NumberRowLabel& number_row(int i) const { return *rows_[static_cast<std::size_t>(i)]; }

signals:
    // A click on a box chose this element, its substitute where it has one.
    void element_chosen(ElementId element);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int k);
    // The box to the side that the arrow key points to, as the boxes stand; -1 for none.
    int neighbour(int k, int key) const;
    // Makes box k the palette's stop of Tab.
    void set_tab_stop(int k);
    void show_thumbnails(const TilePictureSet& pictures, PictureCache& cache);

    std::array<PictureBox*, box_count> boxes_{};
    std::array<NumberRowLabel*, number_row_count> rows_{};
    BoxHighlight* highlight_ = nullptr;
    int tab_stop_ = 0;
    bool follows_changes_ = false;
};

}  // namespace quarnel
