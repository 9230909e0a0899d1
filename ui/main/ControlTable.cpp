#include "ui/main/ControlTable.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace quarnel {

namespace {

void place(QWidget& widget, const char* name, const TwipsRect& rect)
{
    widget.setObjectName(QString::fromLatin1(name));
    widget.setGeometry(rect.pixels());
}

}  // namespace

void apply_font(QWidget& widget, const FontSpec& spec)
{
    if (spec.family == nullptr)
        return;
    QFont font = widget.font();
    const QString family = QString::fromLatin1(spec.family);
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
    font.setPointSizeF(spec.points);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    widget.setFont(font);
}

QLabel* make_label(QWidget* parent, const LabelSpec& spec)
{
    auto* label = new QLabel(QString::fromLatin1(spec.text), parent);
    place(*label, spec.name, spec.rect);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(spec.alignment);
    label->setWordWrap(spec.word_wrap);
    apply_font(*label, spec.font);
    return label;
}

QLineEdit* make_text_box(QWidget* parent, const TextBoxSpec& spec)
{
    auto* box = new QLineEdit(QString::fromLatin1(spec.text), parent);
    place(*box, spec.name, spec.rect);
    box->setEnabled(false);
    box->setAlignment(spec.right_aligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

QScrollBar* make_scroll_bar(QWidget* parent, const ScrollBarSpec& spec)
{
    auto* bar = new QScrollBar(spec.orientation, parent);
    place(*bar, spec.name, spec.rect);
    bar->setRange(spec.minimum, spec.maximum);
    bar->setValue(spec.value);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setTracking(false);
    return bar;
}

QPushButton* make_button(QWidget* parent, const ButtonSpec& spec)
{
    auto* button = new QPushButton(QString::fromLatin1(spec.text), parent);
    place(*button, spec.name, spec.rect);
    button->setAutoDefault(false);
    return button;
}

QRadioButton* make_option(QWidget* parent, const OptionSpec& spec)
{
    auto* option = new QRadioButton(QString::fromLatin1(spec.text), parent);
    place(*option, spec.name, spec.rect);
    return option;
}

void make_labels(QWidget* parent, std::span<const LabelSpec> specs)
{
    for (const LabelSpec& spec : specs)
        make_label(parent, spec);
}

}  // namespace quarnel
