#pragma once

#include "ui/main/Twips.h"

#include <Qt>

#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace quarnel {

// The rows of the window layouts: every control is one row of data, built by one small function.

struct FontSpec {
    const char* family = nullptr;  // nullptr: the default font
    double points = 0.0;
    bool bold = false;
    bool italic = false;
};

struct LabelSpec {
    const char* name;
    const char* text;
    TwipsRect rect;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    FontSpec font = {};
    bool word_wrap = false;
};

struct TextBoxSpec {
    const char* name;
    const char* text;
    TwipsRect rect;
    bool right_aligned;
};

struct ScrollBarSpec {
    const char* name;
    Qt::Orientation orientation;
    TwipsRect rect;
    int minimum;
    int maximum;
    int value;
};

struct ButtonSpec {
    const char* name;
    const char* text;
    TwipsRect rect;
};

struct OptionSpec {
    const char* name;
    const char* text;
    TwipsRect rect;
    int id;
};

// A named font, falling back to a face of the same kind where this system lacks it.
void apply_font(QWidget& widget, const FontSpec& font);

QLabel* make_label(QWidget* parent, const LabelSpec& spec);
// A disabled one-line box: only the program writes it.
QLineEdit* make_text_box(QWidget* parent, const TextBoxSpec& spec);
// Arrow step 1, page step 10, and a change reported only when the thumb is let go.
QScrollBar* make_scroll_bar(QWidget* parent, const ScrollBarSpec& spec);
QPushButton* make_button(QWidget* parent, const ButtonSpec& spec);
QRadioButton* make_option(QWidget* parent, const OptionSpec& spec);

void make_labels(QWidget* parent, std::span<const LabelSpec> specs);

}  // namespace quarnel
