#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <optional>

class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quarnel {

// "Reference picture…": which picture lies under the map view's cells, over the whole map or
// between two cells, and at what opacity; or none. It only asks; the map view shows it.
class ReferencePictureDialog final : public QDialog {
public:
    struct Request {
        QString file;  // empty for none
        bool whole_map = true;
        QRect cells{1, 1, 640, 320};  // where it lies when not over the whole map
        int opacity = 50;
    };

    explicit ReferencePictureDialog(QWidget* parent = nullptr);

    // Shows `start`; what was chosen when OK was pressed (with no file when Remove was), none for
    // Cancel.
    std::optional<Request> ask(const Request& start);

private:
    QLineEdit* file_ = nullptr;
    QRadioButton* whole_map_ = nullptr;
    QRadioButton* between_ = nullptr;
    QSpinBox* corners_[4] = {};
    QSpinBox* opacity_ = nullptr;
    bool removed_ = false;
};

}  // namespace quarnel
