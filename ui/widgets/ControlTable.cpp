#include "ui/widgets/ControlTable.h"

#include "ui/widgets/GroupBoxStyle.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/ScrollBarStyle.h"
#include "ui/widgets/StackedLabel.h"
#include "ui/widgets/TextBoxStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quarnel {

namespace {

bool has(const ControlSpec& row, ControlSpec::Flag flag) { return (row.flags & flag) != 0; }

QWidget* make_control(const ControlSpec& row, QWidget* parent)
{
    using Kind = ControlSpec::Kind;
    switch (row.kind) {
    case Kind::Label: {
        if (has(row, ControlSpec::Stacked))
            return new StackedLabel(row.text, parent);
        auto* label = new QLabel(row.text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(has(row, ControlSpec::WordWrap));
        label->setAlignment((has(row, ControlSpec::Centred) ? Qt::AlignHCenter : Qt::AlignLeft)
                            | (has(row, ControlSpec::Middle) ? Qt::AlignVCenter : Qt::AlignTop));
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(row.text, parent);
        box->setStyle(&TextBoxStyle::instance());
        // Its text in the window's colours even when disabled (apply_window_colours).
        box->setEnabled(!has(row, ControlSpec::Disabled));
        box->setAlignment((has(row, ControlSpec::RightAligned) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return box;
    }
    case Kind::HScrollBar:
    case Kind::VScrollBar: {
        auto* bar = new QScrollBar(row.kind == Kind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
        bar->setRange(row.minimum, row.maximum);
        bar->setValue(row.value);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setTracking(false);
        bar->setStyle(&ScrollBarStyle::instance());
        return bar;
    }
    case Kind::Option: {
        auto* option = new QRadioButton(row.text, parent);
        option->setChecked(has(row, ControlSpec::Checked));
        return option;
    }
    case Kind::Button: {
        auto* button = new QPushButton(row.text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Frame: {
        auto* frame = new QGroupBox(row.text, parent);
        frame->setStyle(&GroupBoxStyle::instance());
        return frame;
    }
    case Kind::Picture:
    case Kind::StretchedPicture:
        return new PictureBox(row.kind == Kind::Picture ? PictureBox::Fit::OwnSize : PictureBox::Fit::Stretch,
                              has(row, ControlSpec::Bordered) ? PictureBox::Border::Line : PictureBox::Border::None,
                              row.value, parent);
    }
    return nullptr;
}

void enlarge_font(QWidget& control)
{
    QFont font = control.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.5);
    else
        font.setPixelSize(font.pixelSize() * 3 / 2);
    font.setBold(true);
    control.setFont(font);
}

constexpr double kFallbackScale = 15.0 / 16.0;

// What a named face stands for on this system: the face itself when it is installed, otherwise
// the first installed of the common faces of similar width; when none is, the whole list, so
// that fontconfig picks for the kind.
struct ResolvedFace {
    QStringList candidates;
    QFont::StyleHint hint = QFont::AnyStyle;
    double scale = 1.0;
};

// Found once per name for the whole run: looking through the faces, and letting Qt try names
// that are not installed (each a fontconfig fallback search), costs far more than the controls.
const ResolvedFace& resolved_face(const char* name)
{
    static std::map<std::string, ResolvedFace, std::less<>> faces;
    if (const auto found = faces.find(std::string_view(name)); found != faces.end())
        return found->second;
    const QString family = QString::fromLatin1(name);
    const bool sans = family.contains(QLatin1String("Sans"));
    QStringList families{family};
    if (sans)
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial")
                 << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans");
    else
        families << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif")
                 << QStringLiteral("Nimbus Roman");
    // The installed faces only: hasFamily would also ask fontconfig for aliases.
    const QStringList installed = QFontDatabase::families();
    ResolvedFace face;
    face.hint = sans ? QFont::SansSerif : QFont::Serif;
    face.scale = installed.contains(family, Qt::CaseInsensitive) ? 1.0 : kFallbackScale;
    face.candidates = families;
    for (const QString& candidate : families)
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            face.candidates = QStringList{candidate};
            break;
        }
    return faces.emplace(name, std::move(face)).first->second;
}

constexpr FontSpec kWindowFont{"MS Sans Serif", 8.0, false, false};

}  // namespace

void apply_font(QWidget& widget, const FontSpec& row)
{
    if (row.family == nullptr)
        return;
    const ResolvedFace& face = resolved_face(row.family);
    QFont font = widget.font();
    if (face.candidates.size() == 1)
        font.setFamily(face.candidates.front());
    else
        font.setFamilies(face.candidates);
    font.setStyleHint(face.hint);
    font.setPointSizeF(row.points * face.scale);
    font.setBold(row.bold);
    font.setItalic(row.italic);
    widget.setFont(font);
}

void apply_window_font(QWidget& window) { apply_font(window, kWindowFont); }

void apply_window_colours(QWidget& window)
{
    static const QPalette colours = [] {
        // Qt's own light palette, the one the windows were laid out and measured in, whatever
        // style draws them.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette p = fusion ? fusion->standardPalette() : QPalette(QColor(0xEF, 0xEF, 0xEF));
        // The disabled boxes hold the numbers the user works with: black, not the style's faint
        // grey, which is hardly to be read on the grey box.
        p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        // Every colour set, so that none comes from the desktop's palette.
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                const auto r = static_cast<QPalette::ColorRole>(role);
                p.setBrush(g, r, p.brush(g, r));
            }
        return p;
    }();
    window.setPalette(colours);
}

ControlLookup build_controls(QWidget& window, std::span<const ControlSpec> table)
{
    ControlLookup controls;
    for (const ControlSpec& row : table) {
        // A frame comes before its controls, so it is in the lookup by then.
        QWidget* parent = row.parent.isEmpty() ? &window : controls.get<QGroupBox>(row.parent);
        QWidget* control = make_control(row, parent);
        control->setObjectName(row.name);
        if (!row.accessible_name.isEmpty())
            control->setAccessibleName(row.accessible_name);
        control->setGeometry(row.rect.pixels());
        apply_font(*control, row.font);
        if (has(row, ControlSpec::LargeFont))
            enlarge_font(*control);
        controls.add(*control);
    }
    return controls;
}

}  // namespace quarnel
