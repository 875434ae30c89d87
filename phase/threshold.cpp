#include "phase/threshold.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/detail/block_bounds.hpp"
#include "phase/detail/excluded_cells.hpp"
#include "phase/detail/rate_search.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "phase/detail/theiler_window.hpp"
#include "toolbox/detail/popcount_clones.hpp"
#include "toolbox/numeric_constants.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Returns `v` in the shortest form that reads back as the same double.
std::string shortest(double v) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
  return std::string(text.data(), end);
}

double pooled_deviation(std::span<const std::span<const double>> input) {
  double sum = 0;
  std::size_t count = 0;
  for (std::span<const double> column : input) {
    for (double v : column) sum += v;
    count += column.size();
  }
  if (count == 0) throw std::invalid_argument("input must hold at least one sample");
  const double mean = sum / static_cast<double>(count);
  double squares = 0;
  for (std::span<const double> column : input) {
    for (double v : column) squares += (v - mean) * (v - mean);
  }
  if (std::isfinite(squares) && squares >= std::numeric_limits<double>::min()) {
    return std::sqrt(squares / static_cast<double>(count));
  }
  // Samples near the largest double overflow the sums above, and deviations below about
  // 1e-154 underflow in their squares, though the deviation itself is representable: the
  // same sums over samples scaled to at most 1 in magnitude.
  double largest = 0;
  for (std::span<const double> column : input) {
    for (double v : column) largest = std::max(largest, std::abs(v));
  }
  if (largest == 0) return 0;
  double scaled_sum = 0;
  for (std::span<const double> column : input) {
    for (double v : column) scaled_sum += v / largest;
  }
  const double scaled_mean = scaled_sum / static_cast<double>(count);
  double scaled_squares = 0;
  for (std::span<const double> column : input) {
    for (double v : column)
      scaled_squares += (v / largest - scaled_mean) * (v / largest - scaled_mean);
  }
  return std::sqrt(scaled_squares / static_cast<double>(count)) * largest;
}

// The plot a rate is searched in: the recurrence plot of one space (symmetric: only its upper
// triangle is visited, each cell off the main diagonal standing for its mirror too), or the
// cross plot of `rows` against `cols` (every cell, each standing for itself). A recurrence
// plot may leave out the cells of some vectors: `excluded` flags them, one per vector (empty:
// none), and `excluded_words` holds the same flags 64 to a word.
struct RatePlot {
  const PhaseSpace* rows = nullptr;
  const PhaseSpace* cols = nullptr;
  bool symmetric = true;
  std::span<const std::uint8_t> excluded;
  const std::vector<std::uint64_t>* excluded_words = nullptr;
};

// Returns the excluded vectors among [first, first + count) (count <= 64, first a multiple of
// 64), bit b for vector first + b.
std::uint64_t excluded_bits(const RatePlot& plot, std::size_t first, std::size_t count) {
  if (plot.excluded_words == nullptr) return 0;
  const std::uint64_t word = (*plot.excluded_words)[first / detail::kTileSide];
  return count >= 64 ? word : word & ((std::uint64_t{1} << count) - 1);
}

// The block bounds of a plot's rows and, for a cross plot, of its columns.
struct PlotBounds {
  detail::BlockBounds rows;
  std::optional<detail::BlockBounds> own_cols;
  explicit PlotBounds(const RatePlot& plot)
      : rows(*plot.rows),
        own_cols(plot.symmetric ? std::nullopt
                                : std::optional<detail::BlockBounds>(std::in_place, *plot.cols)) {}
  const detail::BlockBounds& cols() const { return own_cols ? *own_cols : rows; }
};

// Returns the first column the strip of rows from i0 visits.
std::size_t first_column(const RatePlot& plot, std::size_t i0, std::size_t w) {
  return plot.symmetric ? (i0 + w) / detail::kTileSide * detail::kTileSide : 0;
}

// True when cell (i, j) is visited: outside the window (j - i >= w in the triangle, |i - j| >= w
// in a cross plot).
bool visited(const RatePlot& plot, std::size_t i, std::size_t j, std::size_t w) {
  if (!plot.excluded.empty() && (plot.excluded[i] || plot.excluded[j])) return false;
  if (plot.symmetric) return j >= i + w;
  return (i > j ? i - j : j - i) >= w;
}

// Returns the weight of a visited cell: 2 off the main diagonal of the triangle (it stands for
// its mirror), else 1.
unsigned cell_weight(const RatePlot& plot, std::size_t i, std::size_t j) {
  return plot.symmetric && i != j ? 2u : 1u;
}

