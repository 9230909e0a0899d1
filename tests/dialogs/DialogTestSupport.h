#pragma once

// Shared by the dialog tests: a watch that answers every message box, and control lookup.

#include "../main/ModalWatch.h"

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QObject>

// Answers every modal message box that comes up while it lives, recording what each showed.
class MessageBoxWatch {
public:
    using Seen = quarnel::testing::SeenBox;

    explicit MessageBoxWatch(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : answer_(answer), watch_([this](QMessageBox& box) { answer_box(box); },
                                  quarnel::testing::ModalWatch<QMessageBox>::Answer::Every)
    {}

    void set_answer(QMessageBox::StandardButton answer) { answer_ = answer; }

    const QList<Seen>& seen() const { return seen_; }
    int count() const { return static_cast<int>(seen_.size()); }
    const Seen& last() const { return seen_.last(); }

    // The program's error box: titled "Error", an OK button alone, no icon.
    bool only_error_boxes() const
    {
        for (const Seen& s : seen_)
            if (s.title != QLatin1String("Error") || s.icon != QMessageBox::NoIcon
                || s.buttons != QMessageBox::StandardButtons(QMessageBox::Ok))
                return false;
        return true;
    }

private:
    void answer_box(QMessageBox& box)
    {
        seen_.append(quarnel::testing::seen_box(box));
        QAbstractButton* button = box.button(answer_);
        if (button == nullptr)
            button = box.buttons().value(0);
        if (button != nullptr)
            button->click();
    }

    QMessageBox::StandardButton answer_;
    QList<Seen> seen_;
    quarnel::testing::ModalWatch<QMessageBox> watch_;
};

// The control of that name, or null with a warning, for the caller to QVERIFY.
template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qWarning("no control %s", name);
    return found;
}
