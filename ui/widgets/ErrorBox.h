#pragma once

#include "files/MessageReporter.h"

#include <QString>

class QWidget;

namespace quarnel {

// The program's one kind of error message: a modal box titled "Error", an OK button, no icon.
void show_error_box(QWidget* parent, const QString& text);

// The file layer's messages shown as such boxes.
class ErrorBoxReporter final : public MessageReporter {
public:
    explicit ErrorBoxReporter(QWidget* parent) : parent_(parent) {}
    void show_error(const QString& text) override { show_error_box(parent_, text); }

private:
    QWidget* parent_;
};

}  // namespace quarnel
