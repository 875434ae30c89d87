#pragma once

// Definitions of the member templates Statistics::min and Statistics::max;
// included by statistics/statistics.hpp after the class.

#include <cstddef>
#include <limits>

namespace rpcover::detail {

// The value min and max return for an empty sequence.
template <class T>
T empty_extreme() {
  if constexpr (std::numeric_limits<T>::has_quiet_NaN) {
    return std::numeric_limits<T>::quiet_NaN();
  } else {
    return T{};
  }
}

}  // namespace rpcover::detail

template <class T>
T Statistics::min(const std::vector<T>* data) {
  if (data->empty()) {
    return rpcover::detail::empty_extreme<T>();
  }
  T best = (*data)[0];
  for (std::size_t i = 1; i < data->size(); ++i) {
    if ((*data)[i] < best) {
      best = (*data)[i];
    }
  }
  return best;
}

template <class T>
T Statistics::max(const std::vector<T>* data) {
  if (data->empty()) {
    return rpcover::detail::empty_extreme<T>();
  }
  T best = (*data)[0];
  for (std::size_t i = 1; i < data->size(); ++i) {
    if (best < (*data)[i]) {
      best = (*data)[i];
    }
  }
  return best;
}
