/*
 * Turns a running value into a whole percentage and rewrites one terminal line when that changes;
 * set_maximum has to come first, since a maximum of 0 shows nothing.
 */
#include "cli/ProgressLine.h"

#include "cli/StandardStreams.h"

#include <algorithm>
#include <cmath>

namespace quarnel::cli {

ProgressLine::ProgressLine(Console& console, QString what, const QCommandLineParser& options)
    : console_(console), what_(std::move(what)),
      shown_(!options.isSet(QStringLiteral("quiet")) && standard_error_is_terminal())
{}

ProgressLine::~ProgressLine() { console_.end_progress_line(); }

void ProgressLine::set_maximum(float maximum)
{
    maximum_ = maximum;
    // No percentage equals -1, so the next value is written even if it is 0.
    percent_ = -1;
}

void ProgressLine::set_value(float value)
{
    if (!shown_ || maximum_ <= 0)
        return;
    // 37 of 150 gives 24; a value past the maximum stays at 100.
    const int percent = std::clamp(static_cast<int>(std::floor(100.0f * value / maximum_)), 0, 100);
    if (percent == percent_)
        return;
    percent_ = percent;
    console_.err << "\rquarnel: " << what_ << ": " << percent << '%';
    console_.err.flush();
    console_.progress_line_open = true;
}

void ProgressLine::set_values(std::int32_t first, std::int32_t step, std::int32_t count)
{
    // Only the run's last value counts: first 10, step 5, count 4 reports 25.
    if (count > 0)
        set_value(static_cast<float>(first + step * (count - 1)));
}

}  // namespace quarnel::cli
