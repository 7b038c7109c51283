#pragma once
// The least of a benchmark's repetitions beside Google Benchmark's own mean,
// median and spread: with --benchmark_repetitions=N every counter (each ratio
// among them) is printed as its `_min` and its `_median`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline void withMin(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
}

}  // namespace bench
