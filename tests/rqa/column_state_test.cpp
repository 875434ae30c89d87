#include "rqa/detail/column_state.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace rpcover::detail;

// A column stretch cell by cell, and what a plain scan of it finds: the lines closed inside it
// and the runs at its two ends.
struct Plain {
  LineCounts counts;
  ColumnRun run;
};

Plain scan(const std::vector<bool>& cells) {
  Plain p;
  const std::size_t n = cells.size();
  p.run.len = static_cast<std::uint32_t>(n);
  std::size_t a = 0;
  while (a < n) {
    std::size_t b = a;
    while (b < n && cells[b] == cells[a]) ++b;
    const auto len = static_cast<std::uint32_t>(b - a);
    const bool top = a == 0, bottom = b == n;
    if (cells[a]) {
      if (top) p.run.top_rec = len;
      if (bottom) p.run.bottom_rec = len;
      if (!top && !bottom) p.counts.vertical.add(len);
    } else {
      if (top) p.run.top_white = len;
      if (bottom) p.run.bottom_white = len;
      if (!top && !bottom) p.counts.white.add(len);
    }
    a = b;
  }
  return p;
}

// Cells in runs of random lengths, long and short, so that words come empty, full and mixed.
std::vector<bool> random_cells(std::size_t n, std::mt19937& engine) {
  std::vector<bool> cells;
  const int kind = std::uniform_int_distribution<int>(0, 2)(engine);
  std::bernoulli_distribution recurrent(kind == 0 ? 0.05 : kind == 1 ? 0.5 : 0.95);
  std::geometric_distribution<std::size_t> short_run(0.4), long_run(0.01);
  std::bernoulli_distribution is_long(0.3);
  while (cells.size() < n) {
    const bool value = recurrent(engine);
    const std::size_t len = 1 + (is_long(engine) ? long_run(engine) : short_run(engine));
    cells.insert(cells.end(), std::min(len, n - cells.size()), value);
  }
  return cells;
}

// Feeds cells [from, to) of `cells` (row first + k for cell k) in words of random lengths.
void feed(ColumnState& c, const std::vector<bool>& cells, std::size_t from, std::size_t to,
          std::uint32_t first, std::mt19937& engine, LineCounts& out) {
  std::uniform_int_distribution<std::size_t> length(1, 64);
  std::bernoulli_distribution whole(0.5);
  for (std::size_t k = from; k < to;) {
    const std::size_t len = std::min(to - k, whole(engine) ? std::size_t{64} : length(engine));
    std::uint64_t bits = 0;
    for (std::size_t b = 0; b < len; ++b) bits |= std::uint64_t{cells[k + b]} << b;
    const std::uint64_t valid = len == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << len) - 1;
    column_word(c, bits, static_cast<std::uint32_t>(first + k), valid, first, out);
    k += len;
  }
}

void expect_same(const LineCounts& got, const ColumnRun& got_run, const Plain& want,
                 const std::string& context) {
  EXPECT_EQ(got.vertical.entries(), want.counts.vertical.entries()) << context;
  EXPECT_EQ(got.white.entries(), want.counts.white.entries()) << context;
  EXPECT_EQ(got_run.len, want.run.len) << context;
  EXPECT_EQ(got_run.top_rec, want.run.top_rec) << context;
  EXPECT_EQ(got_run.bottom_rec, want.run.bottom_rec) << context;
  EXPECT_EQ(got_run.top_white, want.run.top_white) << context;
  EXPECT_EQ(got_run.bottom_white, want.run.bottom_white) << context;
}

// Words of every length and content, the stretch starting anywhere: the lines and the end runs
// are those of a plain scan.
TEST(ColumnState, WordsGiveThePlainScan) {
  std::mt19937 engine(2501);
  std::uniform_int_distribution<std::size_t> size(1, 700);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::vector<bool> cells = random_cells(size(engine), engine);
    const std::uint32_t first = trial % 2 == 0 ? 0 : 1000 + static_cast<std::uint32_t>(trial);
    ColumnState c;
    LineCounts out;
    feed(c, cells, 0, cells.size(), first, engine, out);
    const ColumnRun run = column_run(c, first, first + static_cast<std::uint32_t>(cells.size()));
    expect_same(out, run, scan(cells), "trial " + std::to_string(trial));
    if (::testing::Test::HasFailure()) return;
  }
}

// A stretch summarised, joined with the summary of the cells after it and turned back into a
// state (as a symmetric plot's column meets its row) is the whole stretch; words appended to
// that state go on from it.
TEST(ColumnState, SummariesJoinAndGoOn) {
  std::mt19937 engine(2502);
  std::uniform_int_distribution<std::size_t> size(0, 300);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::size_t n1 = size(engine), n2 = size(engine), n3 = size(engine);
    const std::vector<bool> cells = random_cells(n1 + n2 + n3 + 1, engine);
    const std::uint32_t first = static_cast<std::uint32_t>(trial % 3) * 64;
    ColumnState c;
    LineCounts out;
    feed(c, cells, 0, n1, first, engine, out);
    ColumnRun run = column_run(c, first, first + static_cast<std::uint32_t>(n1));
    const Plain second = scan({cells.begin() + static_cast<std::ptrdiff_t>(n1),
                               cells.begin() + static_cast<std::ptrdiff_t>(n1 + n2)});
    out.add(second.counts);
    append(run, second.run, out);
    c = column_state(run, first);
    feed(c, cells, n1 + n2, cells.size(), first, engine, out);
    const ColumnRun whole = column_run(c, first, first + static_cast<std::uint32_t>(cells.size()));
    expect_same(out, whole, scan(cells), "trial " + std::to_string(trial));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
