#pragma once

// A benchmark beside its floor in one run: the ratio of the two, which holds
// from machine to machine where the times do not, is reported as the counter
// "x_floor".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace rpcover_bench {

// Runs the benchmark loop of `state` over `path`, then `floor` once per
// iteration (at least once, and no longer than the loop itself took), and sets
// the counter x_floor to the mean wall time of one `path` divided by that of
// one `floor`. Only `path` is inside the timed loop, so the benchmark's own
// time is that of the path alone.
template <class Path, class Floor>
void run_against_floor(benchmark::State& state, Path path, Floor floor) {
  using Clock = std::chrono::steady_clock;
  // The whole loop is timed rather than each run, so that no clock call
  // weighs on a path of a few nanoseconds.
  const auto path_start = Clock::now();
  for (auto _ : state) {
    path();
  }
  const Clock::duration path_time = Clock::now() - path_start;
  const std::int64_t iterations = std::max<std::int64_t>(state.iterations(), 1);
  std::int64_t floor_runs = 0;
  const auto floor_start = Clock::now();
  Clock::duration floor_time{};
  do {
    floor();
    ++floor_runs;
    floor_time = Clock::now() - floor_start;
  } while (floor_runs < iterations && floor_time < path_time);
  const double path_each =
      std::chrono::duration<double>(path_time).count() / static_cast<double>(iterations);
  const double floor_each =
      std::chrono::duration<double>(floor_time).count() / static_cast<double>(floor_runs);
  state.counters["x_floor"] = floor_each > 0 ? path_each / floor_each : 0.0;
}

}  // namespace rpcover_bench
