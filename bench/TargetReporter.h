#pragma once

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace quarnel::bench {

// The console table, and each run's time and counters kept by the run's name, so that the
// targets can be printed after the table. A run repeated (--benchmark_repetitions) is kept as the
// median of its repetitions, which a busy machine moves least.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string name = run.run_name.str();
            times[name] = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond)
                          / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter_name, counter] : run.counters)
                counters[name][counter_name] = counter.value;
        }
    }

    std::map<std::string, double> times;  // microseconds
    std::map<std::string, std::map<std::string, double>> counters;
};

inline void print_ratio_line(const char* what, double operation_us, double baseline_us, double target)
{
    const double ratio = operation_us / baseline_us;
    std::printf("%-44s %9.1f us / %9.1f us = %5.2fx (target <= %.1fx) %s\n", what, operation_us, baseline_us, ratio,
                target, ratio <= target ? "met" : "MISSED");
}

// The ratio of two runs' times.
inline void print_ratio(const TargetReporter& r, const char* what, const std::string& a, const std::string& b,
                        double target)
{
    const auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0.0)
        return;
    print_ratio_line(what, ia->second, ib->second, target);
}

// Two counters of the first benchmark whose name starts with `name`, when it has both and the
// second is above zero.
inline std::optional<std::pair<double, double>> counter_pair(const TargetReporter& r, const std::string& name,
                                                             const char* first, const char* second)
{
    for (const auto& [run_name, counters] : r.counters) {
        if (run_name.rfind(name, 0) != 0 || !counters.contains(first) || !counters.contains(second))
            continue;
        if (counters.at(second) <= 0.0)
            return std::nullopt;
        return std::pair{counters.at(first), counters.at(second)};
    }
    return std::nullopt;
}

// An interleaved comparison's two sides (bench::compare), from the first benchmark whose name
// starts with `name`.
inline void print_counter_ratio(const TargetReporter& r, const char* what, const std::string& name, double target)
{
    if (const auto sides = counter_pair(r, name, "operation_us", "baseline_us"))
        print_ratio_line(what, sides->first, sides->second, target);
}

// Two counters of the first benchmark whose name starts with `name`, as a ratio with no target:
// a figure to read beside the ones that have one.
inline void print_counter_ratio(const TargetReporter& r, const char* what, const std::string& name,
                                const char* numerator, const char* denominator)
{
    if (const auto sides = counter_pair(r, name, numerator, denominator))
        std::printf("%-44s %9.1f us / %9.1f us = %5.2fx\n", what, sides->first, sides->second,
                    sides->first / sides->second);
}

// One counter of one run against its bound.
inline void print_target(const TargetReporter& r, const char* what, const std::string& run, const char* value,
                         const char* unit, double target)
{
    const auto found = r.counters.find(run);
    if (found == r.counters.end() || found->second.count(value) == 0)
        return;
    const double v = found->second.at(value);
    std::printf("%-52s %8.2f%s (target <= %.1f%s) %s\n", what, v, unit, target, unit, v <= target ? "met" : "MISSED");
}

// The main of a program of widget benchmarks: on Qt's offscreen platform unless another is asked
// for, the console table, then print_targets (when given) for the lines the table does not show,
// while the application still runs.
inline int run_widget_benchmarks(int argc, char** argv,
                                 const std::function<void(const TargetReporter&)>& print_targets = {})
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (print_targets) {
        std::printf("\n");
        print_targets(reporter);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace quarnel::bench
