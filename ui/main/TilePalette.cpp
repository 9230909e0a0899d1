#include "ui/main/TilePalette.h"

#include "ui/widgets/BoxHighlight.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/NumberRowLabel.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/Thumbnails.h"

#include <QWidget>

#include <vector>

namespace quarnel {

namespace {

constexpr int kBoxSide = 495;

// The six number rows over the boxes: where each label stands and which boxes it covers, left to
// right. Each number is drawn over its box's column, so the rows need no spacing of their own.
struct NumberRow {
    const char* name;
    TwipsRect rect;
    int first_box;
    int last_box;  // below first_box when the row runs right to left
};
constexpr std::array kNumberRows{
    NumberRow{"Label4", {120, 360, 7695, 255}, 0, 12},    NumberRow{"Label8", {8040, 360, 7695, 255}, 13, 22},
    NumberRow{"Label19", {240, 1200, 5775, 255}, 45, 36}, NumberRow{"Label20", {6240, 1200, 7695, 255}, 35, 23},
    NumberRow{"Label22", {240, 2040, 5775, 255}, 46, 55}, NumberRow{"Label21", {6240, 2040, 7695, 255}, 56, 67},
};
static_assert(kNumberRows.size() == TilePalette::number_row_count);

QString box_name(int k) { return QStringLiteral("Picture1_%1").arg(k); }

}  // namespace

int TilePalette::box_left_twips(int k)
{
    if (k <= 22)
        return 120 + 600 * k;
    if (k <= 45)
        return 13320 - 600 * (k - 23);
    return 120 + 600 * (k - 46);
}

int TilePalette::box_top_twips(int k) { return k <= 22 ? 600 : k <= 45 ? 1440 : 2280; }

ElementId TilePalette::element_of_box(int k) { return ElementCatalogue::laid_for(k + 1); }

TilePalette::TilePalette(QWidget& form, QObject* parent) : QObject(parent)
{
    std::vector<ControlSpec> boxes;
    for (int k = 0; k < box_count; ++k)
        boxes.push_back({.name = box_name(k),
                         .kind = ControlSpec::Kind::Picture,
                         .rect = {box_left_twips(k), box_top_twips(k), kBoxSide, kBoxSide},
                         .value = k});
    const ControlLookup controls = build_controls(form, boxes);
    for (int k = 0; k < box_count; ++k) {
        PictureBox* box = controls.get<PictureBox>(box_name(k));
        boxes_[static_cast<std::size_t>(k)] = box;
        connect(box, &PictureBox::clicked, this, &TilePalette::choose);
    }

    // Under the boxes and the number rows, reaching just past the outermost boxes.
    QRect band;
    for (const PictureBox* box : boxes_)
        band |= box->geometry();
    const int ring = BoxHighlight::ring_width;
    highlight_ = new BoxHighlight(form, band.adjusted(-ring, -ring, ring, ring));
    highlight_->setObjectName(QStringLiteral("palettehighlight"));

    for (std::size_t r = 0; r < kNumberRows.size(); ++r) {
        const NumberRow& row = kNumberRows[r];
        const QRect place = row.rect.pixels();
        std::vector<NumberRowLabel::Number> numbers;
        const int step = row.last_box >= row.first_box ? 1 : -1;
        for (int k = row.first_box;; k += step) {
            const bool replaced = ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) != 0;
            const QRect box = boxes_[static_cast<std::size_t>(k)]->geometry();
            numbers.push_back(
                {replaced ? QStringLiteral("x") : QString::number(k + 1), k, box.left() - place.left(), box.width()});
            if (k == row.last_box)
                break;
        }
        auto* label = new NumberRowLabel(std::move(numbers), &form);
        label->setObjectName(QLatin1String(row.name));
        label->setGeometry(place);
        rows_[r] = label;
    }
}

void TilePalette::load_palette(const TilePictureSet& pictures, PictureCache& cache)
{
    show_thumbnails(pictures, cache);
    // Thumbnails rewritten, replaced or deleted on disk show at once.
    if (!follows_changes_) {
        follows_changes_ = true;
        connect(&cache, &PictureCache::changed, this, [this, &pictures, &cache] { show_thumbnails(pictures, cache); });
    }
}

void TilePalette::show_thumbnails(const TilePictureSet& pictures, PictureCache& cache)
{
    load_thumbnails(boxes_, pictures, cache);
}

void TilePalette::highlight_element(ElementId element)
{
    QList<QRect> rings;
    // A number of no element rings nothing (alias_of gives 0 for those too).
    for (int k = 0; element >= 1 && element <= ElementCatalogue::element_count && k < box_count; ++k)
        if (k + 1 == element || ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) == element)
            rings << boxes_[static_cast<std::size_t>(k)]->geometry();
    highlight_->set_boxes(rings);
}

std::vector<int> TilePalette::highlighted_boxes() const
{
    std::vector<int> ringed;
    for (int k = 0; k < box_count; ++k)
        if (highlight_->boxes().contains(boxes_[static_cast<std::size_t>(k)]->geometry()))
            ringed.push_back(k);
    return ringed;
}

void TilePalette::choose(int k) { emit element_chosen(element_of_box(k)); }

}  // namespace quarnel
