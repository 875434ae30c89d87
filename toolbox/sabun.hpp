#pragma once

#include "toolbox/series.hpp"

// Returns the adjacent differences of data, as long as data: data[0] itself,
// then data[k] - data[k - 1] for k = 1 ... n - 1 (so a running sum restores
// data). An empty Series gives an empty result, a single sample itself.
Series sabun(const Series& data);
