/*
 * Builds a fixed-size grid of element thumbnails with a number under each, and reports a click as
 * the element that laid_for gives for that box. The same laid_for lookup decides which boxes are
 * ringed, so a ring marks exactly the boxes whose click would choose the element. Thumbnails are
 * loaded once the grid is complete and again whenever the cache reports a change.
 */
#include "ui/mapview/ElementPalette.h"

#include "ui/widgets/BoxHighlight.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/Thumbnails.h"

#include <QLabel>

namespace quarnel {

namespace {

// A box as large as the main window's palette boxes, and the room for its number below.
constexpr int kBox = 33;
// Seven pixels wider than a box, split between its two sides.
constexpr int kStep = 40;
constexpr int kNumber = 14;
constexpr int kRow = kBox + kNumber + 4;
constexpr int kMargin = 6;

}  // namespace

ElementPalette::ElementPalette(const TilePictureSet& pictures, PictureCache& cache, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("elementPalette"));
    // Rounds up so that a part-filled last row still gets its height: 68 boxes in 6 columns need
    // 73 / 6 = 12 rows, which makes the widget 252 by 624 pixels.
    const int rows = (box_count + columns - 1) / columns;
    setFixedSize(2 * kMargin + columns * kStep, 2 * kMargin + rows * kRow);
    // Comes after setFixedSize because rect() has to be the final size.
    highlight_ = new BoxHighlight(*this, rect());

    for (int k = 0; k < box_count; ++k) {
        const int n = k + 1;
        // Box 8 is in column 2 of row 1, so it stands at x = 6 + 80 + 3 = 89 and y = 6 + 51 = 57.
        const QPoint at(kMargin + (k % columns) * kStep + (kStep - kBox) / 2, kMargin + (k / columns) * kRow);
        auto* box = new PictureBox(PictureBox::Fit::OwnSize, PictureBox::Border::Line, k, this);
        box->setObjectName(QStringLiteral("paletteBox_%1").arg(k));
        box->setAccessibleName(QStringLiteral("Element %1").arg(n));
        if (ElementCatalogue::laid_for(n) != n)
            box->setAccessibleDescription(QStringLiteral("Chooses element %1").arg(ElementCatalogue::laid_for(n)));
        box->setGeometry(QRect(at, QSize(kBox, kBox)));
        connect(box, &PictureBox::clicked, this,
                [this](int index) { emit element_chosen(ElementCatalogue::laid_for(index + 1)); });
        boxes_[static_cast<std::size_t>(k)] = box;

        const bool replaced = ElementCatalogue::laid_for(n) != n;
        auto* number = new QLabel(replaced ? QStringLiteral("x") : QString::number(n), this);
        number->setObjectName(QStringLiteral("paletteNumber_%1").arg(k));
        number->setAlignment(Qt::AlignCenter);
        // Goes back to the column's left edge and takes its full width, so the centred number sits
        // under the middle of the box.
        number->setGeometry(at.x() - (kStep - kBox) / 2, at.y() + kBox + 1, kStep, kNumber);
    }
    load_thumbnails(boxes_, pictures, cache);
    // Thumbnails rewritten, replaced or deleted on disk show at once.
    connect(&cache, &PictureCache::changed, this,
            [this, &pictures, &cache] { load_thumbnails(boxes_, pictures, cache); });
}

void ElementPalette::highlight(ElementId element)
{
    QList<QRect> rings;
    for (int k = 0; k < box_count; ++k)
        if (ElementCatalogue::laid_for(k + 1) == element)
            rings << boxes_[static_cast<std::size_t>(k)]->geometry();
    highlight_->set_boxes(rings);
}

std::vector<int> ElementPalette::highlighted_boxes() const
{
    std::vector<int> ringed;
    for (int k = 0; k < box_count; ++k)
        if (highlight_->boxes().contains(boxes_[static_cast<std::size_t>(k)]->geometry()))
            ringed.push_back(k);
    return ringed;
}

}  // namespace quarnel
