#pragma once

#include "model/ProgressSink.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace quarnel::test {

// Records every maximum and value a sink is told. Values are kept as runs (first, step, count)
// merged value by value as they come, so that 409,600 values stay a handful of records and two
// recorders are equal exactly when they were told the same sequence, however it was split into
// calls.
class ProgressRecorder final : public ProgressSink {
public:
    // How runs reach the recorder: whole, as the main window's bar takes them, or one value at a
    // time through the interface's own default.
    enum class Takes { Runs, OneByOne };

    struct Run {
        std::int64_t first = 0;
        std::int64_t step = 0;  // 0 while the run holds one value
        std::int64_t count = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Operation {
        float maximum = NAN;  // NAN: values before any maximum
        std::vector<Run> runs;
    };
    // One call as a sink told one value at a time would have seen it.
    struct Report {
        bool maximum = false;
        float number = 0;
        friend bool operator==(const Report&, const Report&) = default;
    };

    explicit ProgressRecorder(Takes takes = Takes::Runs) : takes_(takes) {}

    void set_maximum(float maximum) override { operations_.push_back({maximum, {}}); }
    void set_value(float value) override;
    void set_values(std::int32_t first, std::int32_t step, std::int32_t count) override;

    const std::vector<Operation>& operations() const { return operations_; }
    std::int64_t value_count() const;
    int maximum_count() const;
    // Every maximum and value in order, one report each.
    std::vector<Report> reports() const;
    void clear() { operations_.clear(); }

    // "max 205000: 1..204800 step 1" (operations joined by " / "), for readable comparisons.
    QString text() const;

private:
    void append(std::int64_t first, std::int64_t step, std::int64_t count);

    Takes takes_;
    std::vector<Operation> operations_;
    bool fractional_ = false;
};

// The record of an operation that reports its maximum, then the values first, first + step, ...
ProgressRecorder expected_progress(float maximum, std::int32_t first, std::int32_t step, std::int32_t count);

}  // namespace quarnel::test
