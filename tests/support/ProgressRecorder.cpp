/*
 * Folds reported values into runs and reads them back as counts, single reports or text. Values
 * end up in append(), which works on the last run of the latest operation, so the order of calls
 * decides which maximum a value belongs to. The readers take a NaN maximum to mean that no maximum
 * came before those values.
 */
#include "tests/support/ProgressRecorder.h"

#include <QStringList>

namespace quarnel::test {

void ProgressRecorder::set_value(float value)
{
    const auto whole = static_cast<std::int64_t>(value);
    // The cast cuts towards zero, so 2.5 is recorded as 2 and only this flag, which text() shows,
    // tells it from a real 2.
    if (static_cast<float>(whole) != value)
        fractional_ = true;
    append(whole, 0, 1);
}

void ProgressRecorder::set_values(std::int32_t first, std::int32_t step, std::int32_t count)
{
    if (takes_ == Takes::OneByOne)
        ProgressSink::set_values(first, step, count);
    else
        append(first, step, count);
}

std::int64_t ProgressRecorder::value_count() const
{
    std::int64_t n = 0;
    for (const Operation& op : operations_)
        for (const Run& r : op.runs)
            n += r.count;
    return n;
}

int ProgressRecorder::maximum_count() const
{
    int n = 0;
    for (const Operation& op : operations_)
        n += std::isnan(op.maximum) ? 0 : 1;
    return n;
}

std::vector<ProgressRecorder::Report> ProgressRecorder::reports() const
{
    std::vector<Report> out;
    for (const Operation& op : operations_) {
        if (!std::isnan(op.maximum))
            out.push_back({true, op.maximum});
        for (const Run& r : op.runs)
            for (std::int64_t i = 0; i < r.count; ++i)
                out.push_back({false, static_cast<float>(r.first + r.step * i)});
    }
    return out;
}

QString ProgressRecorder::text() const
{
    QStringList ops;
    for (const Operation& op : operations_) {
        QStringList runs;
        for (const Run& r : op.runs) {
            // The end shown is the last value itself, not one past it: first 5, step 2, count 3
            // reads 5..9.
            if (r.count == 1)
                runs << QString::number(r.first);
            else
                runs << QStringLiteral("%1..%2 step %3").arg(r.first).arg(r.first + r.step * (r.count - 1)).arg(r.step);
        }
        const QString head = std::isnan(op.maximum) ? QStringLiteral("no max")
                                                    : QStringLiteral("max %1").arg(double(op.maximum), 0, 'f', 0);
        ops << (runs.isEmpty() ? head : head + QStringLiteral(": ") + runs.join(QStringLiteral(", ")));
    }
    if (fractional_)
        ops << QStringLiteral("(a value was not a whole number)");
    return ops.join(QStringLiteral(" / "));
}

void ProgressRecorder::append(std::int64_t first, std::int64_t step, std::int64_t count)
{
    if (operations_.empty())
        operations_.push_back({});
    std::vector<Run>& runs = operations_.back().runs;
    while (count > 0) {
        if (!runs.empty()) {
            Run& last = runs.back();
            // A lone value takes whatever follows as its second, and the pair fixes the step: 6
            // then 8 gives step 2.
            if (last.count == 1) {
                last.step = first - last.first;
                last.count = 2;
                first += step;
                --count;
                continue;
            }
            if (first == last.first + last.step * last.count) {
                // The rest of the call joins at once when its step agrees; a single value has no
                // step to compare. Otherwise this value alone joins: after 1, 2 the call (3, 0, 3)
                // adds one 3 to that run, and its other two form a new run with step 0.
                if (count == 1 || step == last.step) {
                    last.count += count;
                    return;
                }
                ++last.count;
                first += step;
                --count;
                continue;
            }
        }
        runs.push_back({first, 0, 1});
        first += step;
        --count;
    }
}

ProgressRecorder expected_progress(float maximum, std::int32_t first, std::int32_t step, std::int32_t count)
{
    ProgressRecorder sink;
    sink.set_maximum(maximum);
    for (std::int32_t i = 0; i < count; ++i)
        sink.set_value(static_cast<float>(first + i * step));
    return sink;
}

}  // namespace quarnel::test
