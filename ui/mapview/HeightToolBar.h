#pragma once

#include "edit/HeightSculpt.h"

#include <QToolBar>

class QComboBox;
class QSpinBox;

namespace quarnel {

// The height tools' bar: their buttons (which the map view adds, from their rows), then which
// height bytes they change and the step of Raise and Lower.
class HeightToolBar final : public QToolBar {
    Q_OBJECT
public:
    explicit HeightToolBar(QWidget* parent = nullptr);

    // After the tools' buttons; tells the choice as it stands.
    void add_choices();

signals:
    void chosen(quarnel::HeightByteChoice bytes, int step);

private:
    void tell();

    QComboBox* bytes_ = nullptr;
    QSpinBox* step_ = nullptr;
};

}  // namespace quarnel
