#pragma once

#include "toolbox/series.hpp"

#include <vector>

// Appends to *out every multiset of buffer->size() elements of *source, taken
// at non-decreasing positions from `index` on, in lexicographic order of the
// positions; buffer[0 .. depth - 1] is kept as the common prefix. Called as
// rekkyo(0, 0, source, buffer, out): for source (1, 2, 3) and a buffer of two
// it appends (1, 1), (1, 2), (1, 3), (2, 2), (2, 3), (3, 3); a buffer of
// length 0 appends one empty Series. A negative index or a depth outside
// [0, buffer->size()] appends nothing.
void rekkyo(int index, int depth, const Series* source, Series* buffer, std::vector<Series>* out);