// Returns the bits of the rows i0 + b (b < nr) whose cell in column j is visited.
std::uint64_t rows_outside(const RatePlot& plot, std::size_t i0, std::size_t nr, std::size_t j,
                           std::size_t w) {
  const std::uint64_t all = nr >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << nr) - 1;
  if (plot.symmetric) {
    if (j < i0 + w) return 0;
    // Rows i0 + b with b <= j - w - i0 lie outside the window.
    const std::size_t last = j - w - i0;
    return (last >= 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << last) - 1) & all;
  }
  if (w == 0) return all;
  std::uint64_t bits = 0;
  for (std::size_t b = 0; b < nr; ++b) {
    if (visited(plot, i0 + b, j, w)) bits |= std::uint64_t{1} << b;
  }
  return bits;
}

// Returns the cells of the plot outside the window, each counted once (those of excluded
// vectors left out).
std::uint64_t plot_cells(const RatePlot& plot, std::size_t w) {
  if (!plot.excluded.empty()) return detail::included_cells(plot.excluded, w);
  return detail::window_cells(plot.rows->size, plot.cols->size, w);
}

using detail::KeyRange;

// The blocks of one tile that may hold a distance whose pattern lies in `range`, per column
// block (bit r for row block r, as in TilePlan): all of them but those the bounds settle as
// wholly above range.hi or wholly below range.lo (see plan_tile for why the bounds are exact).
// Ends that are not finite distances settle nothing.
std::array<std::uint8_t, 8> range_blocks(const PlotBounds& bounds, const detail::TileSpan& span,
                                         Norm norm, const KeyRange& range) {
  constexpr std::uint64_t kLargest = 0x7FEFFFFFFFFFFFFFULL;  // the pattern of the largest double
  std::array<std::uint8_t, 8> out;
  out.fill(0xFF);
  detail::TilePlan plan;
  if (range.hi <= kLargest) {
    const double hi = std::bit_cast<double>(range.hi);
    if (!detail::plan_tile(bounds.rows, bounds.cols(), span, norm, Comparison::less_equal, hi,
                           plan)) {
      out.fill(0);
      return out;
    }
    for (std::size_t c = 0; c < 8; ++c) out[c] = plan.compute[c] | plan.full[c];
  }
  if (range.lo > 0 && range.lo <= kLargest) {
    const double lo = std::bit_cast<double>(range.lo);
    detail::plan_tile(bounds.rows, bounds.cols(), span, norm, Comparison::less, lo, plan);
    for (std::size_t c = 0; c < 8; ++c) out[c] &= static_cast<std::uint8_t>(~plan.full[c]);
  }
  return out;
}

// Visits every cell (i, j) of the plot outside the window (see visited) with its compared
// distance and its weight in the whole plot (see cell_weight), except, where `range` is narrower
// than all patterns, cells of blocks that cannot hold a distance in it. start(worker, strip) is
// called once per strip and returns the strip's visitor, called as visitor(key, weight) with the
// distance's bit pattern, ordered like the distances; one worker visits a strip's cells, in a
// fixed order.
template <typename Start>
void each_cell(const RatePlot& plot, Norm norm, const ThresholdOptions& options, int workers,
               const KeyRange& range, const Start& start) {
  const std::size_t n = plot.rows->size, cols = plot.cols->size, w = options.theiler;
  constexpr std::size_t side = detail::kTileSide;
  const std::size_t strips = (n + side - 1) / side;
  const detail::DistanceTileKernel kernel = detail::best_distance_tile_kernel();
  const bool narrow = range.lo > 0 || range.hi < std::numeric_limits<std::uint64_t>::max();
  const std::optional<PlotBounds> bounds =
      narrow ? std::optional<PlotBounds>(std::in_place, plot) : std::nullopt;
  parallel_for(
      strips, workers,
      [&](std::size_t s, int worker) {
        auto visit = start(worker, s);
        std::vector<double> tile(side * side);
        const std::size_t i0 = side * s, nr = std::min(side, n - i0);
        for (std::size_t j0 = first_column(plot, i0, w); j0 < cols; j0 += side) {
          const std::size_t nc = std::min(side, cols - j0);
          const detail::TileSpan span{plot.rows, plot.cols, i0, nr, j0, nc};
          if (narrow) {
            const std::array<std::uint8_t, 8> blocks = range_blocks(*bounds, span, norm, range);
            if (std::any_of(blocks.begin(), blocks.end(),
                            [](std::uint8_t b) { return b != 0xFF; })) {
              // The column blocks with blocks left, whole, by the tile's kernel: its vector
              // path needs the tile's full height.
              for (std::size_t c = 0; 8 * c < nc; ++c) {
                if (blocks[c] == 0) continue;
                const detail::TileSpan part{
                    plot.rows, plot.cols, i0, nr, j0 + 8 * c, std::min<std::size_t>(8, nc - 8 * c)};
                kernel(part, norm, tile.data() + 8 * c * side);
              }
              for (std::size_t p = 0; p < nc; ++p) {
                for (unsigned left = blocks[p / 8]; left; left &= left - 1) {
                  const std::size_t first = 8 * static_cast<std::size_t>(std::countr_zero(left));
                  for (std::size_t b = first; b < std::min(first + 8, nr); ++b) {
                    const std::size_t i = i0 + b, j = j0 + p;
                    if (!visited(plot, i, j, w)) continue;
                    const double d = tile[p * side + b];
                    visit(std::bit_cast<std::uint64_t>(d), cell_weight(plot, i, j));
                  }
                }
              }
              continue;
            }
          }
          kernel(span, norm, tile.data());
          // A tile wholly beyond the window and the main diagonal needs no test per cell.
          const bool whole = (plot.symmetric ? j0 >= i0 + nr + w && j0 > i0 + nr
                                             : w == 0 || j0 >= i0 + nr + w || i0 >= j0 + nc + w) &&
                             excluded_bits(plot, i0, nr) == 0 && excluded_bits(plot, j0, nc) == 0;
          const unsigned off_diagonal = plot.symmetric ? 2u : 1u;
          for (std::size_t p = 0; p < nc; ++p) {
            const double* column = tile.data() + p * side;
            if (whole) {
              for (std::size_t b = 0; b < nr; ++b)
                visit(std::bit_cast<std::uint64_t>(column[b]), off_diagonal);
              continue;
            }
            for (std::size_t b = 0; b < nr; ++b) {
              const std::size_t i = i0 + b, j = j0 + p;
              if (!visited(plot, i, j, w)) continue;
              visit(std::bit_cast<std::uint64_t>(column[b]), cell_weight(plot, i, j));
            }
          }
        }
      },
      options.progress);
}

