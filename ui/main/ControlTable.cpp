/*
 * Turns rows of data into Qt widgets. For each row, in table order, it finds the parent, makes the
 * widget for the row's kind, then sets its name, place and font. A row may name an earlier one as
 * its parent, so the order of the table matters. The fonts fall back to similar faces where the
 * wanted one is not installed.
 */
#include "ui/main/ControlTable.h"

#include "ui/main/PictureBox.h"
#include "ui/main/StackedLabel.h"

#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace quarnel {

namespace {

bool has(const ControlSpec& spec, ControlSpec::Flag flag) { return (spec.flags & flag) != 0; }

QWidget* make_control(const ControlSpec& spec, QWidget* parent)
{
    using Kind = ControlSpec::Kind;
    switch (spec.kind) {
    case Kind::Label: {
        // A stacked label returns here, so the wrapping and alignment flags below have no effect
        // on it.
        if (has(spec, ControlSpec::Stacked))
            return new StackedLabel(spec.text, parent);
        auto* label = new QLabel(spec.text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(has(spec, ControlSpec::WordWrap));
        label->setAlignment((has(spec, ControlSpec::Centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                            (has(spec, ControlSpec::Middle) ? Qt::AlignVCenter : Qt::AlignTop));
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(spec.text, parent);
        box->setEnabled(!has(spec, ControlSpec::Disabled));
        box->setAlignment((has(spec, ControlSpec::RightAligned) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return box;
    }
    case Kind::HScrollBar:
    case Kind::VScrollBar: {
        auto* bar = new QScrollBar(spec.kind == Kind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
        // The range comes first because setValue clamps to it: under Qt's default maximum of 99, a
        // start value of 320 would become 99.
        bar->setRange(spec.minimum, spec.maximum);
        bar->setValue(spec.value);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setTracking(false);
        return bar;
    }
    case Kind::Option: {
        // Radio buttons with the same parent exclude each other, so options placed in a frame form
        // a group of their own.
        auto* option = new QRadioButton(spec.text, parent);
        option->setChecked(has(spec, ControlSpec::Checked));
        return option;
    }
    case Kind::Button: {
        auto* button = new QPushButton(spec.text, parent);
        // Keeps Enter in a dialog from pressing whichever button has the focus.
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Frame:
        return new QGroupBox(spec.text, parent);
    case Kind::Picture:
    case Kind::StretchedPicture:
        return new PictureBox(spec.kind == Kind::Picture ? PictureBox::Fit::OwnSize : PictureBox::Fit::Stretch,
                              has(spec, ControlSpec::Bordered) ? PictureBox::Border::Line : PictureBox::Border::None,
                              spec.value, parent);
    }
    // build_controls uses the result without a test, so a new Kind needs a case above.
    return nullptr;
}

void enlarge_font(QWidget& control)
{
    // A font sized in pixels reports a point size of -1, hence the two branches: 8 points become
    // 12, and 13 pixels become 19 in whole numbers.
    QFont font = control.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.5);
    else
        font.setPixelSize(font.pixelSize() * 3 / 2);
    font.setBold(true);
    control.setFont(font);
}

constexpr double kFallbackScale = 15.0 / 16.0;
constexpr FontSpec kWindowFont{"MS Sans Serif", 8.0, false, false};

}  // namespace

void apply_font(QWidget& widget, const FontSpec& spec)
{
    // Without a family the widget keeps the font it has, normally the one inherited from its
    // parent; the row's size, bold and italic are then ignored too.
    if (spec.family == nullptr)
        return;
    QFont font = widget.font();
    const QString family = QString::fromLatin1(spec.family);
    // "MS Sans Serif" counts as sans, while "MS Serif" takes the serif list.
    const bool sans = family.contains(QLatin1String("Sans"));
    // Without the Windows faces, the nearest common faces of similar width, then whatever
    // fontconfig picks for the kind.
    QStringList families{family};
    if (sans)
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
                 << QStringLiteral("Nimbus Sans");
    else
        families << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif") << QStringLiteral("Nimbus Roman");
    font.setFamilies(families);
    font.setStyleHint(sans ? QFont::SansSerif : QFont::Serif);
    // The installed faces only: hasFamily would also ask fontconfig for aliases, a tenth of a
    // millisecond a control.
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    // A substitute face is set slightly smaller: 8 points become 7.5.
    font.setPointSizeF(installed ? spec.points : spec.points * kFallbackScale);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    widget.setFont(font);
}

void apply_window_font(QWidget& window) { apply_font(window, kWindowFont); }

// The result has one pointer per row, in table order; the widgets belong to their Qt parents, not
// to the vector.
std::vector<QWidget*> build_controls(QWidget& window, std::span<const ControlSpec> table)
{
    std::vector<QWidget*> controls;
    controls.reserve(table.size());
    for (const ControlSpec& spec : table) {
        QWidget* parent = &window;
        if (!spec.parent.isEmpty()) {
            // Finds only widgets already made and named, so a frame's row must precede the rows
            // inside it. Where asserts are compiled out, a control whose frame is not found goes
            // straight onto the window.
            parent = window.findChild<QWidget*>(spec.parent);
            Q_ASSERT_X(parent != nullptr, "build_controls", "a frame comes before its controls");
            if (parent == nullptr)
                parent = &window;
        }
        QWidget* control = make_control(spec, parent);
        control->setObjectName(spec.name);
        // The place is relative to the parent, so a row inside a frame is measured from the
        // frame's corner.
        control->setGeometry(spec.rect.pixels());
        // Must come before the enlargement, which scales the font the control has by then; the
        // other way round, a row with its own family would lose the larger size.
        apply_font(*control, spec.font);
        if (has(spec, ControlSpec::LargeFont))
            enlarge_font(*control);
        controls.push_back(control);
    }
    return controls;
}

}  // namespace quarnel
