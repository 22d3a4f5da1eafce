// Times in seconds: the monotonic clock that every figure is read from, and the
// median that a measure's runs come to.
#pragma once

#include <vector>

double now();

// 0 for no runs at all.
double median(const std::vector<double>& values);
