#pragma once

#include <cstdint>

namespace quarnel {

// The progress indicator that long operations drive: a maximum first, then rising values.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void set_maximum(float maximum) = 0;
    virtual void set_value(float value) = 0;

    // The values first, first + step, ... (count of them) in order, as set_value one by one would
    // report them. Hot loops report a row at a time through this so that a sink may take the run
    // whole instead of paying a call per cell; the default passes each value to set_value.
    virtual void set_values(std::int32_t first, std::int32_t step, std::int32_t count);

    // Whether the user has asked the operation to stop. Only operations that can stop part-way and
    // leave everything as it was (a picture written or read) ask, between their steps; an
    // indicator without a way to stop never asks them to.
    virtual bool cancelled() const { return false; }
};

class NullProgressSink final : public ProgressSink {
public:
    void set_maximum(float) override {}
    void set_value(float) override {}
    void set_values(std::int32_t, std::int32_t, std::int32_t) override {}
};

}  // namespace quarnel
