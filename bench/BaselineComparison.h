#pragma once

#include <chrono>
#include <functional>

#include <benchmark/benchmark.h>

namespace quarnel::bench {

// Times `operation` and `baseline` in turns, alternating which goes first so that both see the same
// machine state, and reports the operation's time as the benchmark's time (use UseManualTime), with
// the baseline beside it and the ratio of the two.
inline void compare(benchmark::State& state, const std::function<void()>& baseline,
                    const std::function<void()>& operation)
{
    using Clock = std::chrono::steady_clock;
    double base_total = 0;
    double op_total = 0;
    bool baseline_first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool run_baseline = (turn == 0) == baseline_first;
            const auto start = Clock::now();
            (run_baseline ? baseline : operation)();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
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

}  // namespace quarnel::bench
