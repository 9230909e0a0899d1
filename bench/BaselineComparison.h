#pragma once

#include <chrono>
#include <functional>

#include <benchmark/benchmark.h>

namespace quarnel::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Like compare, for operations that time themselves (leaving out what they must do before or
// after the part measured): each returns the seconds it took.
inline void compare_timed(benchmark::State& state, const std::function<double()>& baseline,
                          const std::function<double()>& operation)
{
    double base_total = 0;
    double op_total = 0;
    bool baseline_first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool run_baseline = (turn == 0) == baseline_first;
            const double seconds = (run_baseline ? baseline : operation)();
            (run_baseline ? base_total : op_total) += seconds;
            if (!run_baseline)
                state.SetIterationTime(seconds);
        }
        baseline_first = !baseline_first;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = benchmark::Counter(base_total / n * 1e6);
    state.counters["operation_us"] = benchmark::Counter(op_total / n * 1e6);
    state.counters["ratio"] = benchmark::Counter(op_total / base_total);
}

// Times `operation` and `baseline` in turns, alternating which goes first so that both see the same
// machine state, and reports the operation's time as the benchmark's time (use UseManualTime), with
// the baseline beside it and the ratio of the two.
inline void compare(benchmark::State& state, const std::function<void()>& baseline,
                    const std::function<void()>& operation)
{
    const auto timed = [](const std::function<void()>& f) {
        return [&f] {
            const auto start = Clock::now();
            f();
            return seconds_since(start);
        };
    };
    compare_timed(state, timed(baseline), timed(operation));
}

}  // namespace quarnel::bench
