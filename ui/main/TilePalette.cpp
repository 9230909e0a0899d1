/*
 * Lays out the palette's picture boxes and number labels on a form and turns clicks and keys into
 * element_chosen. Box indexes count from 0 and element numbers from 1, so box k stands for element
 * k + 1, or for the element laid in its place. The constructor makes the boxes first, because the
 * ring layer, the labels and the arrow keys all work from the boxes' actual geometry. Mouse and
 * keyboard meet in choose, while the event filter also keeps the Tab stop on the box that has
 * focus.
 */
#include "ui/main/TilePalette.h"

#include "ui/widgets/BoxHighlight.h"
#include "ui/widgets/ControlTable.h"
#include "ui/widgets/NumberRowLabel.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/PictureCache.h"
#include "ui/widgets/Thumbnails.h"

#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace quarnel {

namespace {

// In twips; with columns 600 apart this leaves 105 twips between neighbouring boxes.
constexpr int kBoxSide = 495;

// The six number rows over the boxes: where each label stands and which boxes it covers, left to
// right. Each number is drawn over its box's column, so the rows need no spacing of their own.
struct NumberRow {
    const char* name;
    TwipsRect rect;
    int first_box;
    int last_box;  // below first_box when the row runs right to left
};
// Together the ranges cover boxes 0 to 67 once each. The middle row is numbered from right to
// left, so its two labels count down: 45 to 36, then 35 to 23.
constexpr std::array kNumberRows{
    NumberRow{"Label4", {120, 360, 7695, 255}, 0, 12},    NumberRow{"Label8", {8040, 360, 7695, 255}, 13, 22},
    NumberRow{"Label19", {240, 1200, 5775, 255}, 45, 36}, NumberRow{"Label20", {6240, 1200, 7695, 255}, 35, 23},
    NumberRow{"Label22", {240, 2040, 5775, 255}, 46, 55}, NumberRow{"Label21", {6240, 2040, 7695, 255}, 56, 67},
};
static_assert(kNumberRows.size() == TilePalette::number_row_count);

QString box_name(int k) { return QStringLiteral("Picture1_%1").arg(k); }

}  // namespace

// The rows join at their ends: box 22 and box 23 below it are both at 13320, and box 45 at 13320 -
// 600 * 22 = 120 has box 46 below it at 120.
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
                         .value = k,
                         .accessible_name = QStringLiteral("Element %1").arg(k + 1)});
    const ControlLookup controls = build_controls(form, boxes);
    for (int k = 0; k < box_count; ++k) {
        PictureBox* box = controls.get<PictureBox>(box_name(k));
        boxes_[static_cast<std::size_t>(k)] = box;
        connect(box, &PictureBox::clicked, this, &TilePalette::choose);
        if (const std::int16_t alias = ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)); alias != 0)
            box->setAccessibleDescription(QStringLiteral("Chooses element %1").arg(alias));
        box->setFocusPolicy(Qt::ClickFocus);
        box->installEventFilter(this);
    }
    // Has to follow the loop, since it dereferences entries of boxes_. From here on a single box
    // takes Tab focus; the others take focus by click or from the arrow keys.
    set_tab_stop(0);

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
        // The loop has no end condition of its own and stops after handling last_box, so it serves
        // both directions: 0, 1 .. 12 for Label4 and 45, 44 .. 36 for Label19.
        const int step = row.last_box >= row.first_box ? 1 : -1;
        for (int k = row.first_box;; k += step) {
            const bool replaced = ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) != 0;
            const QRect box = boxes_[static_cast<std::size_t>(k)]->geometry();
            // Offsets are relative to the label's left edge: Label4 and box 0 both start at 120
            // twips, so the first number is at 0.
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
        // Set once so that loading again does not add a second connection, which would reload the
        // thumbnails twice for each change.
        follows_changes_ = true;
        connect(&cache, &PictureCache::changed, this, [this, &pictures, &cache] { show_thumbnails(pictures, cache); });
    }
}

void TilePalette::show_thumbnails(const TilePictureSet& pictures, PictureCache& cache)
{
    load_thumbnails(boxes_, pictures, cache);
}

// A box is ringed if its own number is the element or if its alias is. Element 5 rings box 4 plus
// each box whose alias is 5. A number out of range passes an empty list, which leaves no box
// ringed.
void TilePalette::highlight_element(ElementId element)
{
    QList<QRect> rings;
    // A number of no element rings nothing (alias_of gives 0 for those too).
    for (int k = 0; element >= 1 && element <= ElementCatalogue::element_count && k < box_count; ++k)
        if (k + 1 == element || ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) == element)
            rings << boxes_[static_cast<std::size_t>(k)]->geometry();
    highlight_->set_boxes(rings);
}

// Reads the answer back from the ring layer by comparing rectangles, which identifies a box
// because no two share a position. No separate list has to be kept in step.
std::vector<int> TilePalette::highlighted_boxes() const
{
    std::vector<int> ringed;
    for (int k = 0; k < box_count; ++k)
        if (highlight_->boxes().contains(boxes_[static_cast<std::size_t>(k)]->geometry()))
            ringed.push_back(k);
    return ringed;
}

void TilePalette::choose(int k) { emit element_chosen(element_of_box(k)); }

void TilePalette::set_tab_stop(int k)
{
    // The old stop is demoted before the new one is promoted, so calling this with the current
    // stop still leaves that box reachable by Tab.
    boxes_[static_cast<std::size_t>(tab_stop_)]->setFocusPolicy(Qt::ClickFocus);
    tab_stop_ = k;
    boxes_[static_cast<std::size_t>(k)]->setFocusPolicy(Qt::StrongFocus);
}

// Measures positions on screen, not indexes, because the middle row runs backwards: Right from box
// 45 gives 44, Down from box 0 gives 45, and Up from box 67 gives 24. Right from box 22 finds
// nothing and gives -1.
int TilePalette::neighbour(int k, int key) const
{
    const QRect from = boxes_[static_cast<std::size_t>(k)]->geometry();
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    const int sign = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    int best = -1;
    long long best_distance = 0;
    for (int other = 0; other < box_count; ++other) {
        const QRect to = boxes_[static_cast<std::size_t>(other)]->geometry();
        // Across: the same row, ahead. Up or down: a row ahead, the nearest row first, then the
        // nearest column.
        const int ahead = across ? (to.left() - from.left()) * sign : (to.top() - from.top()) * sign;
        if (ahead <= 0 || (across && to.top() != from.top()))
            continue;
        // Each pixel of row distance weighs 100000, far more than the palette is wide, so a nearer
        // row beats any column offset. The LL suffix makes the product 64 bits wide.
        const long long distance = across ? ahead : ahead * 100000LL + std::abs(to.left() - from.left());
        // The strict comparison keeps the lower box index on a tie.
        if (best < 0 || distance < best_distance) {
            best = other;
            best_distance = distance;
        }
    }
    return best;
}

bool TilePalette::eventFilter(QObject* watched, QEvent* event)
{
    const auto* box = qobject_cast<PictureBox*>(watched);
    if (box == nullptr)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // Runs for focus gained by a click, by Tab or by the arrow keys below, so leaving the
        // palette and tabbing back returns to the same box. The event is passed on, as the box
        // still needs it.
        set_tab_stop(box->index());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (const int next = neighbour(box->index(), key); next >= 0)
            boxes_[static_cast<std::size_t>(next)]->setFocus(Qt::OtherFocusReason);
        // Consumed even at the edge of the palette, so an arrow key with no neighbour does not go
        // on to the box or its parents.
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(box->index());
        return true;
    default:
        return false;
    }
}

}  // namespace quarnel
