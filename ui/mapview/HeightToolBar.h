#pragma once

#include "edit/HeightSculpt.h"

#include <QToolBar>

class QComboBox;
class QSpinBox;

namespace quarnel {

class MapCanvas;

// The height tools' bar: their buttons (which the map view adds, from their rows), then which
// height bytes they change and the step of Raise and Lower, which it gives the canvas's tools.
class HeightToolBar final : public QToolBar {
    Q_OBJECT
public:
    HeightToolBar(MapCanvas& canvas, QWidget* parent = nullptr);

    // After the tools' buttons.
    void add_choices();

private:
    void tell();

    MapCanvas& canvas_;
    QComboBox* bytes_ = nullptr;
    QSpinBox* step_ = nullptr;
};

}  // namespace quarnel
