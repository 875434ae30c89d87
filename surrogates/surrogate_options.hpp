#pragma once

// The surrogate methods and their settings.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "phase/threshold.hpp"
#include "toolbox/progress.hpp"

namespace rpcover {

// The null hypotheses a surrogate series stands for:
// - shuffle: the values in a uniformly random order (independent, identically distributed noise);
// - block: the series cut into blocks of block_length values (the last block keeps the rest),
//   the blocks in a uniformly random order (short-range dependence kept);
// - fourier: the discrete Fourier amplitudes kept, the phases uniform (a linear Gaussian process);
// - aaft: the values of the data rescaled onto a phase-randomised Gaussian copy (a linear Gaussian
//   process seen through a monotone static map);
// - iaaft: the same null, the amplitudes and the values matched in turn until they agree;
// - twin: a trajectory that jumps between twins of the recurrence plot (a deterministic or
//   stochastic process with the data's recurrence structure, without its exact trajectory).
enum class SurrogateMethod { shuffle, block, fourier, aaft, iaaft, twin };

// Returns the method called `name` ("shuffle", "block", "fourier", "aaft", "iaaft", "twin"); any
// other name throws std::invalid_argument naming "method".
SurrogateMethod parse_surrogate_method(std::string_view name);

// Returns the name parse_surrogate_method reads.
std::string_view surrogate_method_name(SurrogateMethod method);

// The seed surrogates are drawn from unless told otherwise.
inline constexpr std::uint64_t kDefaultSurrogateSeed = 20261226;

// When the iterations of an IAAFT surrogate stop: after max_iterations adjustments (each one
// amplitude step and one rank step), once the relative spectral error is at or below tolerance,
// or once a rank step leaves the series unchanged (a fixed point), whichever comes first.
struct IaaftOptions {
  int max_iterations = 100;  // >= 0; 0 leaves the random shuffle it starts from
  double tolerance = 0;      // >= 0; 0: stop only at a fixed point or at the limit
};

// The recurrence plot twins are found in: the phase space of the series under the threshold,
// resolved once on the data.
struct TwinOptions {
  EmbeddingOptions embedding{3, 1};
  Threshold threshold{ThresholdMode::rate, 0.05};
  Norm norm = Norm::euclidean;
  Comparison comparison = Comparison::less;
  std::size_t theiler = 1;  // only for a rate threshold: the cells its rate leaves out
};

struct SurrogateOptions {
  SurrogateMethod method = SurrogateMethod::fourier;
  std::uint64_t seed = kDefaultSurrogateSeed;  // surrogate k draws from stream_seed(seed, k)
  std::size_t block_length = 0;                // block: 1 .. N values per block
  IaaftOptions iaaft;
  TwinOptions twin;
  int threads = 0;  // workers for finding twins and for make_surrogates (0: all cores)
  // Asked by SurrogateGenerator's set-up (the twins), by make_surrogates after each surrogate
  // and between iaaft iterations; returning false throws Cancelled.
  ProgressCallback progress{};
};

}  // namespace rpcover