// Returns the weight of the recurrent cells of one tile, its columns j0 + p (p < nc) packed in
// `words` (bit b: row i0 + b, b < nr), counting only visited cells: rows in kept_rows and
// outside the window, columns not in excluded_cols (bit p).
RPCOVER_POPCOUNT_CLONES std::uint64_t tile_weight(const RatePlot& plot, const std::uint64_t* words,
                                                  std::size_t i0, std::size_t nr, std::size_t j0,
                                                  std::size_t nc, std::size_t w,
                                                  std::uint64_t kept_rows,
                                                  std::uint64_t excluded_cols) {
  std::uint64_t sum = 0;
  for (std::size_t p = 0; p < nc; ++p) {
    const std::size_t j = j0 + p;
    if ((excluded_cols >> p) & 1) continue;
    const std::uint64_t bits = words[p] & rows_outside(plot, i0, nr, j, w) & kept_rows;
    const auto count = static_cast<std::uint64_t>(std::popcount(bits));
    if (!plot.symmetric) {
      sum += count;
      continue;
    }
    sum += 2 * count;
    // The main diagonal's cell stands for itself alone.
    if (j >= i0 && j - i0 < detail::kTileSide && ((bits >> (j - i0)) & 1)) sum -= 1;
  }
  return sum;
}

// Returns the weight of the recurrent cells outside the window under `threshold` (compared
// form), from the bit kernels: the same cells each_cell visits, counted by words.
std::uint64_t recurrent_weight(const RatePlot& plot, Norm norm, Comparison comparison,
                               double threshold, const ThresholdOptions& options) {
  const std::size_t n = plot.rows->size, cols = plot.cols->size, w = options.theiler;
  constexpr std::size_t side = detail::kTileSide;
  const std::size_t strips = (n + side - 1) / side;
  const int workers = resolve_threads(options.threads);
  const detail::PlannedTileKernel kernel = detail::best_planned_tile_kernel();
  const PlotBounds bounds(plot);
  std::vector<std::uint64_t> hits(static_cast<std::size_t>(workers), 0);
  parallel_for(
      strips, workers,
      [&](std::size_t s, int worker) {
        std::uint64_t words[side];
        std::uint64_t sum = 0;
        const std::size_t i0 = side * s, nr = std::min(side, n - i0);
        const std::uint64_t kept_rows = ~excluded_bits(plot, i0, nr);
        for (std::size_t j0 = first_column(plot, i0, w); j0 < cols; j0 += side) {
          const std::size_t nc = std::min(side, cols - j0);
          const std::uint64_t excluded_cols = excluded_bits(plot, j0, nc);
          // Blocks the bounds settle are not computed, tiles settled empty not visited.
          const detail::TileSpan span{plot.rows, plot.cols, i0, nr, j0, nc};
          detail::TilePlan plan;
          if (!detail::plan_tile(bounds.rows, bounds.cols(), span, norm, comparison, threshold,
                                 plan)) {
            continue;
          }
          kernel(span, norm, comparison, threshold, plan, words);
          sum += tile_weight(plot, words, i0, nr, j0, nc, w, kept_rows, excluded_cols);
        }
        hits[static_cast<std::size_t>(worker)] += sum;
      },
      options.progress);
  std::uint64_t recurrent = 0;
  for (std::uint64_t h : hits) recurrent += h;
  return recurrent;
}

