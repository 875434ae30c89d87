// Recurrence networks of the Lorenz system: the x component (sigma = 10, rho = 28, beta = 8/3;
// forward Euler steps of 0.01, every 5th kept, the first 1000 samples dropped), m = 3, tau = 3,
// Euclidean, eps for a recurrence rate of 5 % (found exactly), w = 1.
//
// Each benchmark runs beside its floor (counter x_floor): building the bit rows of the plot,
// every distance computed once with the same tile kernel. Where igraph is found, the same graph
// is given to igraph and its functions for the same measures are timed once after the loop
// (counter x_igraph: igraph's time over ours; igraph runs on one core, it has no threads).
// What igraph computes by a search from every source (paths, closeness, betweenness) is timed
// from the first igraph_sources sources and scaled to N (the cost is a sum over sources). With
// RPCOVER_NETWORK_EDGES=FILE the N = 10^4 graph is written to FILE for bench/network_networkx.py.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "network/detail/bit_rows.hpp"
#include "network/recurrence_network.hpp"
#include "phase/threshold.hpp"
#include "signals/deterministic_series.hpp"

#ifdef RPCOVER_BENCH_IGRAPH
#include <igraph/igraph.h>
#endif

namespace {

using namespace rpcover;

std::vector<double> lorenz_x(std::size_t n) {
  constexpr std::size_t kKeep = 5, kDrop = 1000;
  const Series steps =
      setchaos_lorentz(static_cast<int>((n + kDrop) * kKeep), 10, 28, 8.0 / 3, 0.01, 1, 1, 1);
  std::vector<double> x(n);
  for (std::size_t k = 0; k < n; ++k) x[k] = steps[(k + kDrop) * kKeep];
  return x;
}

struct Protocol {
  PhaseSpace space;
  RecurrenceRule rule;
};

Protocol protocol(std::size_t n) {
  Protocol p;
  const std::vector<double> x = lorenz_x(n + 6);
  p.space = embed(x, {3, 3});
  const std::span<const double> column(x);
  p.rule = {Norm::euclidean, Comparison::less, 0};
  p.rule.eps = resolve_threshold({ThresholdMode::rate, 0.05}, {&column, 1}, p.space, p.rule.norm,
                                 p.rule.comparison)
                   .eps;
  return p;
}

void build_floor(const Protocol& p, int threads) {
  const detail::BitRows rows(p.space.size, p.space.size,
                             detail::rule_tiles(p.space, p.space, p.rule), 1, threads);
  benchmark::DoNotOptimize(rows.row(0));
}

double seconds_of(const auto& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef RPCOVER_BENCH_IGRAPH
// The graph of the protocol's plot in igraph.
struct IgraphGraph {
  explicit IgraphGraph(const Protocol& p) {
    const detail::BitRows rows(p.space.size, p.space.size,
                               detail::rule_tiles(p.space, p.space, p.rule), 1, 0);
    igraph_vector_int_t edges;
    igraph_vector_int_init(&edges, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        if (rows.test(i, j)) {
          igraph_vector_int_push_back(&edges, static_cast<igraph_integer_t>(i));
          igraph_vector_int_push_back(&edges, static_cast<igraph_integer_t>(j));
        }
      }
    }
    igraph_create(&graph, &edges, static_cast<igraph_integer_t>(rows.size()), IGRAPH_UNDIRECTED);
    igraph_vector_int_destroy(&edges);
  }
  ~IgraphGraph() { igraph_destroy(&graph); }
  IgraphGraph(const IgraphGraph&) = delete;
  IgraphGraph& operator=(const IgraphGraph&) = delete;
  igraph_t graph;
};

// Writes the edges "i j" a line, for bench/network_networkx.py.
void write_edges(const IgraphGraph& g, const char* path) {
  std::ofstream out(path);
  for (igraph_integer_t e = 0; e < igraph_ecount(&g.graph); ++e) {
    out << IGRAPH_FROM(&g.graph, e) << ' ' << IGRAPH_TO(&g.graph, e) << '\n';
  }
}

// igraph's time for the measures network() returns without betweenness. The three that search
// from every source (mean path length, diameter, closeness: N breadth-first searches each) are
// timed as closeness from `sources` sources, scaled by 3 N / sources.
double igraph_measures_seconds(const IgraphGraph& g, std::size_t sources) {
  const double n = static_cast<double>(igraph_vcount(&g.graph));
  const double local = seconds_of([&] {
    igraph_real_t value;
    igraph_vector_t clustering;
    igraph_vector_int_t membership, sizes, degree;
    igraph_integer_t components;
    igraph_vector_init(&clustering, 0);
    igraph_vector_int_init(&membership, 0);
    igraph_vector_int_init(&sizes, 0);
    igraph_vector_int_init(&degree, 0);
    igraph_degree(&g.graph, &degree, igraph_vss_all(), IGRAPH_ALL, false);
    igraph_transitivity_undirected(&g.graph, &value, IGRAPH_TRANSITIVITY_ZERO);
    igraph_transitivity_local_undirected(&g.graph, &clustering, igraph_vss_all(),
                                         IGRAPH_TRANSITIVITY_ZERO);
    igraph_assortativity_degree(&g.graph, &value, false);
    igraph_connected_components(&g.graph, &membership, &sizes, &components, IGRAPH_WEAK);
    igraph_vector_destroy(&clustering);
    igraph_vector_int_destroy(&membership);
    igraph_vector_int_destroy(&sizes);
    igraph_vector_int_destroy(&degree);
  });
  igraph_vector_t closeness;
  igraph_vector_init(&closeness, 0);
  igraph_vs_t from;
  igraph_vs_range(&from, 0, static_cast<igraph_integer_t>(sources));
  const double searches = seconds_of([&] {
    igraph_closeness(&g.graph, &closeness, nullptr, nullptr, from, IGRAPH_ALL, nullptr, true);
  });
  igraph_vector_destroy(&closeness);
  return local + 3 * searches * n / static_cast<double>(sources);
}

// igraph's betweenness of every node from `sources` sources, scaled to all N.
double igraph_betweenness_seconds(const IgraphGraph& g, std::size_t sources) {
  const igraph_integer_t n = igraph_vcount(&g.graph);
  igraph_vector_t result;
  igraph_vector_init(&result, 0);
  igraph_vs_t from;
  igraph_vs_range(&from, 0, static_cast<igraph_integer_t>(sources));
  const double t = seconds_of([&] {
    igraph_betweenness_subset(&g.graph, &result, igraph_vss_all(), false, from, igraph_vss_all(),
                              nullptr);
  });
  igraph_vector_destroy(&result);
  return t * static_cast<double>(n) / static_cast<double>(sources);
}
#endif

void report(benchmark::State& state, const NetworkMeasures& m) {
  state.counters["RR"] = m.global.edge_density;
  state.counters["transitivity"] = m.global.transitivity;
  state.counters["path_length"] = m.global.average_path_length;
  state.counters["diameter"] = static_cast<double>(m.global.diameter);
}

// Runs network() beside the floor and returns the mean seconds of one run.
double run_network(benchmark::State& state, const Protocol& p, const NetworkOptions& options) {
  NetworkMeasures m;
  double seconds = 0;
  rpcover_bench::run_against_floor(
      state, [&] { seconds += seconds_of([&] { m = network(p.space, p.rule, options); }); },
      [&] { build_floor(p, options.threads); });
  report(state, m);
  return seconds / static_cast<double>(state.iterations());
}

// Every global and per-node measure but betweenness.
void BM_NetworkLorenz(benchmark::State& state) {
  const Protocol p = protocol(static_cast<std::size_t>(state.range(0)));
  NetworkOptions options;
  options.threads = static_cast<int>(state.range(1));
  const double ours = run_network(state, p, options);
#ifdef RPCOVER_BENCH_IGRAPH
  if (state.range(2) != 0) {
    const IgraphGraph g(p);
    if (const char* path = std::getenv("RPCOVER_NETWORK_EDGES")) write_edges(g, path);
    constexpr std::size_t kSources = 200;
    state.counters["igraph_sources"] = kSources;
    state.counters["x_igraph"] = igraph_measures_seconds(g, kSources) / ours;
  }
#endif
}
BENCHMARK(BM_NetworkLorenz)
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 0})
    ->Args({20000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Every measure with betweenness.
void BM_NetworkBetweenness(benchmark::State& state) {
  const Protocol p = protocol(static_cast<std::size_t>(state.range(0)));
  NetworkOptions options;
  options.betweenness = true;
  const double ours = run_network(state, p, options);
#ifdef RPCOVER_BENCH_IGRAPH
  constexpr std::size_t kSources = 200;
  const IgraphGraph g(p);
  state.counters["igraph_sources"] = kSources;
  state.counters["x_igraph"] =
      (igraph_measures_seconds(g, kSources) + igraph_betweenness_seconds(g, kSources)) / ours;
#endif
}
BENCHMARK(BM_NetworkBetweenness)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
