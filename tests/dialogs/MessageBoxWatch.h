/*
 * Polls on a 5 ms timer for the active modal message box, copies what it shows into a list, then
 * clicks a button, so a test can call code that waits in a box's own event loop. The watch must
 * exist before that code runs, and its timer fires only while events are processed. Tests read the
 * recorded boxes afterwards.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>

// Answers every modal message box that comes up while it lives, recording what each showed.
class MessageBoxWatch : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    };

    explicit MessageBoxWatch(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer)
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &MessageBoxWatch::look);
        timer_.start();
    }

    void set_answer(QMessageBox::StandardButton answer) { answer_ = answer; }

    const QList<Seen>& seen() const { return seen_; }
    int count() const { return static_cast<int>(seen_.size()); }
    const Seen& last() const { return seen_.last(); }

    // The program's error box: titled "Error", an OK button alone, no icon.
    bool only_error_boxes() const
    {
        // With no boxes recorded this gives true, so callers check count() as well.
        for (const Seen& s : seen_)
            if (s.title != QLatin1String("Error") || s.icon != QMessageBox::NoIcon ||
                s.buttons != QMessageBox::StandardButtons(QMessageBox::Ok))
                return false;
        return true;
    }

private:
    void look()
    {
        // The cast gives null both when nothing modal is up and when the modal window is of
        // another type.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        Seen s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        s.buttons = box->standardButtons();
        if (QPushButton* def = box->defaultButton())
            s.default_button = box->standardButton(def);
        // Recorded before the click, because the click can close the box.
        seen_.append(s);
        // A box without the wanted button gets its first one clicked; value(0) gives null for an
        // empty list.
        QAbstractButton* button = box->button(answer_);
        if (button == nullptr)
            button = box->buttons().value(0);
        if (button != nullptr)
            button->click();
    }

    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QList<Seen> seen_;
};