// The distance at rank `rank` (1-based, by weight) of the cells outside the window, with the
// weight of the cells below it and of those at most it, and the distances next to it where one
// lies in the range searched: the greatest below it (beneath_known: the range started at 0, or
// held one) and the smallest above it (above_known: the range held every distance above, or
// this one; infinity where none). Since the range's top is a cell's distance above 0 (see
// sampled_range), a value of 0 always has its distance above.
struct RankedDistance {
  double value = 0;
  std::uint64_t below = 0, at_most = 0;
  double beneath = 0, above = std::numeric_limits<double>::infinity();
  bool beneath_known = false, above_known = false;
};

// One bucket of a counting pass.
struct Bucket {
  std::uint64_t weight = 0;
  std::uint64_t least = std::numeric_limits<std::uint64_t>::max(), greatest = 0;
};

// Narrows the range of bit patterns that holds the distance at the rank with counting passes
// of 2^16 buckets spread over the range; each pass keeps the least and greatest key of every
// bucket, so the next range is the chosen bucket's keys alone (on decimal data the keys near
// one true distance differ in their last bits only, and a range that narrow ends in the next
// pass). A bucket holding one distance ends the search without looking at its cells again (on
// quantized data one distance can hold most of the plot); once few enough cells lie in the
// range they are gathered and sorted. Memory stays O(N) whatever the ties. The least key of the
// first bucket above the chosen one is the smallest distance above the range a pass narrows to,
// so the distance above the one at the rank comes without a pass of its own.
// The search starts in `start`, below which `below_start` cells lie, and in every key where the
// first pass finds the rank above start.hi.
RankedDistance distance_at_rank(const RatePlot& plot, Norm norm, const ThresholdOptions& options,
                                std::uint64_t rank, KeyRange start, std::uint64_t below_start) {
  constexpr std::size_t kBuckets = 1 << 16;
  constexpr std::uint64_t kGather = 1 << 18;
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  const int workers = resolve_threads(options.threads);
  std::uint64_t lo = start.lo, hi = start.hi, below = below_start;
  // Keys past the pattern of infinity are NaN, never a distance above.
  std::uint64_t above = std::bit_cast<std::uint64_t>(kInfinity), beneath = 0;
  bool found_beneath = false, first = true;
  const auto ranked = [&](std::uint64_t value, std::uint64_t below_it, std::uint64_t at_most) {
    return RankedDistance{std::bit_cast<double>(value),
                          below_it,
                          at_most,
                          std::bit_cast<double>(beneath),
                          std::bit_cast<double>(above),
                          found_beneath || start.lo == 0,
                          start.hi == kAll || above != std::bit_cast<std::uint64_t>(kInfinity)};
  };
  const auto matches = [&](std::uint64_t key) { return key >= lo && key <= hi; };
  while (true) {
    unsigned shift = 0;
    while (((hi - lo) >> shift) >= kBuckets) ++shift;
    std::vector<std::vector<Bucket>> hist(static_cast<std::size_t>(workers));
    for (auto& h : hist) h.assign(kBuckets, Bucket{});
    each_cell(plot, norm, options, workers, {lo, hi}, [&](int worker, std::size_t) {
      Bucket* h = hist[static_cast<std::size_t>(worker)].data();
      return [h, shift, lo, hi](std::uint64_t key, unsigned wt) {
        if (key < lo || key > hi) return;
        Bucket& b = h[(key - lo) >> shift];
        b.weight += wt;
        b.least = std::min(b.least, key);
        b.greatest = std::max(b.greatest, key);
      };
    });
    std::vector<Bucket> total(kBuckets);
    for (const auto& h : hist) {
      for (std::size_t k = 0; k < kBuckets; ++k) {
        total[k].weight += h[k].weight;
        total[k].least = std::min(total[k].least, h[k].least);
        total[k].greatest = std::max(total[k].greatest, h[k].greatest);
      }
    }
    if (first && (start.lo > 0 || start.hi < kAll)) {
      std::uint64_t held = below;
      for (const Bucket& b : total) held += b.weight;
      if (held < rank) {
        // The bounds missed the rank: search every distance.
        start = {0, kAll};
        lo = below = 0;
        hi = kAll;
        continue;
      }
    }
    first = false;
    std::size_t bucket = 0;
    while (below + total[bucket].weight < rank) below += total[bucket++].weight;
    for (std::size_t k = bucket + 1; k < kBuckets; ++k) {
      if (total[k].weight == 0) continue;
      above = std::min(above, total[k].least);
      break;
    }
    for (std::size_t k = bucket; k-- > 0;) {
      if (total[k].weight == 0) continue;
      beneath = std::max(beneath, total[k].greatest);
      found_beneath = true;
      break;
    }
    const Bucket& chosen = total[bucket];
    if (chosen.least == chosen.greatest) return ranked(chosen.least, below, below + chosen.weight);
    lo = chosen.least;
    hi = chosen.greatest;
    if (chosen.weight <= kGather) break;
  }
  // Gather the cells in the range and pick the rank among them.
  std::vector<std::vector<std::pair<std::uint64_t, unsigned>>> found(
      static_cast<std::size_t>(workers));
  each_cell(plot, norm, options, workers, {lo, hi}, [&](int worker, std::size_t) {
    auto* f = &found[static_cast<std::size_t>(worker)];
    return [f, &matches](std::uint64_t key, unsigned wt) {
      if (matches(key)) f->emplace_back(key, wt);
    };
  });
  std::vector<std::pair<std::uint64_t, unsigned>> all;
  for (auto& f : found) {
    all.insert(all.end(), f.begin(), f.end());
    std::vector<std::pair<std::uint64_t, unsigned>>().swap(f);
  }
  std::sort(all.begin(), all.end());
  std::uint64_t cum = below;
  for (std::size_t k = 0; k < all.size();) {
    std::size_t e = k;
    std::uint64_t weight = 0;
    while (e < all.size() && all[e].first == all[k].first) weight += all[e++].second;
    if (cum + weight >= rank) {
      if (e < all.size()) above = std::min(above, all[e].first);
      if (k > 0) {
        beneath = std::max(beneath, all[k - 1].first);
        found_beneath = true;
      }
      return ranked(all[k].first, cum, cum + weight);
    }
    cum += weight;
    k = e;
  }
  throw std::logic_error("rank beyond the cells of the plot");
}

