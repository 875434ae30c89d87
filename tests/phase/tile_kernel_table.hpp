#pragma once

// The tile kernels the tests hold against the plain ones: every build the library has, each
// with the probe that says whether this processor runs it. The vector builds are called
// directly, so a processor with AVX2 and no AVX-512 still tests its AVX2 kernels.

#include <iostream>
#include <vector>

#include "phase/detail/recurrence_tile.hpp"

namespace tile_kernels {

using namespace rpcover::detail;

inline bool everywhere() { return true; }

template <class Kernel>
struct Entry {
  const char* name;
  bool (*available)();
  Kernel kernel;
};

inline const Entry<RecurrenceTileKernel> kRecurrenceTile[] = {
    {"plain", everywhere, recurrence_tile_plain},
    {"avx2", tile_avx2_available, recurrence_tile_avx2},
    {"avx512", tile_avx512_available, recurrence_tile_avx512},
};

inline const Entry<DistanceTileKernel> kDistanceTile[] = {
    {"plain", everywhere, distance_tile_plain},
    {"avx2", tile_avx2_available, distance_tile_avx2},
    {"avx512", tile_avx512_available, distance_tile_avx512},
};

inline const Entry<PlannedTileKernel> kPlannedTile[] = {
    {"plain", everywhere, planned_tile_plain},
    {"avx2", tile_avx2_available, planned_tile_avx2},
    {"avx512", tile_avx512_available, planned_tile_avx512},
};

inline const Entry<PlannedThresholdsKernel> kPlannedThresholds[] = {
    {"plain", everywhere, planned_thresholds_plain},
    {"avx2", tile_avx2_available, planned_thresholds_avx2},
    {"avx512", tile_avx512_available, planned_thresholds_avx512},
};

// Returns the entries of `table` this processor runs, and says on the test's output which it
// skips.
template <class Kernel, std::size_t kSize>
std::vector<Entry<Kernel>> runnable(const Entry<Kernel> (&table)[kSize]) {
  std::vector<Entry<Kernel>> out;
  for (const Entry<Kernel>& e : table) {
    if (e.available()) {
      out.push_back(e);
    } else {
      std::cout << "skipping the " << e.name << " kernels: not on this processor\n";
    }
  }
  return out;
}

}  // namespace tile_kernels
