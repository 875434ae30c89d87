/*
 * Turns tallies of line lengths into the recurrence measures. Runs still touching an end of a
 * column or diagonal are held back while stretches are joined, so finish_column and
 * finish_diagonal must add them before measures_from_counts reads the histograms. That function
 * flattens each histogram into a vector indexed by length, sums it with line_sums and fits the
 * trend over the distances. A ratio with a zero divisor comes out as NaN.
 */
#include "rqa/detail/line_counts.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolbox/numeric_constants.hpp"

namespace rpcover::detail {

void LineHistogram::add(const LineHistogram& other) {
  for (std::size_t k = 0; k < dense_.size(); ++k) dense_[k] += other.dense_[k];
  for (const auto& [length, count] : other.sparse_) sparse_[length] += count;
}

// A short length may sit in five slots: length 5 is in slot 5 and, through add_short, in 2053,
// 2117, 2181 and 2245. Reading dense_ alone by length would miss the banks.
std::uint64_t LineHistogram::dense_count(std::size_t l) const {
  std::uint64_t count = dense_[l];
  if (l < kShort) {
    for (std::size_t b = 0; b < kBanks; ++b) count += dense_[kDense + b * kShort + l];
  }
  return count;
}

std::vector<std::uint64_t> LineHistogram::counts() const {
  std::size_t size = 1;
  // Sparse keys are at least kDense, so if there is one, the map's last key is the longest line.
  // Otherwise the dense lengths are scanned from 2047 down to 1, and an empty histogram keeps size
  // 1.
  if (!sparse_.empty()) {
    size = static_cast<std::size_t>(sparse_.rbegin()->first) + 1;
  } else {
    for (std::size_t l = kDense; l-- > 1;) {
      if (dense_count(l) != 0) {
        size = l + 1;
        break;
      }
    }
  }
  std::vector<std::uint64_t> out(size, 0);
  for (std::size_t l = 1; l < std::min(size, kDense); ++l) out[l] = dense_count(l);
  for (const auto& [length, count] : sparse_) out[length] = count;
  return out;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> LineHistogram::entries() const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (std::size_t l = 1; l < kDense; ++l) {
    const std::uint64_t count = dense_count(l);
    if (count != 0) out.emplace_back(l, count);
  }
  // The map is ordered and its keys exceed the dense lengths, so appending keeps the pairs sorted.
  for (const auto& entry : sparse_) out.push_back(entry);
  return out;
}

void finish_column(const ColumnRun& run, bool top_window, bool bottom_window, LineCounts& out) {
  if (run.len == 0) return;
  // Both end fields describe the same run here; returning early keeps a column of 10 recurrent
  // cells from counting as two lines of 10. With top_rec 3 and bottom_rec 2 in those 10 cells,
  // lines of 3 and 2 are added.
  if (run.top_rec == run.len) {
    out.vertical.add(run.len);
    return;
  }
  if (run.top_white == run.len) {
    // A white run filling the stretch is bounded only if the window lies at both ends.
    if (top_window && bottom_window) out.white.add(run.len);
    return;
  }
  if (run.top_rec > 0) out.vertical.add(run.top_rec);
  if (run.bottom_rec > 0) out.vertical.add(run.bottom_rec);
  if (run.top_white > 0 && top_window) out.white.add(run.top_white);
  if (run.bottom_white > 0 && bottom_window) out.white.add(run.bottom_white);
}

void finish_diagonal(const DiagonalRun& run, std::uint64_t weight, LineCounts& out) {
  if (run.len == 0) return;
  if (run.top == run.len) {
    out.diagonal.add(run.len, weight);
    return;
  }
  if (run.top > 0) out.diagonal.add(run.top, weight);
  if (run.bottom > 0) out.diagonal.add(run.bottom, weight);
}

namespace {

double ratio(double num, double den) { return den == 0 ? kNaN : num / den; }

// The sums a line measure needs over the lengths >= minimum.
struct LineSums {
  double lines = 0;  // number of lines >= minimum
  double cells = 0;  // cells in them
  double entropy = kNaN;
  std::size_t longest = 0;  // over all lines
};

LineSums line_sums(const std::vector<std::uint64_t>& histogram, std::size_t minimum) {
  LineSums s;
  for (std::size_t l = 1; l < histogram.size(); ++l) {
    if (histogram[l] == 0) continue;
    // Taken before the minimum test, so Lmax and Vmax may come from a line shorter than lmin or
    // vmin.
    s.longest = l;
    if (l < minimum) continue;
    s.lines += static_cast<double>(histogram[l]);
    s.cells += static_cast<double>(l) * static_cast<double>(histogram[l]);
  }
  if (s.lines > 0) {
    double h = 0;
    for (std::size_t l = std::max<std::size_t>(minimum, 1); l < histogram.size(); ++l) {
      if (histogram[l] == 0) continue;
      // Shares are among the lines that reach the minimum: 2 lines of length 2 and 2 of length 3
      // give p = 0.5 each and an entropy of ln 2, about 0.693.
      const double p = static_cast<double>(histogram[l]) / s.lines;
      h -= p * std::log(p);
    }
    s.entropy = h;
  }
  return s;
}

// The least-squares slope of the rates against the distance over the distances outside the
// window, less the farthest tenth (see RqaMeasures::TREND). A distance without cells (all of
// them left out with their vectors) has no rate and no place in the fit.
double trend(const std::vector<double>& rates) {
  std::size_t first = 0;
  while (first < rates.size() && std::isnan(rates[first])) ++first;
  const std::size_t outside = rates.size() - first;
  // With 27 rates and first = 2, outside is 25, two distances are dropped and end is 25. Fewer
  // than 10 distances lose none.
  const std::size_t end = first + (outside - outside / 10);
  double mean_k = 0, mean_rate = 0, count = 0;
  for (std::size_t k = first; k < end; ++k) {
    if (std::isnan(rates[k])) continue;
    mean_k += static_cast<double>(k);
    mean_rate += rates[k];
    count += 1;
  }
  // Two different distances make squares positive, so the final division is defined.
  if (count < 2) return kNaN;
  mean_k /= count;
  mean_rate /= count;
  double products = 0, squares = 0;
  for (std::size_t k = first; k < end; ++k) {
    if (std::isnan(rates[k])) continue;
    const double dk = static_cast<double>(k) - mean_k;
    products += dk * (rates[k] - mean_rate);
    squares += dk * dk;
  }
  return products / squares;
}

}  // namespace

RqaMeasures measures_from_counts(LineCounts counts, std::size_t n, std::uint64_t cells,
                                 std::size_t lmin, std::size_t vmin) {
  RqaMeasures m;
  m.n = n;
  m.recurrent = counts.recurrent;
  m.cells = cells;
  m.histograms.diagonal = counts.diagonal.counts();
  m.histograms.vertical = counts.vertical.counts();
  m.histograms.white = counts.white.counts();
  const double rec = static_cast<double>(counts.recurrent);
  m.RR = ratio(rec, static_cast<double>(cells));

  const LineSums d = line_sums(m.histograms.diagonal, lmin);
  m.DET = ratio(d.cells, rec);
  m.L = ratio(d.cells, d.lines);
  m.Lmax = d.longest;
  m.DIV = ratio(1.0, static_cast<double>(d.longest));
  m.ENTR = d.entropy;

  const LineSums v = line_sums(m.histograms.vertical, vmin);
  m.LAM = ratio(v.cells, rec);
  m.TT = ratio(v.cells, v.lines);
  m.Vmax = v.longest;
  m.VENTR = v.entropy;

  const LineSums w = line_sums(m.histograms.white, 1);
  m.MRT = ratio(w.cells, w.lines);
  m.Wmax = w.longest;
  m.WENTR = w.entropy;
  m.W_div = ratio(1.0, static_cast<double>(w.longest));
  for (const std::uint64_t count : m.histograms.white) m.NMPRT = std::max(m.NMPRT, count);
  m.RATIO = ratio(m.DET, m.RR);

  // Moved in before the trend, whose rates are drawn from m.
  m.diagonals.recurrent = std::move(counts.distance_recurrent);
  m.diagonals.cells = std::move(counts.distance_cells);
  m.TREND = trend(diagonal_rates(m));
  return m;
}

}  // namespace rpcover::detail
