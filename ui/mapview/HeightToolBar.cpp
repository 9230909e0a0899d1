/*
 * Offers the choice of height bytes and the step for the height tools, and sends both values
 * together through chosen whenever either changes. The constructor makes an empty bar; add_choices
 * puts the two controls in and has to run before tell, which reads them both.
 */
#include "ui/mapview/HeightToolBar.h"

#include "ui/mapview/MapTools.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

namespace quarnel {

HeightToolBar::HeightToolBar(QWidget* parent) : QToolBar(QStringLiteral("Heights"), parent)
{
    setObjectName(QStringLiteral("heightTools"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void HeightToolBar::add_choices()
{
    addSeparator();
    bytes_ = new QComboBox(this);
    bytes_->setObjectName(QStringLiteral("heightBytes"));
    bytes_->setAccessibleName(QStringLiteral("Height bytes"));
    // In the order of HeightByteChoice.
    bytes_->addItems({QStringLiteral("First bytes"), QStringLiteral("Second bytes"), QStringLiteral("Both bytes")});
    bytes_->setCurrentIndex(static_cast<int>(HeightByteChoice::both));
    bytes_->setToolTip(QStringLiteral("Which of each cell's two height bytes the height tools change; with both, each "
                                      "byte is worked from its own values"));
    addWidget(bytes_);
    addWidget(new QLabel(QStringLiteral(" Step "), this));
    step_ = new QSpinBox(this);
    step_->setObjectName(QStringLiteral("heightStep"));
    step_->setAccessibleName(QStringLiteral("Step"));
    step_->setRange(1, ToolContext::largest_height_step);
    step_->setValue(ToolContext::usual_height_step);
    step_->setToolTip(QStringLiteral("How far Raise and Lower move the heights, 1 to 32"));
    addWidget(step_);
    // Connected after the starting values are set, so setting them does not call tell while step_
    // is still null. The closing tell then announces the starting pair once, to receivers already
    // connected to chosen.
    connect(bytes_, &QComboBox::currentIndexChanged, this, &HeightToolBar::tell);
    connect(step_, &QSpinBox::valueChanged, this, &HeightToolBar::tell);
    tell();
}

void HeightToolBar::tell() { emit chosen(static_cast<HeightByteChoice>(bytes_->currentIndex()), step_->value()); }

}  // namespace quarnel
