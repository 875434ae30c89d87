#pragma once

// The sample sequence that every part of the library passes around.

#include <cstddef>
#include <vector>

// An ordered sequence of samples, indexed from 0.
using Series = std::vector<double>;

namespace rpcover::detail {

// Returns n zero samples. A negative n becomes a huge unsigned count, which
// the container rejects with std::length_error.
inline Series zeroed_series(int n) { return Series(static_cast<std::size_t>(n)); }

}  // namespace rpcover::detail
