#pragma once

#include "model/ProgressSink.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quarnel {

class FileCommands;

// Files dropped on the program's windows. A drag of local files is taken anywhere in a window
// given to accept_on, over a text box of it too, and the drop opens them as
// FileCommands::open_files does, once the drop is over, with any error in a box over that window.
// None is taken while a modal box is up.
class FileDrops : public QObject {
    Q_OBJECT
public:
    FileDrops(FileCommands& files, ProgressSink& progress, QObject* parent = nullptr);
    ~FileDrops() override;

    void accept_on(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileCommands& files_;
    ProgressSink& progress_;
    QList<QPointer<QWidget>> windows_;
};

}  // namespace quarnel
