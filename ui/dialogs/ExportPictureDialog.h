#pragma once

#include "render/PictureExport.h"

#include <QDialog>

class QLabel;
class QRadioButton;
class QSpinBox;

namespace quarnel {

// What an exported picture shows, and at what size.
struct ExportChoice {
    bool heights = false;                                         // height bytes of every cell in grey, 640 x 320
    int pixels_per_cell = 1;                                      // the map: 1 in overview colours, 2 to 64 in tiles
    HeightPictureBytes height_bytes = HeightPictureBytes::first;  // which, for the heights
    friend bool operator==(const ExportChoice&, const ExportChoice&) = default;
};

// "Export picture": the map in overview colours at a pixel a cell, the map in tiles at 2 to 64
// pixels a cell, or the heights in grey (the first bytes, the second bytes, or both in 16 bits);
// the picture's size in pixels beside the choice.
class ExportPictureDialog final : public QDialog {
    Q_OBJECT
public:
    // Starts at `initial`, the choice made last time.
    explicit ExportPictureDialog(const ExportChoice& initial, QWidget* parent = nullptr);

    ExportChoice choice() const;

    // The tile size a cell starts at when the choice was not tiles.
    static constexpr int default_tile_pixels = 16;

private:
    void show_choice();

    QRadioButton* colours_ = nullptr;         // overviewColours
    QRadioButton* tiles_ = nullptr;           // realTiles
    QSpinBox* tile_pixels_ = nullptr;         // pixelsPerCell
    QRadioButton* heights_ = nullptr;         // heightsGrey
    QRadioButton* second_heights_ = nullptr;  // heightsSecond
    QRadioButton* both_heights_ = nullptr;    // heightsBoth
    QLabel* size_ = nullptr;                  // pictureSize
};

}  // namespace quarnel
