/*
 * Reports a run through single set_value calls, none when count is below one.
 */
#include "model/ProgressSink.h"

namespace quarnel {

void ProgressSink::set_values(std::int32_t first, std::int32_t step, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        set_value(static_cast<float>(first + i * step));
}

}  // namespace quarnel
