// Surrogates at the sizes of a study, on all cores: 1000 IAAFT surrogates of N = 10^4 with their
// RQA (m = 3, fixed eps), 1000 surrogates' cover error (N = 10^4, k = 30, T = 400), and twin
// surrogates (N = 10^4, m = 3). Each test is set beside its floor, the same measures on the data
// 1000 times in the same parallel loop: x_floor - 1 is what the surrogates add to the measures
// (for the RQA case the counter surrogate_share is the surrogates' part of the whole).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/floor_ratio.hpp"
#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "rqa/quantify.hpp"
#include "signals/deterministic_series.hpp"
#include "surrogates/significance.hpp"
#include "surrogates/surrogate_generator.hpp"
#include "toolbox/parallel.hpp"

namespace {

constexpr std::size_t kN = 10000;
constexpr std::size_t kSurrogates = 1000;

const std::vector<double>& logistic() {
  static const std::vector<double> x = setchaos_logistic(static_cast<int>(kN), 3.8, 0.1);
  return x;
}

// DET of the RQA with m = 3, delay 1, fixed eps = 0.1 (maximum norm), on one thread.
std::vector<rpcover::NamedValue> rqa_measure(std::span<const double> x) {
  const rpcover::PhaseSpace space = rpcover::embed(x, {3, 1});
  rpcover::RqaOptions options;
  options.threads = 1;
  const rpcover::RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.1};
  return {{"DET", rpcover::rqa(space, rule, options).DET}};
}

// The cover error with k = 30, T = 400 at eps = 0.03 (m = 1), on one thread.
std::vector<rpcover::NamedValue> cover_measure(std::span<const double> x) {
  const rpcover::PhaseSpace space = rpcover::embed(x, {1, 1});
  rpcover::CoverOptions options;
  options.inputs = 30;
  options.trials = 400;
  options.threads = 1;
  const rpcover::RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.03};
  return {{"cover", rpcover::cover_error(space, rule, options).mean_error_over_n}};
}

// The measures on the data, kSurrogates times on all cores.
void data_floor(const rpcover::MeasureFunction& measure) {
  std::vector<double> out(kSurrogates);
  rpcover::parallel_for(kSurrogates, 0,
                        [&](std::size_t k, int) { out[k] = measure(logistic())[0].value; });
  benchmark::DoNotOptimize(out.data());
}

void run_test(benchmark::State& state, rpcover::SurrogateMethod method,
              const rpcover::MeasureFunction& measure) {
  rpcover::SignificanceOptions options;
  options.surrogates = kSurrogates;
  options.surrogate.method = method;
  options.threshold_policy = rpcover::ThresholdPolicy::fixed;
  double p = 0, iterations = 0;
  rpcover_bench::run_against_floor(
      state,
      [&] {
        const rpcover::SignificanceResult r =
            rpcover::test_significance(logistic(), measure, options);
        p = r.measures[0].p_two_sided;
        iterations = 0;
        for (const int i : r.iterations) iterations += i;
        iterations /= static_cast<double>(kSurrogates);
      },
      [&] { data_floor(measure); });
  state.counters["p"] = p;
  state.counters["mean_iterations"] = iterations;
  state.counters["surrogate_share"] = 1 - 1 / state.counters["x_floor"];
}

void BM_IaaftRqaTest(benchmark::State& state) {
  run_test(state, rpcover::SurrogateMethod::iaaft, rqa_measure);
}

void BM_FourierCoverTest(benchmark::State& state) {
  run_test(state, rpcover::SurrogateMethod::fourier, cover_measure);
}

// The surrogates alone: 1000 IAAFT surrogates of N = 10^4 on all cores.
void BM_IaaftSurrogates(benchmark::State& state) {
  rpcover::SurrogateOptions options;
  options.method = rpcover::SurrogateMethod::iaaft;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rpcover::make_surrogates(logistic(), options, kSurrogates).data());
  }
}

rpcover::SurrogateOptions twin_options() {
  rpcover::SurrogateOptions options;
  options.method = rpcover::SurrogateMethod::twin;
  options.twin.embedding = {3, 1};
  options.twin.norm = rpcover::Norm::maximum;
  options.twin.threshold = {rpcover::ThresholdMode::fixed, 0.05};
  return options;
}

// Finding the twins (the generator's set-up), all cores.
void BM_TwinSetup(benchmark::State& state) {
  std::size_t classes = 0;
  for (auto _ : state) {
    const rpcover::SurrogateGenerator generator(logistic(), twin_options());
    classes = generator.twins().classes();
  }
  state.counters["classes"] = static_cast<double>(classes);
}

// One twin surrogate, the twins found beforehand.
void BM_TwinSurrogate(benchmark::State& state) {
  const rpcover::SurrogateGenerator generator(logistic(), twin_options());
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(generator.make(k++).values.data());
}

}  // namespace

BENCHMARK(BM_IaaftRqaTest)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_IaaftSurrogates)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FourierCoverTest)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TwinSetup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwinSurrogate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
