#include "phase/threshold.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/detail/block_bounds.hpp"
#include "phase/detail/recurrence_tile.hpp"
#include "phase/detail/theiler_window.hpp"
#include "toolbox/numeric_constants.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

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
  return std::sqrt(squares / static_cast<double>(count));
}

// The compared distances [lo, hi] a pass looks for; a pass without one looks at every cell.
struct DistanceRange {
  double lo = 0, hi = 0;
};

// Calls cell(i, j) for the cells j - i >= theiler of the tile's blocks that may hold a
// distance in [range.lo, range.hi]: those the bounds settle neither as above range.hi nor as
// wholly below range.lo.
template <typename Cell>
void visit_range_blocks(const detail::BlockBounds& bounds, const detail::TileSpan& span, Norm norm,
                        std::size_t theiler, const DistanceRange& range, const Cell& cell) {
  detail::TilePlan near, below;
  if (!detail::plan_tile(bounds, bounds, span, norm, Comparison::less_equal, range.hi, near)) {
    return;
  }
  detail::plan_tile(bounds, bounds, span, norm, Comparison::less, range.lo, below);
  for (std::size_t p = 0; p < span.nc; ++p) {
    const std::size_t c = p / 8;
    const unsigned blocks = (near.compute[c] | near.full[c]) & ~below.full[c] & 0xFFu;
    for (unsigned left = blocks; left; left &= left - 1) {
      const std::size_t first = 8 * static_cast<std::size_t>(std::countr_zero(left));
      for (std::size_t b = first; b < std::min(first + 8, span.nr); ++b) {
        const std::size_t i = span.i0 + b, j = span.j0 + p;
        if (j >= i + theiler) cell(i, j);
      }
    }
  }
}

// Visits every cell (i, j) of the upper triangle j - i >= theiler with its compared distance
// and its weight in the whole plot (2 off the main diagonal, which stands for its mirror).
// visit(worker, key, weight) gets the distance's bit pattern, ordered like the distances. With
// a range, the cells of the 8 x 8 blocks whose bounds prove every distance below range.lo or
// every one above range.hi may be left unvisited (see plan_tile for why the bounds are exact).
template <typename Visit>
void each_cell(const PhaseSpace& space, Norm norm, const ThresholdOptions& options, int workers,
               const DistanceRange* range, const Visit& visit) {
  const std::size_t n = space.size, w = options.theiler;
  constexpr std::size_t side = detail::kTileSide;
  const std::size_t strips = (n + side - 1) / side;
  const detail::DistanceTileKernel kernel = detail::best_distance_tile_kernel();
  // A range with an end that is not a finite distance settles nothing.
  const bool skips = range && std::isfinite(range->lo) && std::isfinite(range->hi);
  const std::optional<detail::BlockBounds> bounds =
      skips ? std::optional<detail::BlockBounds>(std::in_place, space) : std::nullopt;
  parallel_for(
      strips, workers,
      [&](std::size_t s, int worker) {
        std::vector<double> tile(side * side);
        const std::size_t i0 = side * s, nr = std::min(side, n - i0);
        for (std::size_t j0 = (i0 + w) / side * side; j0 < n; j0 += side) {
          const std::size_t nc = std::min(side, n - j0);
          const detail::TileSpan span{&space, &space, i0, nr, j0, nc};
          if (skips) {
            visit_range_blocks(*bounds, span, norm, w, *range, [&](std::size_t i, std::size_t j) {
              const double d = compared_distance(space, i, space, j, norm);
              visit(worker, std::bit_cast<std::uint64_t>(d), j == i ? 1u : 2u);
            });
            continue;
          }
          kernel(span, norm, tile.data());
          for (std::size_t p = 0; p < nc; ++p) {
            for (std::size_t b = 0; b < nr; ++b) {
              const std::size_t i = i0 + b, j = j0 + p;
              if (j < i + w) continue;
              visit(worker, std::bit_cast<std::uint64_t>(tile[p * side + b]), j == i ? 1u : 2u);
            }
          }
        }
      },
      options.progress);
}

// Returns the distances whose bit patterns start with the `known` bits of `prefix` (known > 0).
DistanceRange known_range(std::uint64_t prefix, unsigned known) {
  if (known == 0) return {};
  const unsigned free = 64 - known;
  const std::uint64_t lo = free == 0 ? prefix : prefix << free;
  const std::uint64_t hi = free == 0 ? lo : lo | ((std::uint64_t{1} << free) - 1);
  return {std::bit_cast<double>(lo), std::bit_cast<double>(hi)};
}

// The distance at rank `rank` (1-based, by weight) of the cells outside the window, with the
// weight of the cells below it and of those at most it.
struct RankedDistance {
  double value = 0;
  std::uint64_t below = 0, at_most = 0;
};

