#pragma once

// Answers to the modal boxes a test raises, shared by the main window and dialog tests: a timer
// finds QApplication::activeModalWidget(), and the test's answer closes it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace quarnel::test {

// What a message box looked like when it was answered.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

inline SeenBox seen_box(const QMessageBox& box)
{
    SeenBox seen;
    seen.seen = true;
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    seen.buttons = box.standardButtons();
    if (QPushButton* d = box.defaultButton())
        seen.default_button = box.standardButton(d);
    return seen;
}

// Watches for modal widgets of type T and lets `act` answer them: the next one only, or every
// one while the watch lives. A watch ends when the object goes out of scope, so that an
// unanswered watch cannot catch a box of a later check.
template <typename T> class ModalWatch {
public:
    enum class Answer { Next, Every };

    explicit ModalWatch(std::function<void(T&)> act, Answer answer = Answer::Next)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, answer, act = std::move(act)] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (modal == nullptr || !modal->isVisible())
                return;
            if (answer == Answer::Next)
                timer_.stop();
            act(*modal);
        });
        timer_.start(5);
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    QTimer timer_;
};

}  // namespace quarnel::test
