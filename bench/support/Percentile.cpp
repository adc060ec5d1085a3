#include "Percentile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::lround(fraction * double(samples.size() - 1)));
    return samples[std::min(rank, samples.size() - 1)];
}

void reportLatencies(const char* name, const std::vector<double>& samples) {
    if (samples.empty())
        return;
    std::printf("%s_first %.1f\n%s_median %.1f\n%s_p90 %.1f\n", name, samples.front(), name,
                percentile(samples, 0.5), name, percentile(samples, 0.9));
}
