#pragma once

#include <QString>

#include <optional>

namespace quarnel {

// The whole number a text box holds: an optional sign and decimal digits, with blanks around
// them allowed. Anything else (empty text, "12abc", "1.5", " 1 2") is no number. Numbers far
// beyond any map bound saturate instead of overflowing, so "99999999999" still clamps.
std::optional<long long> read_whole_number(const QString& text);

}  // namespace quarnel
