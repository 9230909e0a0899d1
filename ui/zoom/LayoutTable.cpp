/*
 * Turns a layout table into child widgets: each row makes one widget by its kind, then gives it a
 * name, a place and, when flagged, a larger bold font. The object names link the rows, since a
 * row's parent is searched for among the widgets already made. The widgets belong to their Qt
 * parents, so nothing is handed back to be freed.
 */
#include "ui/zoom/LayoutTable.h"

#include "ui/main/PictureBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace quarnel {

namespace {

QWidget* make_control(const ControlSpec& spec, QWidget* parent)
{
    using Kind = ControlSpec::Kind;
    switch (spec.kind) {
    case Kind::Label: {
        auto* label = new QLabel(spec.text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap((spec.flags & ControlSpec::WordWrap) != 0);
        label->setAlignment(
            ((spec.flags & ControlSpec::Centred) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(spec.text, parent);
        box->setEnabled((spec.flags & ControlSpec::Disabled) == 0);
        if ((spec.flags & ControlSpec::RightAligned) != 0)
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return box;
    }
    case Kind::HScrollBar:
    case Kind::VScrollBar: {
        auto* bar = new QScrollBar(spec.kind == Kind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
        // The range goes first because a bar clamps its value to the range in force; under the
        // default 0 to 99, a start value of 200 would become 99.
        bar->setRange(spec.minimum, spec.maximum);
        bar->setValue(spec.value);
        bar->setSingleStep(1);
        bar->setPageStep(spec.large_step);
        bar->setTracking(false);
        return bar;
    }
    case Kind::Option: {
        // Radio buttons with the same parent exclude one another, so the options of one frame form
        // a group.
        auto* option = new QRadioButton(spec.text, parent);
        option->setChecked((spec.flags & ControlSpec::Checked) != 0);
        return option;
    }
    case Kind::Button:
        return new QPushButton(spec.text, parent);
    case Kind::Frame:
        return new QGroupBox(spec.text, parent);
    case Kind::TileBox:
        return new PictureBox(PictureBox::Fit::OwnSize, PictureBox::Border::Line, -1, parent);
    case Kind::StretchImage:
        return new PictureBox(PictureBox::Fit::Stretch, PictureBox::Border::Line, -1, parent);
    }
    // A new Kind needs a case above, since build_controls() uses the result without a null test.
    return nullptr;
}

} // namespace

void build_controls(QWidget& window, std::span<const ControlSpec> table)
{
    for (const ControlSpec& spec : table) {
        QWidget* parent = &window;
        // Where asserts are compiled out, a row whose frame is not found lands in the window
        // itself.
        if (!spec.parent.isEmpty()) {
            parent = window.findChild<QWidget*>(spec.parent);
            Q_ASSERT_X(parent != nullptr, "build_controls", "a frame comes before its controls");
            if (parent == nullptr)
                parent = &window;
        }
        QWidget* control = make_control(spec, parent);
        control->setObjectName(spec.name);
        control->setGeometry(spec.rect.pixels());
        if ((spec.flags & ControlSpec::LargeFont) != 0) {
            QFont font = control->font();
            // A font sized in pixels reports a point size of -1, so its pixel size grows instead:
            // 15 becomes 22.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * 1.5);
            else
                font.setPixelSize(font.pixelSize() * 3 / 2);
            font.setBold(true);
            control->setFont(font);
        }
    }
}

} // namespace quarnel
