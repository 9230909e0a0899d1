#include "ui/main/TilePalette.h"

#include "ui/main/ControlTable.h"
#include "ui/main/PictureBox.h"
#include "ui/main/TilePicture.h"

#include <QWidget>

#include <vector>

namespace quarnel {

namespace {

constexpr int kBoxSide = 495;
constexpr int kNumberHeight = 255;

// The six number rows: which boxes each covers, left to right, and its top. Each number gets a
// label of its own, placed exactly over its box, so that it cannot drift off it in another font.
struct NumberRow {
    const char* name;
    int top;
    int first_box;
    int last_box;  // below first_box when the row runs right to left
};
constexpr std::array kNumberRows{
    NumberRow{"Label4", 360, 0, 12},    NumberRow{"Label8", 360, 13, 22},
    NumberRow{"Label19", 1200, 45, 36}, NumberRow{"Label20", 1200, 35, 23},
    NumberRow{"Label22", 2040, 46, 55}, NumberRow{"Label21", 2040, 56, 67},
};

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

ElementId TilePalette::element_of_box(int k)
{
    const auto element = static_cast<std::int16_t>(k + 1);
    const std::int16_t alias = ElementCatalogue::alias_of(element);
    return alias != 0 ? alias : element;
}

TilePalette::TilePalette(QWidget& form, ElementTarget& panel, QObject* parent) : QObject(parent), panel_(panel)
{
    std::vector<ControlSpec> boxes;
    for (int k = 0; k < box_count; ++k)
        boxes.push_back(picture_row(ControlSpec::Kind::Picture, QStringLiteral("Picture1_%1").arg(k),
                                    {box_left_twips(k), box_top_twips(k), kBoxSide, kBoxSide}, k));
    const std::vector<QWidget*> made = build_controls(form, boxes);
    for (std::size_t k = 0; k < made.size(); ++k) {
        boxes_[k] = static_cast<PictureBox*>(made[k]);
        connect(boxes_[k], &PictureBox::clicked, this, &TilePalette::choose);
    }

    std::vector<ControlSpec> numbers;
    std::vector<int> box_of_number;
    for (const NumberRow& row : kNumberRows) {
        const int step = row.last_box >= row.first_box ? 1 : -1;
        int i = 0;
        for (int k = row.first_box;; k += step, ++i) {
            const bool replaced = ElementCatalogue::alias_of(static_cast<std::int16_t>(k + 1)) != 0;
            numbers.push_back(control_row(ControlSpec::Kind::Label, QStringLiteral("%1_%2").arg(QLatin1String(row.name)).arg(i),
                                          replaced ? QStringLiteral("x") : QString::number(k + 1),
                                          {box_left_twips(k), row.top, kBoxSide, kNumberHeight}, {},
                                          ControlSpec::Centred));
            box_of_number.push_back(k);
            if (k == row.last_box)
                break;
        }
    }
    const std::vector<QWidget*> labels = build_controls(form, numbers);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setProperty("box", box_of_number[i]);
}

void TilePalette::load_palette(const TilePictureSet& pictures)
{
    const QPixmap placeholder = placeholder_picture(QSize(33, 33));
    for (int n = 1; n <= box_count; ++n)
        boxes_[static_cast<std::size_t>(n - 1)]->load(pictures.thumbnail_file(n), placeholder);
}

void TilePalette::choose(int k) { panel_.set_element_text(QString::number(element_of_box(k))); }

}  // namespace quarnel
