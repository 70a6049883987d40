#pragma once

// How a series of figures spreads: the benchmarks measure the program and its bare yardstick in
// alternating pairs and print each pair's ratio as min / median / max, so that one disturbed pair
// on a loaded machine shows as an outlier rather than moving a mean.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vandrel::bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

// Pair by pair: program[i] / bare[i].
inline std::vector<double> ratiosOf(const std::vector<double>& program, const std::vector<double>& bare)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.size() && i < bare.size(); ++i) {
        ratios.push_back(bare[i] > 0 ? program[i] / bare[i] : 0);
    }
    return ratios;
}

} // namespace vandrel::bench
