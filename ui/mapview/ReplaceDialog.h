#pragma once

#include "model/ElementCatalogue.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace quarnel {

// "Replace": which element (in any direction, or in one) becomes which element and direction, in
// the selection or on the whole map. It only asks; the map view does the replacing.
class ReplaceDialog final : public QDialog {
public:
    struct Request {
        ElementId from = 68;
        Direction from_direction = 0;  // 0 for any direction
        ElementId to = 1;
        Direction to_direction = 1;
        bool in_selection = false;
    };

    explicit ReplaceDialog(QWidget* parent = nullptr);

    // Shows `start`; "In the selection" may be chosen only when cells are selected. What was
    // chosen when Replace was pressed, none for Cancel.
    std::optional<Request> ask(const Request& start, bool cells_selected);

private:
    QSpinBox* from_ = nullptr;
    QComboBox* from_direction_ = nullptr;
    QSpinBox* to_ = nullptr;
    QComboBox* to_direction_ = nullptr;
    QRadioButton* in_selection_ = nullptr;
    QRadioButton* whole_map_ = nullptr;
};

}  // namespace quarnel