// The most cells a sample for the search's first bounds holds, and the least plot it is drawn
// from; a sample takes one cell in 64 of the plot up to the most.
constexpr std::uint64_t kSampleCells = 1 << 18;
constexpr std::uint64_t kSampledPlot = std::uint64_t{64} << 16;

// Returns keys of visited cells' distances that likely lie either side of the distance at rank
// q * cells: quantiles (q less and plus four standard errors) of a fixed sample of up to
// kSampleCells cells (one in 64 of the plot's), the upper one raised to the sample's least key
// above 0 where it is 0 (so that the smallest positive distance lies at or below it too), the lower
// one 0 where that quantile is not above 0. Returns every key where the plot is small, the upper
// quantile reaches half the sample, or no finite key above 0 serves. Only a guess: the caller
// counts the cells below and within it.
KeyRange sampled_range(const RatePlot& plot, Norm norm, double q, std::size_t w) {
  constexpr std::uint64_t kAllKeys = std::numeric_limits<std::uint64_t>::max();
  const KeyRange all;
  if (plot_cells(plot, w) < kSampledPlot) return all;
  const std::size_t n = plot.rows->size, cols = plot.cols->size;
  const std::uint64_t samples = std::min(kSampleCells, plot_cells(plot, w) / 64);
  std::vector<std::uint64_t> keys;
  keys.reserve(samples);
  std::uint64_t state = 0;
  const auto next = [&state] {
    // SplitMix64: a fixed, well-spread sequence of cells.
    std::uint64_t z = (state += kGoldenGamma);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  for (std::uint64_t s = 0; s < samples; ++s) {
    std::size_t i = static_cast<std::size_t>(next() % n);
    std::size_t j = static_cast<std::size_t>(next() % cols);
    if (plot.symmetric && j < i) std::swap(i, j);
    if (!visited(plot, i, j, w)) continue;
    keys.push_back(
        std::bit_cast<std::uint64_t>(compared_distance(*plot.rows, i, *plot.cols, j, norm)));
  }
  if (keys.empty()) return all;
  const double size = static_cast<double>(keys.size());
  const double margin = 4 * std::sqrt(q / size) + 8 / size;
  if (q + margin >= 0.5) return all;
  // Two selections rather than a sort: the upper quantile, then the lower among the keys below.
  const auto at_high =
      std::min(keys.size() - 1, static_cast<std::size_t>(std::ceil((q + margin) * size)));
  const auto high = keys.begin() + static_cast<std::ptrdiff_t>(at_high);
  std::nth_element(keys.begin(), high, keys.end());
  std::uint64_t top = *high;
  if (top == 0) {
    top = kAllKeys;
    for (std::uint64_t key : keys) {
      if (key > 0) top = std::min(top, key);
    }
  }
  if (top == kAllKeys || !std::isfinite(std::bit_cast<double>(top))) return all;
  const double low_share = q - margin;
  if (!(low_share > 0)) return {0, top};
  const auto low = keys.begin() + static_cast<std::ptrdiff_t>(low_share * size);
  std::nth_element(keys.begin(), low, high);
  return {std::min(*low, top), top};
}

// The threshold the rule compares with for this eps.
double square(double e, Norm norm, Comparison comparison) {
  return compared_threshold({norm, comparison, e});
}

// Returns the eps whose compared threshold lies next to `value`: below it (at most it for a
// strict comparison, under it otherwise) or above it (over it for a strict comparison, at
// least it otherwise), as near as a double allows; 0 when no eps > 0 lies below. The threshold
// grows with eps, so a bisection over the bit patterns of the non-negative doubles finds it.
double eps_next_to(double value, Norm norm, Comparison comparison, bool above) {
  const bool strict = comparison == Comparison::less;
  const auto fits = [&](std::uint64_t pattern) {
    const double t = square(std::bit_cast<double>(pattern), norm, comparison);
    if (above) return strict ? t > value : t >= value;
    return strict ? t <= value : t < value;
  };
  std::uint64_t lo = 0;
  std::uint64_t hi = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max());
  if (above) {
    // Smallest pattern that fits (the largest finite double always does for finite values).
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (fits(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return std::bit_cast<double>(lo);
  }
  if (!fits(1)) return 0;
  // Largest pattern that fits.
  lo = 1;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return std::bit_cast<double>(lo);
}

// The eps of a rate whose rank falls on the cells at distance 0, which every eps > 0 takes:
// the eps just under the smallest positive distance `next` (that distance itself for the
// strict comparison), so that it is a distance of the data rather than a value whose square
// underflows; when every distance is 0 (`next` infinite), the least eps whose threshold is a
// normal double.
double eps_of_zero_distance(double next, Norm norm, Comparison comparison) {
  if (next == kInfinity) {
    return eps_next_to(std::numeric_limits<double>::min(), norm, comparison, true);
  }
  const double eps = eps_next_to(next, norm, comparison, false);
  return eps > 0 ? eps : std::numeric_limits<double>::denorm_min();
}

// The rate search makes at most this many passes over the cells: the count below a sampled
// bound, a counting pass between sampled bounds that missed, up to four counting passes (16 bits
// of the 64-bit key each), the gathering pass and the count of the rate achieved.
constexpr std::uint64_t kMostRatePasses = 8;

// Returns `outer` seeing the passes made one after the other, each a parallel_for reporting
// (1 .. tasks, tasks) in order, as one run of kMostRatePasses passes: pass k's (done, tasks)
// becomes (k * tasks + done, kMostRatePasses * tasks), so the reports never go back. A search
// of fewer passes ends short of its total.
ProgressCallback passes_as_one(const ProgressCallback& outer) {
  if (!outer) return {};
  struct Passes {
    std::uint64_t pass = 0, last = 0;
  };
  auto passes = std::make_shared<Passes>();
  return [outer, passes](std::uint64_t done, std::uint64_t tasks) {
    if (done <= passes->last) passes->pass = std::min(passes->pass + 1, kMostRatePasses - 1);
    passes->last = done;
    return outer(passes->pass * tasks + done, kMostRatePasses * tasks);
  };
}

// Returns the eps and rate of rate q, the search started in `start` (see resolve_rate_from).
ResolvedThreshold rate_from(double q, const RatePlot& plot, Norm norm, Comparison comparison,
                            const ThresholdOptions& given, KeyRange start) {
  ThresholdOptions options = given;
  options.progress = passes_as_one(given.progress);
  const std::uint64_t cells = plot_cells(plot, options.theiler);
  if (cells == 0) throw std::invalid_argument("rate needs cells outside the Theiler window");
  const long double target = static_cast<long double>(q) * static_cast<long double>(cells);
  const std::uint64_t rank =
      std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::ceil(target)), 1, cells);
  // Bounds, where the cells below the lower one stay short of the rank, let the first counting
  // pass skip the blocks beyond them.
  std::uint64_t below_start = 0;
  if (start.lo > 0) {
    below_start =
        recurrent_weight(plot, norm, Comparison::less, std::bit_cast<double>(start.lo), options);
    if (below_start >= rank) {
      start.lo = 0;
      below_start = 0;
    }
  }
  RankedDistance r = distance_at_rank(plot, norm, options, rank, start, below_start);
  if (r.value == 0 && !r.above_known) {
    // Bounds whose top is no cell's distance above 0 (sampled ones always are) can leave out
    // the smallest positive distance the eps of a rank at 0 comes from: search every distance.
    r = distance_at_rank(plot, norm, options, rank, KeyRange{}, 0);
  }
  const double lower = eps_next_to(r.value, norm, comparison, false);
  const double upper = eps_next_to(r.value, norm, comparison, true);
  const bool lower_nearer =
      target - static_cast<long double>(r.below) <= static_cast<long double>(r.at_most) - target;
  double eps = lower > 0 && lower_nearer ? lower : upper;
  if (r.value == 0) eps = eps_of_zero_distance(r.above, norm, comparison);
  // The rate this eps gives, counted exactly: known from the search where the threshold takes
  // the distance at the rank and not the one above, or neither it nor the one below.
  const double threshold = square(eps, norm, comparison);
  std::uint64_t recurrent = 0;
  if (within(r.value, threshold, comparison) && r.above_known &&
      !within(r.above, threshold, comparison)) {
    recurrent = r.at_most;
  } else if (!within(r.value, threshold, comparison) &&
             (r.below == 0 || (r.beneath_known && within(r.beneath, threshold, comparison)))) {
    recurrent = r.below;
  } else {
    recurrent = recurrent_weight(plot, norm, comparison, threshold, options);
  }
  return {eps, static_cast<double>(recurrent) / static_cast<double>(cells)};
}

