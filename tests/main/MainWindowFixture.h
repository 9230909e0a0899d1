#pragma once

// Shared by the main window tests: a window over the bundled tile set, and answers to the modal
// boxes it raises.

#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace quarnel::testing {

inline TilePictureSet bundled_tiles() { return TilePictureSet(QUARNEL_TILESET_DIR); }

inline std::unique_ptr<MainWindow> started_window()
{
    auto w = std::make_unique<MainWindow>(bundled_tiles());
    w->start();
    return w;
}

template <typename T>
T& child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no child %s", name);
    return *found;
}

// What a message box looked like when it was answered.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// Watches for the next modal widget of type T and lets `act` answer it. The watch ends when it
// has answered one or when the object goes out of scope, so that an unanswered watch cannot
// catch a box of a later check.
template <typename T>
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(T&)> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, act = std::move(act)] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (modal == nullptr)
                return;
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

// Answers the next message box with `answer`, recording what it showed in `seen`.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton answer)
        : watch_([this, answer](QMessageBox& box) {
              seen.seen = true;
              seen.title = box.windowTitle();
              seen.text = box.text();
              seen.icon = box.icon();
              seen.buttons = box.standardButtons();
              if (QPushButton* d = box.defaultButton())
                  seen.default_button = box.standardButton(d);
              if (QAbstractButton* b = box.button(answer))
                  b->click();
              else
                  box.reject();
          })
    {
    }
    SeenBox seen;

private:
    ModalWatch<QMessageBox> watch_;
};

struct SeenInput {
    bool seen = false;
    QString title;
    QString label;
    QString initial_text;
};

// Types `answer` into the next input box and presses OK, or Cancel when `cancel`.
class InputBoxAnswer {
public:
    InputBoxAnswer(const QString& answer, bool cancel)
        : watch_([this, answer, cancel](QInputDialog& dialog) {
              seen.seen = true;
              seen.title = dialog.windowTitle();
              seen.label = dialog.labelText();
              seen.initial_text = dialog.textValue();
              if (cancel) {
                  dialog.reject();
                  return;
              }
              dialog.setTextValue(answer);
              dialog.accept();
          })
    {
    }
    SeenInput seen;

private:
    ModalWatch<QInputDialog> watch_;
};

// Keeps every maximum and value reported, in order.
class RecordingSink final : public ProgressSink {
public:
    struct Report {
        bool maximum;
        float number;
        friend bool operator==(const Report&, const Report&) = default;
    };
    void set_maximum(float maximum) override { reports.push_back({true, maximum}); }
    void set_value(float value) override { reports.push_back({false, value}); }
    std::vector<Report> reports;
};

// Sends one mouse event at a point that need not be whole, as the window system delivers it.
inline void send_mouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
                       Qt::MouseButtons held)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace quarnel::testing
