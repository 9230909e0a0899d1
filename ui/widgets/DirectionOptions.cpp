/*
 * Maps directions 1 to 4 to the buttons at index 0 to 3 and stores no choice itself, so selected
 * reads a user's click as well as what select set.
 */
#include "ui/widgets/DirectionOptions.h"

#include "ui/widgets/ControlLookup.h"

#include <QRadioButton>

namespace quarnel {

DirectionOptions::DirectionOptions(const ControlLookup& controls, const std::array<const char*, 4>& names)
{
    // A missing name stops the program in get, so no entry stays null.
    for (std::size_t i = 0; i < options_.size(); ++i)
        options_[i] = controls.get<QRadioButton>(QString::fromLatin1(names[i]));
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
