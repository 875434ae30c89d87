// The rate search's memory on data where most distances are equal, measured by counting the
// bytes this test program holds on the heap.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "phase/threshold.hpp"

namespace {

std::atomic<std::size_t> live{0}, peak{0};

void* counted(std::size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = live += size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(block) + 16;
}

void released(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - 16;
  live -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }

namespace {

using namespace rpcover;

// Every sample equal, and integers in a small range: one distance holds a large share of the
// 1.6e7 cells, which the search must not hold in memory.
TEST(RateMemory, StaysLinearWhateverTheTies) {
  std::mt19937 engine(5);
  std::uniform_int_distribution<int> level(0, 3);
  std::vector<double> levels(4000);
  for (double& v : levels) v = level(engine);
  for (const std::vector<double>& x : {std::vector<double>(4000, 1.0), levels}) {
    const std::span<const double> cols[] = {x};
    const PhaseSpace space = embed(x);
    for (const double q : {0.01, 0.3}) {
      const std::size_t before = live;
      peak = before;
      const ResolvedThreshold r = resolve_threshold({ThresholdMode::rate, q}, cols, space,
                                                    Norm::euclidean, Comparison::less, {1, 2, {}});
      EXPECT_GT(r.rate, 0);
      EXPECT_LT(peak - before, std::size_t{8} << 20) << "rate " << q;
    }
  }
}

}  // namespace
