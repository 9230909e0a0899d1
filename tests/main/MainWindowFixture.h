#pragma once

// Shared by the main window tests: a window over the bundled tile set, and answers to the modal
// boxes it raises.

#include "ModalWatch.h"
#include "model/TilePictureSet.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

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

template <typename T> T& child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no child %s", name);
    return *found;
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
