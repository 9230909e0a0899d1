/*
 * Turns an ExportChoice into radio buttons and a spin box, and back again. The constructor sets
 * the widgets from the initial choice and only then connects the signals; from there each change
 * of option or tile size runs show_choice, which reads the widgets through choice() and rewrites
 * the size label. No copy of the choice is stored: the widgets themselves hold it, so choice() can
 * be asked after the dialog has closed.
 */
#include "ui/dialogs/ExportPictureDialog.h"

#include "model/TerrainMap.h"
#include "render/PictureExport.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quarnel {

ExportPictureDialog::ExportPictureDialog(const ExportChoice& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportPictureDialog"));
    setWindowTitle(QStringLiteral("Export picture"));

    colours_ = new QRadioButton(QStringLiteral("The map in overview colours, 1 pixel a cell"), this);
    colours_->setObjectName(QStringLiteral("overviewColours"));
    tiles_ = new QRadioButton(QStringLiteral("The map in tiles, pixels a cell:"), this);
    tiles_->setObjectName(QStringLiteral("realTiles"));
    tile_pixels_ = new QSpinBox(this);
    tile_pixels_->setObjectName(QStringLiteral("pixelsPerCell"));
    // Starts at 2 because a map at 1 pixel a cell stands for the overview colours; a tile size of
    // 1 would reopen as that option.
    tile_pixels_->setRange(2, max_export_pixels_per_cell);
    heights_ = new QRadioButton(QStringLiteral("The heights in grey (first height byte), 1 pixel a cell"), this);
    heights_->setObjectName(QStringLiteral("heightsGrey"));
    second_heights_
        = new QRadioButton(QStringLiteral("The heights in grey (second height byte), 1 pixel a cell"), this);
    second_heights_->setObjectName(QStringLiteral("heightsSecond"));
    both_heights_ = new QRadioButton(
        QStringLiteral("The heights in 16-bit grey (first byte high, second low), 1 pixel a cell"), this);
    both_heights_->setObjectName(QStringLiteral("heightsBoth"));
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("pictureSize"));
    size_->setTextFormat(Qt::PlainText);

    // Gives the five options one common buttonToggled signal, so that a single connection follows
    // them all.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* option : {colours_, tiles_, heights_, second_heights_, both_heights_})
        group->addButton(option);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* options = new QGridLayout;
    options->addWidget(colours_, 0, 0, 1, 2);
    options->addWidget(tiles_, 1, 0);
    options->addWidget(tile_pixels_, 1, 1);
    options->addWidget(heights_, 2, 0, 1, 2);
    options->addWidget(second_heights_, 3, 0, 1, 2);
    options->addWidget(both_heights_, 4, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(size_);
    layout->addWidget(buttons);

    // Overview and heights choices both carry 1 pixel a cell, so a tile size used earlier is not
    // remembered through them: after 32 in tiles and then a heights export, the box starts at 16
    // again.
    const bool tiles = !initial.heights && initial.pixels_per_cell > 1;
    QRadioButton* heights_option = initial.height_bytes == HeightPictureBytes::second ? second_heights_
                                   : initial.height_bytes == HeightPictureBytes::both ? both_heights_
                                                                                      : heights_;
    (initial.heights ? heights_option : tiles ? tiles_ : colours_)->setChecked(true);
    // Must come before the connections below. The box stands at 2 after setRange, so setting 16
    // changes its value, and a connected signal would switch a heights or overview choice to
    // tiles.
    tile_pixels_->setValue(tiles ? initial.pixels_per_cell : default_tile_pixels);
    connect(group, &QButtonGroup::buttonToggled, this, &ExportPictureDialog::show_choice);
    // Runs before the connection below. With overview colours chosen, typing 32 first shows 640 x
    // 320 again; then the switch to tiles toggles the group and the label becomes 20480 x 10240.
    connect(tile_pixels_, &QSpinBox::valueChanged, this, &ExportPictureDialog::show_choice);
    // Typing a size picks tiles.
    connect(tile_pixels_, &QSpinBox::valueChanged, tiles_, [this] { tiles_->setChecked(true); });
    // Nothing was connected while the initial state was set, so the label is still empty here.
    show_choice();
}

// The three heights options are tested first; what is left is the map, where the spin box counts
// only while tiles are chosen.
ExportChoice ExportPictureDialog::choice() const
{
    // height_bytes is left at its default, the first byte.
    if (heights_->isChecked())
        return {.heights = true, .pixels_per_cell = 1};
    if (second_heights_->isChecked())
        return {.heights = true, .pixels_per_cell = 1, .height_bytes = HeightPictureBytes::second};
    if (both_heights_->isChecked())
        return {.heights = true, .pixels_per_cell = 1, .height_bytes = HeightPictureBytes::both};
    return {.heights = false, .pixels_per_cell = tiles_->isChecked() ? tile_pixels_->value() : 1};
}

// Works the size out afresh from the widgets, so it may run more than once for one change, as when
// one option goes off and another comes on. At 16 pixels a cell it shows 10240 x 5120.
void ExportPictureDialog::show_choice()
{
    const ExportChoice c = choice();
    size_->setText(QStringLiteral("The picture: %1 x %2 pixels")
                       .arg(TerrainMap::width * c.pixels_per_cell)
                       .arg(TerrainMap::height * c.pixels_per_cell));
}

}  // namespace quarnel
