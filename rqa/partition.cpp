#include "rqa/partition.hpp"

#include <stdexcept>
#include <string>

#include "rqa/detail/line_counts.hpp"
#include "rqa/detail/plot_sweep.hpp"
#include "rqa/detail/plot_tiles.hpp"
#include "rqa/detail/quantify_checks.hpp"

namespace rpcover {

namespace {

using detail::ColumnRun;
using detail::DiagonalRun;
using detail::LineHistogram;
using detail::PlotShape;
using detail::SweepCounts;

constexpr std::uint64_t kMagic = 0x5251415031ULL;  // "RQAP1"

// A partial unpacked: the plot it belongs to, its range of units and its counts.
struct Unpacked {
  PlotShape shape;
  std::size_t begin = 0, end = 0;
  SweepCounts counts;
};

std::uint64_t pair(std::uint32_t low, std::uint32_t high) {
  return low | (static_cast<std::uint64_t>(high) << 32);
}
std::uint32_t low_half(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t high_half(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

void put_histogram(std::vector<std::uint64_t>& out, const LineHistogram& h) {
  const auto entries = h.entries();
  out.push_back(entries.size());
  for (const auto& [length, count] : entries) {
    out.push_back(length);
    out.push_back(count);
  }
}

std::vector<std::uint64_t> pack(const Unpacked& p) {
  std::vector<std::uint64_t> out{kMagic,  p.shape.rows, p.shape.theiler,
                                 p.begin, p.end,        p.counts.counts.recurrent};
  put_histogram(out, p.counts.counts.diagonal);
  put_histogram(out, p.counts.counts.vertical);
  put_histogram(out, p.counts.counts.white);
  out.push_back(p.counts.upper.size());
  for (const ColumnRun& r : p.counts.upper) {
    out.push_back(pair(r.len, r.top_rec));
    out.push_back(pair(r.bottom_rec, r.top_white));
    out.push_back(r.bottom_white);
  }
  out.push_back(p.counts.diagonals.size());
  for (const DiagonalRun& r : p.counts.diagonals) {
    out.push_back(pair(r.len, r.top));
    out.push_back(r.bottom);
  }
  return out;
}

// Reads words in order; throws std::invalid_argument naming "partial" past the end.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint64_t>& words) : words_(words) {}
  std::uint64_t next() {
    if (pos_ >= words_.size()) throw std::invalid_argument("partial is truncated");
    return words_[pos_++];
  }
  bool done() const { return pos_ == words_.size(); }

 private:
  const std::vector<std::uint64_t>& words_;
  std::size_t pos_ = 0;
};

void get_histogram(Reader& in, LineHistogram& h) {
  const std::uint64_t entries = in.next();
  for (std::uint64_t e = 0; e < entries; ++e) {
    const std::uint64_t length = in.next();
    h.add(length, in.next());
  }
}

Unpacked unpack(const RqaPartial& partial) {
  Reader in(partial.words);
  if (in.next() != kMagic) throw std::invalid_argument("partial is not a quantification partial");
  Unpacked p;
  p.shape.rows = p.shape.cols = in.next();
  p.shape.symmetric = true;
  p.shape.theiler = in.next();
  p.begin = in.next();
  p.end = in.next();
  p.counts.counts.recurrent = in.next();
  get_histogram(in, p.counts.counts.diagonal);
  get_histogram(in, p.counts.counts.vertical);
  get_histogram(in, p.counts.counts.white);
  p.counts.upper.resize(in.next());
  if (p.counts.upper.size() != p.shape.cols) throw std::invalid_argument("partial is corrupt");
  for (ColumnRun& r : p.counts.upper) {
    const std::uint64_t a = in.next(), b = in.next();
    r = {low_half(a), high_half(a), low_half(b), high_half(b), low_half(in.next())};
  }
  p.counts.diagonals.resize(in.next());
  if (p.counts.diagonals.size() != p.shape.cols) throw std::invalid_argument("partial is corrupt");
  for (DiagonalRun& r : p.counts.diagonals) {
    const std::uint64_t a = in.next();
    r = {low_half(a), high_half(a), low_half(in.next())};
  }
  if (!in.done()) throw std::invalid_argument("partial has trailing words");
  return p;
}

}  // namespace

std::size_t rqa_work_units(std::size_t n, const RqaOptions&) {
  return (n + detail::kStrip - 1) / detail::kStrip;
}

std::uint64_t rqa_work_cost(std::size_t n, std::size_t unit, const RqaOptions& options) {
  // Row i of the upper triangle holds n - theiler - i cells (at least 0).
  if (options.theiler >= n) return 0;
  const std::uint64_t m = n - options.theiler;
  const std::uint64_t r =
      std::min<std::uint64_t>(std::min<std::uint64_t>(unit * detail::kStrip, n), m);
  return r * m - r * (r - 1) / 2;
}

RqaPartial rqa_partial(const PhaseSpace& space, const RecurrenceRule& rule, std::size_t begin,
                       std::size_t end, const RqaOptions& options) {
  detail::check_space(space, "space");
  check_rule(rule);
  detail::check_options(options);
  const std::size_t units = rqa_work_units(space.size, options);
  if (end > units) {
    throw std::invalid_argument("end " + std::to_string(end) + " is past the " +
                                std::to_string(units) + " work units");
  }
  if (begin > end) throw std::invalid_argument("begin must not be after end");
  Unpacked p;
  p.shape = {space.size, space.size, true, options.theiler};
  p.begin = begin;
  p.end = end;
  const detail::RuleTiles tiles(space, space, rule);
  p.counts =
      std::move(detail::sweep(p.shape, tiles, begin, end, options.threads, options.progress)[0]);
  return {pack(p)};
}

RqaPartial merge_partials(const RqaPartial& first, const RqaPartial& second) {
  Unpacked a = unpack(first);
  const Unpacked b = unpack(second);
  if (a.shape.rows != b.shape.rows || a.shape.theiler != b.shape.theiler) {
    throw std::invalid_argument("second is a partial of another plot");
  }
  if (a.end != b.begin) {
    throw std::invalid_argument("second starts at unit " + std::to_string(b.begin) +
                                ", not right after first (unit " + std::to_string(a.end) + ")");
  }
  detail::merge(a.counts, b.counts, a.shape);
  a.end = b.end;
  return {pack(a)};
}

RqaMeasures finish_partial(const RqaPartial& all, std::size_t n, const RqaOptions& options) {
  detail::check_options(options);
  const Unpacked p = unpack(all);
  if (p.shape.rows != n || p.shape.theiler != options.theiler) {
    throw std::invalid_argument("all is a partial of another plot");
  }
  if (p.begin != 0 || p.end != rqa_work_units(n, options)) {
    throw std::invalid_argument("all must cover every work unit");
  }
  return detail::measures_from_counts(detail::finish(p.counts, p.shape), n,
                                      detail::window_cells(p.shape), options.lmin, options.vmin);
}

}  // namespace rpcover
