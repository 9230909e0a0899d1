#pragma once

// Driving the real windows in a test: the started main window, control lookup by object name,
// clicks and mouse events, and answers to the modal boxes the windows raise.

#include "model/TilePictureSet.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModalWatch.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace quarnel::test {

// The main window over the bundled tile set, its start-up sequence run.
inline std::unique_ptr<MainWindow> started_window()
{
    auto w = std::make_unique<MainWindow>(bundled_tiles());
    w->start();
    return w;
}

// The control of that name; a test that names a control that is not there stops at once.
template <typename T> T& child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no control %s in %s", name, qPrintable(parent.objectName()));
    return *found;
}

// The control of that name, or null with a warning, for the caller to QVERIFY.
template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qWarning("no control %s", name);
    return found;
}

// A left click at the middle of the control.
inline void click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center()); }

// Sends one mouse event at a point that need not be whole, as the window system delivers it.
inline void send_mouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
                       Qt::MouseButtons held)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// One turn of the wheel over the middle of the widget, as the window system delivers it: to the
// widget, and on to its parents while none takes it. Qt hands on only a wheel event that comes
// from the system, so the event is marked as one and given to the application as the test
// library gives its mouse events. angle_delta in eighths of a degree, 120 a notch.
inline void send_wheel(QWidget& widget, QPoint angle_delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at = QRectF(widget.rect()).center();
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), angle_delta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(&widget, &event);
}

// Answers the next message box with `answer`, recording what it showed in `seen`.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton answer)
        : watch_([this, answer](QMessageBox& box) {
              seen = seen_box(box);
              if (QAbstractButton* b = box.button(answer))
                  b->click();
              else
                  box.reject();
          })
    {}
    SeenBox seen;

private:
    ModalWatch<QMessageBox> watch_;
};

// Answers every message box that comes up while it lives, recording what each showed.
class MessageBoxWatch {
public:
    using Seen = SeenBox;

    explicit MessageBoxWatch(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : answer_(answer), watch_([this](QMessageBox& box) { answer_box(box); }, ModalWatch<QMessageBox>::Answer::Every)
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
        seen_.append(seen_box(box));
        QAbstractButton* button = box.button(answer_);
        if (button == nullptr)
            button = box.buttons().value(0);
        if (button != nullptr)
            button->click();
    }

    QMessageBox::StandardButton answer_;
    QList<Seen> seen_;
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
    {}
    SeenInput seen;

private:
    ModalWatch<QInputDialog> watch_;
};

}  // namespace quarnel::test