// Returns the eps and rate of rate q, the search started in bounds sampled from the plot.
ResolvedThreshold resolve_rate(double q, const RatePlot& plot, Norm norm, Comparison comparison,
                               const ThresholdOptions& options) {
  return rate_from(q, plot, norm, comparison, options,
                   sampled_range(plot, norm, q, options.theiler));
}

// A compensated sum (Neumaier): the rounding of each addition is kept and added at the end.
struct CompensatedSum {
  double sum = 0, lost = 0;
  void add(double v) {
    const double t = sum + v;
    lost += std::abs(sum) >= std::abs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  }
  double value() const { return sum + lost; }
};

// Returns the largest or the mean distance (not squared) of the plot's cells outside the
// window; each strip is summed on its own and the strips in order.
double distance_scale(const RatePlot& plot, Norm norm, bool mean, const ThresholdOptions& options) {
  const std::uint64_t cells = plot_cells(plot, options.theiler);
  if (cells == 0) throw std::invalid_argument("fraction needs cells outside the Theiler window");
  const std::size_t strips = (plot.rows->size + detail::kTileSide - 1) / detail::kTileSide;
  std::vector<double> largest(strips, 0);
  std::vector<CompensatedSum> sums(strips);
  each_cell(plot, norm, options, resolve_threads(options.threads),
            {0, std::numeric_limits<std::uint64_t>::max()}, [&](int, std::size_t s) {
              double* top = &largest[s];
              CompensatedSum* sum = &sums[s];
              return [top, sum, norm, mean](std::uint64_t key, unsigned weight) {
                const double c = std::bit_cast<double>(key);
                const double d = norm == Norm::euclidean ? std::sqrt(c) : c;
                *top = std::max(*top, d);
                if (mean) sum->add(static_cast<double>(weight) * d);
              };
            });
  if (!mean) return *std::max_element(largest.begin(), largest.end());
  CompensatedSum total;
  for (const CompensatedSum& s : sums) {
    total.add(s.sum);
    total.add(s.lost);
  }
  return total.value() / static_cast<double>(cells);
}

