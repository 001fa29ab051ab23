#pragma once
// What a load of many clients gives: requests a second over the whole run and
// the 99th percentile of their latencies.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct LoadFigures {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    bool complete = false;  // every request answered in full (and read back where it writes)
};

inline LoadFigures FiguresOf(std::vector<double> latenciesMs,
                             std::chrono::steady_clock::time_point start, bool complete) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LoadFigures figures;
    figures.complete = complete;
    figures.requestsPerSecond = static_cast<double>(latenciesMs.size()) / seconds;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    if (!latenciesMs.empty()) figures.p99Ms = latenciesMs[latenciesMs.size() * 99 / 100];
    return figures;
}

}  // namespace bench
