/*
 * Turns columns with NaN gaps into an embedded space plus one flag per vector that reads a gap,
 * then resolves the threshold with those flags. The embedding runs on gap-free copies, while the
 * counts and flags come from the caller's columns, where the NaNs still stand. The threshold step
 * takes the result of the embedding step, so that one runs first.
 */
#include "phase/gapped_request.hpp"

#include <algorithm>
#include <cmath>

#include "phase/missing_samples.hpp"

namespace rpcover {

namespace {

// The spans only view the columns, which must outlive every use of the result.
std::vector<std::span<const double>> spans_of(const std::vector<std::vector<double>>& columns) {
  return {columns.begin(), columns.end()};
}

// Returns the columns z-scored over their present samples, a missing one left NaN.
std::vector<std::vector<double>> normalized_present(
    std::span<const std::span<const double>> columns) {
  const std::vector<std::vector<double>> z = normalized_columns(spans_of(present_samples(columns)));
  std::vector<std::vector<double>> out;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::vector<double>& column = out.emplace_back(columns[c].begin(), columns[c].end());
    std::size_t next = 0;
    for (double& v : column) {
      // The present samples were packed in order, so {1, NaN, 3} takes z[c][0] and z[c][1] at
      // places 0 and 2.
      if (!std::isnan(v)) v = z[c][next++];
    }
  }
  return out;
}

}  // namespace

GappedSpace embed_gapped_request(std::span<const std::span<const double>> columns,
                                 const PlotRequest& request) {
  GappedSpace gapped;
  const std::vector<std::vector<double>> filled =
      request.normalize ? filled_columns(spans_of(normalized_present(columns)))
                        : filled_columns(columns);
  gapped.space = embed(spans_of(filled), request.embedding);
  for (std::span<const double> column : columns) {
    gapped.missing_samples += static_cast<std::size_t>(
        std::count_if(column.begin(), column.end(), [](double v) { return std::isnan(v); }));
  }
  gapped.excluded = excluded_vectors(missing_rows(columns), request.embedding);
  gapped.excluded_vectors = static_cast<std::size_t>(
      std::count(gapped.excluded.begin(), gapped.excluded.end(), std::uint8_t{1}));
  return gapped;
}

ResolvedThreshold resolve_gapped_request(std::span<const std::span<const double>> std_input,
                                         const GappedSpace& gapped, const PlotRequest& request,
                                         int threads, const ProgressCallback& progress) {
  ThresholdOptions options;
  options.theiler = request.theiler;
  options.threads = threads;
  options.progress = progress;
  // Z-scored samples are built only for a std_factor threshold; the gaps are dropped either way.
  const std::vector<std::vector<double>> present = present_samples(
      request.normalize && request.threshold.mode == ThresholdMode::std_factor
          ? spans_of(normalized_present(std_input))
          : std::vector<std::span<const double>>(std_input.begin(), std_input.end()));
  return resolve_threshold_excluding(request.threshold, spans_of(present), gapped.space,
                                     gapped.excluded, request.norm, request.comparison, options);
}

}  // namespace rpcover
