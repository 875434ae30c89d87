/*
 * Splits the quantification of a symmetric recurrence plot into ranges of work units that can be
 * swept apart and joined later. A range's counts, with its runs still open at the edges, travel as
 * a flat vector of 64-bit words. Merging unpacks two neighbouring ranges, joins them and packs the
 * result again; finishing needs the range of all units and turns it into measures. With excluded
 * vectors, a partial carries two sweeps that go through the same steps side by side. Neither the
 * rule nor the flags are stored, so the caller must use the same ones for every range.
 */
#include "rqa/partition.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "phase/detail/excluded_cells.hpp"
#include "phase/detail/theiler_window.hpp"
#include "rqa/detail/excluded_sweeps.hpp"
#include "rqa/detail/line_counts.hpp"
#include "rqa/detail/plot_sweep.hpp"
#include "rqa/detail/plot_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"
#include "toolbox/detail/words.hpp"

namespace rpcover {

namespace {

using detail::ColumnRun;
using detail::DiagonalRun;
using detail::LineHistogram;
using detail::PlotShape;
using detail::SweepCounts;
using detail::WordReader;
using detail::WordsEnded;
using detail::WordWriter;

constexpr std::uint64_t kMagic = 0x5251415032ULL;          // "RQAP2"
constexpr std::uint64_t kExcludedMagic = 0x5251415832ULL;  // "RQAX2"

// A partial unpacked: the plot it belongs to, its range of units and its counts.
struct Unpacked {
  PlotShape shape;
  std::size_t begin = 0, end = 0;
  SweepCounts counts;
};

// Puts two 32-bit run fields into one word, undone by low_half() and high_half(): pair(3, 5) is 5
// * 2^32 + 3 = 21474836483.
std::uint64_t pair(std::uint32_t low, std::uint32_t high) {
  return low | (static_cast<std::uint64_t>(high) << 32);
}
std::uint32_t low_half(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t high_half(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

// Writes the number of entries first, so that get_histogram() knows where to stop: 5 lines of
// length 2 and 1 of length 7 become 2, 2, 5, 7, 1.
void put_histogram(WordWriter& out, const LineHistogram& h) {
  const auto entries = h.entries();
  out.put(std::uint64_t{entries.size()});
  for (const auto& [length, count] : entries) {
    out.put(std::uint64_t{length});
    out.put(std::uint64_t{count});
  }
}

// The order of the words is the format: unpack_words() reads them back in the same order, so the
// two must change together. The columns and the `lower` runs are not written, because a symmetric
// plot is square and has no lower runs.
std::vector<std::uint64_t> pack(const Unpacked& p) {
  WordWriter out;
  out.put(kMagic);
  out.put(std::uint64_t{p.shape.rows});
  out.put(std::uint64_t{p.shape.theiler});
  out.put(std::uint64_t{p.begin});
  out.put(std::uint64_t{p.end});
  out.put(std::uint64_t{p.counts.counts.recurrent});
  put_histogram(out, p.counts.counts.diagonal);
  put_histogram(out, p.counts.counts.vertical);
  put_histogram(out, p.counts.counts.white);
  out.put(std::uint64_t{p.counts.upper.size()});
  for (const ColumnRun& r : p.counts.upper) {
    out.put(pair(r.len, r.top_rec));
    out.put(pair(r.bottom_rec, r.top_white));
    // The fifth field has no partner and takes a word of its own, so a column run costs 3 words.
    out.put(std::uint64_t{r.bottom_white});
  }
  out.put(std::uint64_t{p.counts.diagonals.size()});
  for (const DiagonalRun& r : p.counts.diagonals) {
    out.put(pair(r.len, r.top));
    out.put(std::uint64_t{r.bottom});
  }
  // Written without a length of their own: there is one count per diagonal, and the reader takes
  // the number from the runs above.
  for (const std::uint64_t cells : p.counts.diagonal_cells) out.put(cells);
  return out.take();
}

void get_histogram(WordReader& in, LineHistogram& h) {
  const std::uint64_t entries = in.word();
  for (std::uint64_t e = 0; e < entries; ++e) {
    // Read in a statement of its own, since the order in which a call's arguments are evaluated is
    // unspecified and two reads in one call could swap length and count.
    const std::uint64_t length = in.word();
    h.add(length, in.word());
  }
}

Unpacked unpack_words(const RqaPartial& partial) {
  WordReader in(partial.words, "partial is truncated");
  if (in.word() != kMagic) throw std::invalid_argument("partial is not a quantification partial");
  Unpacked p;
  p.shape.rows = p.shape.cols = in.word();
  // Must be set here as the format does not hold it; merging and finishing take the meaning of the
  // runs from the shape.
  p.shape.symmetric = true;
  p.shape.theiler = in.word();
  p.begin = in.word();
  p.end = in.word();
  p.counts.counts.recurrent = in.word();
  get_histogram(in, p.counts.counts.diagonal);
  get_histogram(in, p.counts.counts.vertical);
  get_histogram(in, p.counts.counts.white);
  p.counts.upper.resize(in.word());
  if (p.counts.upper.size() != p.shape.cols) throw std::invalid_argument("partial is corrupt");
  for (ColumnRun& r : p.counts.upper) {
    const std::uint64_t a = in.word(), b = in.word();
    // The words a and b are already read, so the last field comes from the run's third word.
    r = {low_half(a), high_half(a), low_half(b), high_half(b), low_half(in.word())};
  }
  p.counts.diagonals.resize(in.word());
  // Only the diagonals k >= 0 of a symmetric plot are kept, one per column, with k itself as the
  // index.
  if (p.counts.diagonals.size() != p.shape.cols) throw std::invalid_argument("partial is corrupt");
  for (DiagonalRun& r : p.counts.diagonals) {
    const std::uint64_t a = in.word();
    r = {low_half(a), high_half(a), low_half(in.word())};
  }
  p.counts.diagonal_cells.resize(p.counts.diagonals.size());
  for (std::uint64_t& cells : p.counts.diagonal_cells) cells = in.word();
  // Words left over mean that the lengths read do not describe this vector, so the counts are
  // refused.
  if (!in.done()) throw std::invalid_argument("partial has trailing words");
  return p;
}

// Returns the partial unpacked; throws std::invalid_argument when it is cut short, corrupt or
// not a quantification partial.
Unpacked unpack(const RqaPartial& partial) {
  try {
    return unpack_words(partial);
  } catch (const WordsEnded& ended) {
    // Turns the reader's own exception into the type that callers of the public functions are told
    // to expect.
    throw std::invalid_argument(ended.what());
  }
}

// A partial unpacked with its kind: one sweep of the plot, or (with vectors excluded) its
// sweep with their cells cleared and the one with them set, and the number excluded.
struct Parts {
  // One or two entries; with two, the cleared sweep is at 0 and the set one at 1, an order that
  // packing, merging and finishing rely on.
  std::vector<Unpacked> sweeps;
  std::uint64_t excluded = 0;
};

// Returns the words of `parts`: a plain partial for one sweep; else the excluded magic, the
// number excluded, the length of the cleared sweep's words, and the words of both sweeps.
std::vector<std::uint64_t> pack_parts(const Parts& parts) {
  // The number of sweeps alone decides the format, so `excluded` is not written for a single one.
  if (parts.sweeps.size() == 1) return pack(parts.sweeps[0]);
  const std::vector<std::uint64_t> cleared = pack(parts.sweeps[0]), set = pack(parts.sweeps[1]);
  std::vector<std::uint64_t> words{kExcludedMagic, parts.excluded, std::uint64_t{cleared.size()}};
  words.reserve(words.size() + cleared.size() + set.size());
  words.insert(words.end(), cleared.begin(), cleared.end());
  words.insert(words.end(), set.begin(), set.end());
  return words;
}

// Returns the partial unpacked; throws std::invalid_argument as unpack() does, and when the two
// sweeps of an excluding partial are of different plots or ranges.
Parts unpack_parts(const RqaPartial& partial) {
  const std::vector<std::uint64_t>& words = partial.words;
  // An empty partial also goes to unpack(), which reports it as cut short.
  if (words.empty() || words[0] != kExcludedMagic) return {{unpack(partial)}, 0};
  // The size is tested first, as size() - 3 would wrap around below 3. With 10 words, the cleared
  // sweep may claim at most 7.
  if (words.size() < 3 || words[2] > words.size() - 3) {
    throw std::invalid_argument("partial is truncated");
  }
  const auto split = words.begin() + 3 + static_cast<std::ptrdiff_t>(words[2]);
  Parts parts;
  parts.excluded = words[1];
  // Each part is a complete plain partial with its own magic, so unpack() checks both in full and
  // an excluding partial cannot be nested in another.
  parts.sweeps.push_back(unpack({{words.begin() + 3, split}}));
  parts.sweeps.push_back(unpack({{split, words.end()}}));
  const Unpacked &cleared = parts.sweeps[0], &set = parts.sweeps[1];
  // A count of 0 is never written here: rqa_partial_excluding() then returns a plain partial.
  if (parts.excluded == 0 || cleared.shape.rows != set.shape.rows ||
      cleared.shape.theiler != set.shape.theiler || cleared.begin != set.begin ||
      cleared.end != set.end) {
    throw std::invalid_argument("partial is corrupt");
  }
  return parts;
}

// Throws std::invalid_argument as rqa() does for the arguments, and naming "end" or "begin" for
// a range outside the work units.
void check_request(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t begin,
                   std::size_t end, const RqaOptions& options) {
  detail::check_space(space, "space");
  check_rule(rule);
  detail::check_options(options);
  const std::size_t units = rqa_work_units(space.size, options);
  if (end > units) {
    throw std::invalid_argument("end " + std::to_string(end) + " is past the " +
                                std::to_string(units) + " work units");
  }
  // An empty range, begin == end, is allowed. As end is within the units, begin is now too.
  if (begin > end) throw std::invalid_argument("begin must not be after end");
}

}  // namespace

// Rounds up, so the last unit may hold fewer rows: 65 vectors make 2 units, and none make 0. The
// options do not change the number.
std::size_t rqa_work_units(std::size_t n, const RqaOptions&) {
  return (n + detail::kStrip - 1) / detail::kStrip;
}

// The unit's first row is limited to the plot: with n = 100, unit 1 gives row 64, while unit 2
// gives 128, cut to 100.
std::uint64_t rqa_work_cost(std::size_t n, std::size_t unit, const RqaOptions& options) {
  // The cells of the upper triangle j - i >= theiler in the unit's rows and those above it.
  return detail::cells_above_gap(std::min<std::uint64_t>(unit * detail::kStrip, n), n,
                                 options.theiler);
}

RqaPartial rqa_partial(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t begin,
                       std::size_t end, const RqaOptions& options) {
  check_request(space, rule, begin, end, options);
  Unpacked p;
  p.shape = {space.size, space.size, true, options.theiler};
  p.begin = begin;
  p.end = end;
  const detail::RuleTiles tiles(space, space, rule);
  // The tiles have one threshold, so the sweep returns exactly one set of counts. lmin and vmin
  // play no part in it; they are applied when the partial is finished.
  p.counts =
      std::move(detail::sweep(p.shape, tiles, begin, end, options.threads, options.progress)[0]);
  return {pack(p)};
}

RqaPartial rqa_partial_excluding(const PhaseSpace& space, std::span<const std::uint8_t> excluded,
                                 const RecurrenceRule& rule, std::size_t begin, std::size_t end,
                                 const RqaOptions& options) {
  check_request(space, rule, begin, end, options);
  const std::size_t count = detail::count_excluded(excluded, space.size);
  // The count is taken over the whole space, not the range, so all ranges of a plot choose the
  // same kind of partial and can be merged.
  if (count == 0) return rqa_partial(space, rule, begin, end, options);
  Parts parts;
  parts.excluded = count;
  parts.sweeps.resize(2);
  for (Unpacked& p : parts.sweeps) {
    p.shape = {space.size, space.size, true, options.theiler};
    p.begin = begin;
    p.end = end;
  }
  const detail::RuleTiles tiles(space, space, rule);
  detail::ExcludedSweeps sweeps =
      detail::sweep_excluding(parts.sweeps[0].shape, tiles, detail::packed_flags(excluded), begin,
                              end, options.threads, options.progress);
  parts.sweeps[0].counts = std::move(sweeps.cleared);
  parts.sweeps[1].counts = std::move(sweeps.set);
  return {pack_parts(parts)};
}

RqaPartial merge_partials(const RqaPartial& first, const RqaPartial& second) {
  Parts a = unpack_parts(first);
  const Parts b = unpack_parts(second);
  const Unpacked &head = a.sweeps[0], &next = b.sweeps[0];
  // Comparing the first sweeps is enough, since unpack_parts() has made sure that both sweeps of a
  // partial share plot and range.
  if (a.sweeps.size() != b.sweeps.size() || a.excluded != b.excluded ||
      head.shape.rows != next.shape.rows || head.shape.theiler != next.shape.theiler) {
    throw std::invalid_argument("second is a partial of another plot");
  }
  // Ranges must touch and come in order, because the open runs at the end of the first are joined
  // to those at the start of the second: [0, 3) takes [3, 5) and becomes [0, 5).
  if (head.end != next.begin) {
    throw std::invalid_argument("second starts at unit " + std::to_string(next.begin) +
                                ", not right after first (unit " + std::to_string(head.end) + ")");
  }
  for (std::size_t k = 0; k < a.sweeps.size(); ++k) {
    detail::merge(a.sweeps[k].counts, b.sweeps[k].counts, a.sweeps[k].shape);
    a.sweeps[k].end = b.sweeps[k].end;
  }
  return {pack_parts(a)};
}

RqaMeasures finish_partial(const RqaPartial& all, std::size_t n, const RqaOptions& options) {
  detail::check_options(options);
  Parts parts = unpack_parts(all);
  const Unpacked& p = parts.sweeps[0];
  if (p.shape.rows != n || p.shape.theiler != options.theiler) {
    throw std::invalid_argument("all is a partial of another plot");
  }
  // Runs at the edges are now closed as lines at the plot's borders, which is only right when no
  // neighbouring range is still to come.
  if (p.begin != 0 || p.end != rqa_work_units(n, options)) {
    throw std::invalid_argument("all must cover every work unit");
  }
  if (parts.sweeps.size() == 2) {
    const detail::PlotShape shape = p.shape;
    // Moving the counts lets finish() release each sweep's memory as it reads it.
    return detail::measures_excluding(detail::finish(std::move(parts.sweeps[0].counts), shape),
                                      detail::finish(std::move(parts.sweeps[1].counts), shape),
                                      shape, options, parts.excluded);
  }
  // The histograms hold every line length, so lmin and vmin are chosen here, whatever the options
  // of the partials were.
  return detail::measures_from_counts(detail::finish(p.counts, p.shape), n,
                                      detail::window_cells(p.shape), options.lmin, options.vmin);
}

}  // namespace rpcover
