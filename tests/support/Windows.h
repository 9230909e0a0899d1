#pragma once

// Driving the real windows in a test: the started main window, control lookup by object name,
// clicks and mouse events, and answers to the modal boxes the windows raise.

#include "files/SettingsFile.h"
#include "model/TilePictureSet.h"
#include "tests/support/Contrast.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModalWatch.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace quarnel::test {

// What the windows keep in the settings (the recent files, the map view's place) goes to a file of
// each test program's own for its run, never to the user's.
struct OwnSettings {
    OwnSettings()
    {
        if (folder.isValid())
            SettingsFile::use_for_program(folder.filePath(QStringLiteral("quarnel.conf")));
    }
    QTemporaryDir folder;
};
inline const OwnSettings own_settings;

// The main window over the bundled tile set, its start-up sequence run.
inline std::unique_ptr<MainWindow> started_window()
{
    auto w = std::make_unique<MainWindow>(bundled_tiles());
    w->start();
    return w;
}

// The main window made in `folder`, which its file dialogs start in, its start-up run.
inline std::unique_ptr<MainWindow> started_window_in(const QString& folder)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    auto w = std::make_unique<MainWindow>(bundled_tiles());
    QDir::setCurrent(before);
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

// A File menu item's dialog, through OK: the file chosen in its list when given, else the name
// typed into `name_box` when given, else the name it offers. The dialog is closed afterwards,
// whether OK closed it or not.
inline void use_file_dialog(MainWindow& window, const char* item, const char* dialog, const QString& file = {},
                            const char* name_box = "Text1", const QString& typed = {})
{
    child<QAction>(window, item).trigger();
    auto& shown = child<QDialog>(window, dialog);
    if (!file.isEmpty()) {
        auto& files = child<QListWidget>(shown, "File1");
        const QList<QListWidgetItem*> found = files.findItems(file, Qt::MatchExactly);
        if (found.size() != 1)
            qFatal("no file %s listed", qPrintable(file));
        files.setCurrentItem(found.first());
    }
    if (!typed.isEmpty())
        child<QLineEdit>(shown, name_box).setText(typed);
    click(child<QPushButton>(shown, "OKButton"));
    if (shown.isVisible())
        shown.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends one mouse event at a point that need not be whole, as the window system delivers it.
inline void send_mouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
                       Qt::MouseButtons held)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Where a part of a scroll bar (an arrow, the track, the thumb, a page zone) lies, as its style puts it.
inline QRect scroll_bar_part(QScrollBar& bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Whether the user can work the bar: a small thumb with room to travel along its track, drawn so
// that it stands out from the track (3:1), a click on the track that pages, and a thumb that
// drags. Clicks and drags the bar; warns what fails.
inline bool verify_scroll_bar_is_usable(QScrollBar& bar)
{
    const auto fail = [&bar](const char* what) {
        qWarning("%s: %s", qPrintable(bar.objectName()), what);
        return false;
    };
    const bool across = bar.orientation() == Qt::Horizontal;
    const auto length = [across](const QRect& r) { return across ? r.width() : r.height(); };
    const QRect groove = scroll_bar_part(bar, QStyle::SC_ScrollBarGroove);
    const QRect thumb = scroll_bar_part(bar, QStyle::SC_ScrollBarSlider);
    if (length(thumb) > 12)
        return fail("the thumb is long");
    if (length(groove) - length(thumb) < length(thumb))
        return fail("the thumb has little room to travel");
    const QRect page = scroll_bar_part(bar, QStyle::SC_ScrollBarAddPage);
    if (page.isEmpty())
        return fail("no track after the thumb");
    const QImage drawn = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (contrast(drawn.pixel(thumb.center()), drawn.pixel(page.center())) < 3.0)
        return fail("the thumb does not stand out from the track");

    const int before = bar.value();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, page.center());
    if (bar.value() != std::min(before + bar.pageStep(), bar.maximum()))
        return fail("a click on the track does not page");

    const QPoint grip = scroll_bar_part(bar, QStyle::SC_ScrollBarSlider).center();
    const QPoint along = across ? QPoint(6, 0) : QPoint(0, 6);
    const int paged = bar.value();
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    send_mouse(bar, QEvent::MouseMove, grip + along, Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + along);
    if (!(bar.value() > paged))
        return fail("the thumb does not drag");
    return true;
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

// Answers the next standard file dialog with `path`, keeping the path it offered and its name.
class FileAnswer {
public:
    explicit FileAnswer(const QString& path)
        : watch_(
            [this, path](QFileDialog& dialog) {
                if (answered_)
                    return;
                if (name.isEmpty()) {
                    name = dialog.objectName();
                    offered = dialog.selectedFiles().value(0);
                }
                // Typed, and again until the dialog has listed the file and takes it.
                auto& typed = child<QLineEdit>(dialog, "fileNameEdit");
                typed.clear();
                typed.setText(path);
                // Its Save or Open button, once the dialog has looked at the file.
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled()) {
                        answered_ = true;
                        button->click();
                    }
            },
            ModalWatch<QFileDialog>::Answer::Every)
    {}
    QString name;
    QString offered;

private:
    bool answered_ = false;
    ModalWatch<QFileDialog> watch_;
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
