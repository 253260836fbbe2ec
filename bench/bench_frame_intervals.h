#pragma once
// The frame-interval figures of the window benchmarks: count, mean, median, 95th and 99th
// percentile, longest, and how many took over 20 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vestrel::bench {

// Reports `intervals` (milliseconds) as counters of `state`; false (and the benchmark
// skipped) when there were none.
inline bool reportFrameIntervals(benchmark::State& state, std::vector<double> intervals) {
    std::sort(intervals.begin(), intervals.end());
    if (intervals.empty()) {
        state.SkipWithError("no frames");
        return false;
    }
    double sum = 0;
    for (double i : intervals)
        sum += i;
    auto at = [&](double q) { return intervals[std::min(intervals.size() - 1, size_t(q * double(intervals.size())))]; };
    state.counters["frames"] = double(intervals.size());
    state.counters["mean_ms"] = sum / double(intervals.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = intervals.back();
    state.counters["over_20ms"] =
        double(std::count_if(intervals.begin(), intervals.end(), [](double i) { return i > 20; }));
    return true;
}

}  // namespace vestrel::bench
