#include "ui/widgets/WholeNumber.h"

#include <algorithm>

namespace quarnel {

namespace {
// Larger than every bound a box is clamped to, small enough that v * 10 + 9 cannot overflow.
constexpr long long kSaturation = 1'000'000'000'000LL;
}  // namespace

std::optional<long long> read_whole_number(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = std::min(value * 10 + (c - u'0'), kSaturation);
    }
    return negative ? -value : value;
}

}  // namespace quarnel
