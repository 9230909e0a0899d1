/*
 * Asks for a replacement of one element by another and reports the answer as a Request. The
 * constructor builds the controls, and ask() loads them, runs the dialog and reads them back,
 * giving nothing on Cancel. Directions travel as combo box indices, so the order of the list items
 * is part of the logic.
 */
#include "ui/mapview/ReplaceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quarnel {

namespace {

// The range keeps every answer a valid element number, since QSpinBox also clamps what setValue()
// is given.
QSpinBox* element_box(const char* name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, ElementCatalogue::element_count);
    return box;
}

}  // namespace

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("replaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    from_ = element_box("replaceFrom", this);
    from_direction_ = new QComboBox(this);
    from_direction_->setObjectName(QStringLiteral("replaceFromDirection"));
    // The index is the direction itself: 0 any, 1 N, 2 E, 3 S, 4 W. Reordering the items would
    // change what ask() returns.
    from_direction_->addItems({QStringLiteral("in any direction"), QStringLiteral("facing N"),
                               QStringLiteral("facing E"), QStringLiteral("facing S"), QStringLiteral("facing W")});
    to_ = element_box("replaceTo", this);
    to_direction_ = new QComboBox(this);
    to_direction_->setObjectName(QStringLiteral("replaceToDirection"));
    // There is no "any" here, so the index is one less than the direction; ask() subtracts 1 going
    // in and adds it coming out. Direction 3 selects index 2, "facing S", and returns as 3.
    to_direction_->addItems({QStringLiteral("facing N"), QStringLiteral("facing E"), QStringLiteral("facing S"),
                             QStringLiteral("facing W")});
    in_selection_ = new QRadioButton(QStringLiteral("In the selection"), this);
    in_selection_->setObjectName(QStringLiteral("inSelection"));
    whole_map_ = new QRadioButton(QStringLiteral("On the whole map"), this);
    whole_map_->setObjectName(QStringLiteral("wholeMap"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Every cell of element"), from_);
    form->addRow(QString(), from_direction_);
    form->addRow(QStringLiteral("becomes element"), to_);
    form->addRow(QString(), to_direction_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // AcceptRole makes this button emit the box's accepted signal, as an OK button would.
    QPushButton* replace = buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replaceButton"));
    replace->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(in_selection_);
    layout->addWidget(whole_map_);
    layout->addWidget(buttons);
}

std::optional<ReplaceDialog::Request> ReplaceDialog::ask(const Request& start, bool cells_selected)
{
    from_->setValue(start.from);
    from_direction_->setCurrentIndex(start.from_direction);
    to_->setValue(start.to);
    to_direction_->setCurrentIndex(start.to_direction - 1);
    // Without selected cells the button is disabled and the whole map is checked instead, so
    // in_selection cannot come back true, whatever start asked for.
    in_selection_->setEnabled(cells_selected);
    (cells_selected && start.in_selection ? in_selection_ : whole_map_)->setChecked(true);
    // With the number focused and selected, typing replaces it at once.
    from_->setFocus();
    from_->selectAll();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Request{from_->value(), from_direction_->currentIndex(), to_->value(), to_direction_->currentIndex() + 1,
                   in_selection_->isChecked()};
}

}  // namespace quarnel
