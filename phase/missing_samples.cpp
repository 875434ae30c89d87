/*
 * Handles NaN as the mark of a missing sample in two ways: flagging what a gap touches, and making
 * NaN-free copies of the columns. Row flags merge the gaps of all columns, and the vector flags
 * are derived from them. One kind of copy keeps each column's length, the other shortens it.
 */
#include "phase/missing_samples.hpp"

#include <algorithm>
#include <cmath>

namespace rpcover {

std::vector<std::uint8_t> missing_rows(std::span<const std::span<const double>> columns) {
  if (columns.empty()) return {};
  std::vector<std::uint8_t> missing(columns.front().size(), 0);
  for (std::span<const double> column : columns) {
    // The first column sets the number of flags; rows beyond it are ignored.
    const std::size_t rows = std::min(column.size(), missing.size());
    for (std::size_t t = 0; t < rows; ++t) {
      if (std::isnan(column[t])) missing[t] = 1;
    }
  }
  return missing;
}

std::vector<std::uint8_t> excluded_vectors(std::span<const std::uint8_t> missing,
                                           const EmbeddingOptions& options) {
  // Dimension 3 and delay 2 reach 4 rows ahead, so 10 rows give 6 vectors.
  const std::size_t reach = static_cast<std::size_t>(std::max(options.dimension - 1, 0)) *
                            static_cast<std::size_t>(std::max(options.delay, 1));
  if (missing.size() <= reach) return {};
  std::vector<std::uint8_t> excluded(missing.size() - reach, 0);
  // Row t leaves out the vectors j = t - k * delay that read it.
  for (std::size_t t = 0; t < missing.size(); ++t) {
    if (!missing[t]) continue;
    // With those numbers a gap in row 5 flags vectors 5, 3 and 1.
    for (int k = 0; k < options.dimension; ++k) {
      const std::size_t back =
          static_cast<std::size_t>(k) * static_cast<std::size_t>(options.delay);
      // Stops before the unsigned t - back would wrap; larger k only reach further back.
      if (back > t) break;
      if (t - back < excluded.size()) excluded[t - back] = 1;
    }
  }
  return excluded;
}

std::vector<std::vector<double>> filled_columns(std::span<const std::span<const double>> columns) {
  std::vector<std::vector<double>> out;
  for (std::span<const double> column : columns) {
    double sum = 0;
    std::size_t count = 0;
    for (double v : column) {
      if (std::isnan(v)) continue;
      sum += v;
      ++count;
    }
    const double stand_in = count == 0 ? 0 : sum / static_cast<double>(count);
    std::vector<double>& filled = out.emplace_back(column.begin(), column.end());
    for (double& v : filled) {
      // An infinite sample or an overflowing sum makes the mean non-finite, so gaps then get 0.
      if (std::isnan(v)) v = std::isfinite(stand_in) ? stand_in : 0;
    }
  }
  return out;
}

std::vector<std::vector<double>> present_samples(std::span<const std::span<const double>> columns) {
  std::vector<std::vector<double>> out;
  for (std::span<const double> column : columns) {
    std::vector<double>& present = out.emplace_back();
    std::copy_if(column.begin(), column.end(), std::back_inserter(present),
                 [](double v) { return !std::isnan(v); });
  }
  return out;
}

}  // namespace rpcover
