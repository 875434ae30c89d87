// The measures of seeded random plots spread over the ranks of a job, checked on rank 0
// against the single-process calls: every field and histogram bit for bit. Run under mpirun
// by distributed_rqa_test with 1 to 4 ranks.
//
//   rqa_driver CASES SEED     prints "case C ok" or "case C differs: WHAT" for each case

#include <bit>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/distributed/distributed_rqa.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "rqa/excluded_rqa.hpp"
#include "rqa/quantify.hpp"
#include "rqa/windowed.hpp"

namespace {

using namespace rpcover;
using rpcover::cli::MpiContext;

// Returns "" when every field of a and b is the same, else the first that differs.
std::string difference(const RqaMeasures& a, const RqaMeasures& b) {
  if (a.n != b.n || a.recurrent != b.recurrent || a.cells != b.cells || a.excluded != b.excluded) {
    return "counts";
  }
  const auto fa = measure_fields(a);
  const auto fb = measure_fields(b);
  for (std::size_t i = 0; i < fa.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(fa[i].second) != std::bit_cast<std::uint64_t>(fb[i].second)) {
      return std::string(fa[i].first);
    }
  }
  if (a.histograms.diagonal != b.histograms.diagonal) return "diagonal histogram";
  if (a.histograms.vertical != b.histograms.vertical) return "vertical histogram";
  if (a.histograms.white != b.histograms.white) return "white histogram";
  return "";
}

// A seeded random case: lengths around the small edges where shares are empty or one unit,
// integer data with ties at eps, all norms and comparisons, Theiler windows 0 to 4; in half
// the cases some vectors excluded (none, scattered or in runs).
struct Case {
  PhaseSpace space;
  std::vector<std::uint8_t> excluded;
  RecurrenceRule rule;
  RqaOptions options;
  std::size_t window = 0;
  std::size_t step = 0;
};

Case make_case(std::mt19937_64& engine, int threads) {
  auto pick = [&](std::size_t low, std::size_t high) { return low + engine() % (high - low + 1); };
  const std::size_t length = engine() % 4 == 0 ? pick(1, 12) : pick(13, 900);
  const bool integers = engine() % 3 == 0;
  std::vector<double> series(length);
  for (double& x : series) {
    x = integers ? static_cast<double>(engine() % 5)
                 : std::uniform_real_distribution(0.0, 1.0)(engine);
  }
  Case c;
  EmbeddingOptions embedding{static_cast<int>(pick(1, 3)), static_cast<int>(pick(1, 3))};
  if (static_cast<std::size_t>((embedding.dimension - 1) * embedding.delay) >= length) {
    embedding = {1, 1};
  }
  c.space = embed(series, embedding);
  const Norm norms[] = {Norm::euclidean, Norm::maximum, Norm::manhattan};
  c.rule.norm = norms[engine() % 3];
  c.rule.comparison = engine() % 2 == 0 ? Comparison::less : Comparison::less_equal;
  c.rule.eps = integers ? static_cast<double>(pick(1, 2))
                        : 0.05 + 0.3 * std::uniform_real_distribution(0.0, 1.0)(engine);
  c.options.theiler = pick(0, 4);
  c.options.lmin = pick(1, 3);
  c.options.vmin = pick(1, 3);
  c.options.threads = threads;
  c.window = pick(1, c.space.size);
  c.step = pick(1, 7);
  if (engine() % 2 == 0) {
    const std::size_t every = pick(2, 200), run = pick(1, 70);
    c.excluded.resize(c.space.size);
    for (std::size_t j = 0; j < c.space.size; ++j) c.excluded[j] = j % every < run % every;
    c.excluded[c.space.size - 1] = 0;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  MpiContext context;
  if (argc != 3) return 2;
  const int cases = std::stoi(argv[1]);
  std::mt19937_64 engine(std::stoull(argv[2]));
  try {
    for (int i = 0; i < cases; ++i) {
      // Each rank its own thread count: the result may not depend on it.
      const Case c = make_case(engine, 1 + (context.rank() + i) % 3);
      const auto measures = cli::distributed_rqa(context, c.space, c.rule, c.options);
      const auto gapped = c.excluded.empty() ? std::nullopt
                                             : cli::distributed_rqa_excluding(
                                                   context, c.space, c.excluded, c.rule, c.options);
      const auto windows =
          cli::distributed_windowed_rqa(context, c.space, c.rule, c.window, c.step, c.options);
      if (!context.is_root()) continue;
      std::string what = difference(*measures, rqa(c.space, c.rule, c.options));
      const auto reference = windowed_rqa(c.space, c.rule, c.window, c.step, c.options);
      if (what.empty() && gapped) {
        what = difference(*gapped, rqa_excluding(c.space, c.excluded, c.rule, c.options));
        if (!what.empty()) what = "excluding " + what;
      }
      if (what.empty() && windows->size() != reference.size()) what = "window count";
      for (std::size_t w = 0; what.empty() && w < reference.size(); ++w) {
        if ((*windows)[w].start != reference[w].start) what = "window start";
        if (what.empty()) what = difference((*windows)[w].measures, reference[w].measures);
        if (!what.empty()) what = "window " + std::to_string(w) + " " + what;
      }
      std::printf("case %d %s%s\n", i, what.empty() ? "ok" : "differs: ", what.c_str());
    }
  } catch (const std::exception& e) {
    if (context.is_root()) std::fprintf(stderr, "rqa_driver: %s\n", e.what());
    return 1;
  }
  return 0;
}