ResolvedThreshold resolve_on_plot(const Threshold& threshold,
                                  std::span<const std::span<const double>> input,
                                  const RatePlot& plot, Norm norm, Comparison comparison,
                                  const ThresholdOptions& options) {
  const double v = threshold.value;
  switch (threshold.mode) {
    case ThresholdMode::fixed:
      if (!(std::isfinite(v) && v > 0))
        throw std::invalid_argument("eps must be a finite number above 0");
      return {v, kNaN};
    case ThresholdMode::corridor:
      check_rule({norm, comparison, v, threshold.inner});
      return {v, kNaN};
    case ThresholdMode::std_factor: {
      if (!(std::isfinite(v) && v > 0)) {
        throw std::invalid_argument("factor must be a finite number above 0");
      }
      const double deviation = pooled_deviation(input);
      const double eps = v * deviation;
      if (deviation == 0) {
        throw std::invalid_argument(
            "the input's standard deviation is 0 (every sample is equal): no threshold is a "
            "factor of it");
      }
      if (!std::isfinite(eps) || eps == 0) {
        throw std::invalid_argument(
            "factor " + shortest(v) + " times the input's standard deviation " +
            shortest(deviation) +
            (std::isfinite(eps) ? " underflows to 0" : " overflows the largest double") +
            ": give the threshold itself (eps)");
      }
      return {eps, kNaN};
    }
    case ThresholdMode::rate:
      if (!(v > 0 && v <= 1)) throw std::invalid_argument("rate must lie in (0, 1]");
      if (plot.rows->size == 0 || plot.cols->size == 0) {
        throw std::invalid_argument("space must hold at least one vector");
      }
      return resolve_rate(v, plot, norm, comparison, options);
    case ThresholdMode::max_fraction:
    case ThresholdMode::mean_fraction: {
      if (!(std::isfinite(v) && v > 0)) {
        throw std::invalid_argument("fraction must be a finite number above 0");
      }
      if (plot.rows->size == 0 || plot.cols->size == 0) {
        throw std::invalid_argument("space must hold at least one vector");
      }
      const bool mean = threshold.mode == ThresholdMode::mean_fraction;
      const double eps = v * distance_scale(plot, norm, mean, options);
      if (!(std::isfinite(eps) && eps > 0)) {
        throw std::invalid_argument("eps of fraction " + shortest(v) + " of the " +
                                    (mean ? "mean" : "largest") + " distance is not above 0");
      }
      return {eps, kNaN};
    }
    case ThresholdMode::neighbours:
    case ThresholdMode::local_rate:
      throw std::invalid_argument(
          "a fixed amount of neighbours makes a plot of its own, with no eps to resolve");
  }
  throw std::invalid_argument("threshold mode is unknown");
}