// Narrows the distance's bit pattern 16 bits per counting pass; once few enough cells share
// the known leading bits they are gathered and sorted.
RankedDistance distance_at_rank(const PhaseSpace& space, Norm norm, const ThresholdOptions& options,
                                std::uint64_t rank) {
  constexpr std::size_t kBuckets = 1 << 16;
  constexpr std::uint64_t kGather = 1 << 20;
  const int workers = resolve_threads(options.threads);
  std::uint64_t prefix = 0, below = 0;
  unsigned known = 0;  // leading bits of the pattern fixed so far
  while (true) {
    const auto matches = [&](std::uint64_t key) {
      return known == 0 || (key >> (64 - known)) == prefix;
    };
    if (known < 64) {
      std::vector<std::vector<std::uint64_t>> hist(static_cast<std::size_t>(workers));
      for (auto& h : hist) h.assign(kBuckets, 0);
      const unsigned shift = 48 - known;
      const DistanceRange range = known_range(prefix, known);
      each_cell(space, norm, options, workers, known == 0 ? nullptr : &range,
                [&](int worker, std::uint64_t key, unsigned wt) {
                  if (matches(key))
                    hist[static_cast<std::size_t>(worker)][(key >> shift) & 0xFFFF] += wt;
                });
      std::vector<std::uint64_t> total(kBuckets, 0);
      for (const auto& h : hist) {
        for (std::size_t b = 0; b < kBuckets; ++b) total[b] += h[b];
      }
      std::size_t bucket = 0;
      while (below + total[bucket] < rank) below += total[bucket++];
      prefix = (prefix << 16) | bucket;
      known += 16;
      if (total[bucket] > kGather && known < 64) continue;
    }
    // Gather the cells that share the known bits and pick the rank among them.
    std::vector<std::vector<std::pair<std::uint64_t, unsigned>>> found(
        static_cast<std::size_t>(workers));
    const DistanceRange range = known_range(prefix, known);
    each_cell(space, norm, options, workers, known == 0 ? nullptr : &range,
              [&](int worker, std::uint64_t key, unsigned wt) {
                if (matches(key)) found[static_cast<std::size_t>(worker)].emplace_back(key, wt);
              });
    std::vector<std::pair<std::uint64_t, unsigned>> all;
    for (auto& f : found) all.insert(all.end(), f.begin(), f.end());
    std::sort(all.begin(), all.end());
    std::uint64_t cum = below;
    for (std::size_t k = 0; k < all.size();) {
      std::size_t e = k;
      std::uint64_t weight = 0;
      while (e < all.size() && all[e].first == all[k].first) weight += all[e++].second;
      if (cum + weight >= rank) return {std::bit_cast<double>(all[k].first), cum, cum + weight};
      cum += weight;
      k = e;
    }
    throw std::logic_error("rank beyond the cells of the plot");
  }
}

double square(double e, Norm norm) { return norm == Norm::euclidean ? e * e : e; }

// Returns the eps whose compared threshold lies next to `value`: below it (at most it for a
// strict comparison, under it otherwise) or above it (over it for a strict comparison, at
// least it otherwise), as near as a double allows; 0 when no eps lies below. The threshold
// grows with eps, so a bisection over the bit patterns of the non-negative doubles finds it.
double eps_next_to(double value, Norm norm, Comparison comparison, bool above) {
  const bool strict = comparison == Comparison::less;
  const auto fits = [&](std::uint64_t pattern) {
    const double t = square(std::bit_cast<double>(pattern), norm);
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
  if (!fits(0)) return 0;
  // Largest pattern that fits.
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return std::bit_cast<double>(lo);
}

ResolvedThreshold resolve_rate(double q, const PhaseSpace& space, Norm norm, Comparison comparison,
                               const ThresholdOptions& options) {
  const std::uint64_t cells = detail::window_cells(space.size, space.size, options.theiler);
  if (cells == 0) throw std::invalid_argument("rate needs cells outside the Theiler window");
  const long double target = static_cast<long double>(q) * static_cast<long double>(cells);
  const std::uint64_t rank =
      std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::ceil(target)), 1, cells);
  const RankedDistance r = distance_at_rank(space, norm, options, rank);
  const double lower = eps_next_to(r.value, norm, comparison, false);
  const double upper = eps_next_to(r.value, norm, comparison, true);
  const bool lower_nearer =
      target - static_cast<long double>(r.below) <= static_cast<long double>(r.at_most) - target;
  double eps = lower > 0 && lower_nearer ? lower : upper;
  if (!(eps > 0)) eps = std::numeric_limits<double>::denorm_min();
  // The rate this eps gives, counted exactly.
  const int workers = resolve_threads(options.threads);
  std::vector<std::uint64_t> hits(static_cast<std::size_t>(workers), 0);
  const double threshold = square(eps, norm);
  // Only the cells at most the threshold can count.
  const DistanceRange candidates{0, threshold};
  each_cell(space, norm, options, workers, &candidates,
            [&](int worker, std::uint64_t key, unsigned wt) {
              if (within(std::bit_cast<double>(key), threshold, comparison)) {
                hits[static_cast<std::size_t>(worker)] += wt;
              }
            });
  std::uint64_t recurrent = 0;
  for (std::uint64_t h : hits) recurrent += h;
  return {eps, static_cast<double>(recurrent) / static_cast<double>(cells)};
}

}  // namespace

ResolvedThreshold resolve_threshold(const Threshold& threshold,
                                    std::span<const std::span<const double>> input,
                                    const PhaseSpace& space, Norm norm, Comparison comparison,
                                    const ThresholdOptions& options) {
  const double v = threshold.value;
  switch (threshold.mode) {
    case ThresholdMode::fixed:
      if (!(std::isfinite(v) && v > 0))
        throw std::invalid_argument("eps must be a finite number above 0");
      return {v, kNaN};
    case ThresholdMode::std_factor: {
      if (!(std::isfinite(v) && v > 0)) {
        throw std::invalid_argument("factor must be a finite number above 0");
      }
      const double eps = v * pooled_deviation(input);
      if (!(std::isfinite(eps) && eps > 0)) {
        throw std::invalid_argument("eps of factor " + std::to_string(v) +
                                    " times the input's standard deviation is not above 0");
      }
      return {eps, kNaN};
    }
    case ThresholdMode::rate:
      if (!(v > 0 && v <= 1)) throw std::invalid_argument("rate must lie in (0, 1]");
      if (space.size == 0) throw std::invalid_argument("space must hold at least one vector");
      return resolve_rate(v, space, norm, comparison, options);
  }
  throw std::invalid_argument("threshold mode is unknown");
}

}  // namespace rpcover
