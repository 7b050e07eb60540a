#pragma once
// The median and the spread (min..max) of a benchmark's runs.
#include <algorithm>
#include <vector>

struct RunStats {
    double median = 0, min = 0, max = 0;
};

inline RunStats Summarise(std::vector<double> runs) {
    if (runs.empty()) return {};
    std::sort(runs.begin(), runs.end());
    const size_t n = runs.size();
    const double median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    return {median, runs.front(), runs.back()};
}