// Throws std::invalid_argument when the left-out vectors take every pair outside the Theiler
// window that the plot alone would have: a threshold resolved on the plot's distances (a rate,
// a fraction of the largest or mean distance) then has nothing to read. A window that holds the
// whole plot anyway is left to the generic message of those modes.
void check_kept_pairs(ThresholdMode mode, std::span<const std::uint8_t> excluded,
                      std::size_t theiler) {
  const bool on_plot = mode == ThresholdMode::rate || mode == ThresholdMode::max_fraction ||
                       mode == ThresholdMode::mean_fraction;
  if (!on_plot || detail::window_cells(excluded.size(), excluded.size(), theiler) == 0) return;
  if (detail::included_cells(excluded, theiler) != 0) return;
  throw std::invalid_argument(std::string("every pair outside the Theiler window holds a vector "
                                          "left out for missing samples: no pair is left for "
                                          "the ") +
                              (mode == ThresholdMode::rate ? "rate" : "fraction"));
}

}  // namespace

namespace detail {

ResolvedThreshold resolve_rate_from(double q, const PhaseSpace& rows, const PhaseSpace* cols,
                                    Norm norm, Comparison comparison,
                                    const ThresholdOptions& options, KeyRange start) {
  const RatePlot plot{&rows, cols ? cols : &rows, cols == nullptr, {}, nullptr};
  return rate_from(q, plot, norm, comparison, options, start);
}

}  // namespace detail

ResolvedThreshold resolve_threshold_excluding(const Threshold& threshold,
                                              std::span<const std::span<const double>> input,
                                              const PhaseSpace& space,
                                              std::span<const std::uint8_t> excluded, Norm norm,
                                              Comparison comparison,
                                              const ThresholdOptions& options) {
  if (excluded.empty())
    return resolve_threshold(threshold, input, space, norm, comparison, options);
  if (excluded.size() != space.size) {
    throw std::invalid_argument("excluded must hold one flag per vector (" +
                                std::to_string(space.size) + "), not " +
                                std::to_string(excluded.size()));
  }
  check_kept_pairs(threshold.mode, excluded, options.theiler);
  const std::vector<std::uint64_t> words = detail::packed_flags(excluded);
  return resolve_on_plot(threshold, input, {&space, &space, true, excluded, &words}, norm,
                         comparison, options);
}

ResolvedThreshold resolve_threshold(const Threshold& threshold,
                                    std::span<const std::span<const double>> input,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    const ThresholdOptions& options) {
  return resolve_on_plot(threshold, input, {&space, &space, true, {}, nullptr}, norm, comparison,
                         options);
}

ResolvedThreshold resolve_cross_threshold(const Threshold& threshold,
                                          std::span<const std::span<const double>> input,
                                          const PhaseSpace& a, const PhaseSpace& b, Norm norm,
                                          Comparison comparison, const ThresholdOptions& options) {
  if (threshold.mode == ThresholdMode::rate && a.dimension != b.dimension) {
    throw std::invalid_argument("b has dimension " + std::to_string(b.dimension) +
                                ", a has dimension " + std::to_string(a.dimension));
  }
  return resolve_on_plot(threshold, input, {&a, &b, false, {}, nullptr}, norm, comparison, options);
}

}  // namespace rpcover
