#include "ui/widgets/DirectionOptions.h"

#include <QRadioButton>

namespace quarnel {

DirectionOptions::DirectionOptions(QWidget& window, const std::array<const char*, 4>& names)
{
    for (std::size_t i = 0; i < options_.size(); ++i) {
        options_[i] = window.findChild<QRadioButton*>(QString::fromLatin1(names[i]));
        Q_ASSERT_X(options_[i] != nullptr, "DirectionOptions", "every direction has its option");
    }
}

void DirectionOptions::select(Direction direction)
{
    if (direction >= 1 && direction <= static_cast<Direction>(options_.size()))
        options_[static_cast<std::size_t>(direction - 1)]->setChecked(true);
}

Direction DirectionOptions::selected() const
{
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i]->isChecked())
            return static_cast<Direction>(i + 1);
    return 1;
}

}  // namespace quarnel
