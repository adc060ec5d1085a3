#pragma once

#include <vector>

// The sample at the given fraction (0 to 1) of the sorted samples, by nearest rank: one
// definition for every benchmark, so their figures compare.
double percentile(std::vector<double> samples, double fraction);

// Prints "<name>_first", "<name>_median" and "<name>_p90" lines, the form compare-pickers.sh reads.
void reportLatencies(const char* name, const std::vector<double>& samples);
