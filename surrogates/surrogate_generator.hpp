#pragma once

// Surrogate series of one data series, drawn from the library's seeded engine: surrogate k is
// the same whatever thread makes it, in whatever order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "surrogates/surrogate_options.hpp"
#include "surrogates/twins.hpp"
#include "toolbox/numeric_constants.hpp"

namespace rpcover {

namespace detail {
class SpectralModel;
}

// One surrogate series and what its method reports about it.
struct Surrogate {
  std::vector<double> values;       // N values, the length of the data
  int iterations = 0;               // iaaft: adjustments made; 0 for the other methods
  double spectral_error = kNaN;     // fourier, aaft, iaaft: relative amplitude error;
                                    // NaN otherwise
  std::vector<std::uint32_t> path;  // twin: the vector of every step; empty otherwise
};

// Makes the surrogates of one series by one method. What every surrogate shares (the transform,
// the sorted values, the twins) is computed once, here; make() only reads it and may be called
// from several threads at once. Each method's draws and reference are in its own header:
// shuffle and block below, fourier / aaft / iaaft in surrogates/detail/spectral_model.hpp, twin in
// surrogates/twins.hpp.
class SurrogateGenerator {
 public:
  // Checks and prepares. Throws std::invalid_argument naming the parameter for an empty series
  // or a non-finite value ("series", with its 0-based index), a block length outside 1 .. N
  // ("block"), iaaft on a constant series ("series": it has no spectrum to match) or with
  // max_iterations < 0 or a tolerance below 0 or NaN ("iterations", "tolerance"), and for the
  // twin settings as embed, resolve_threshold and find_twins throw.
  SurrogateGenerator(std::span<const double> series, const SurrogateOptions& options);
  ~SurrogateGenerator();
  SurrogateGenerator(SurrogateGenerator&&) noexcept;
  SurrogateGenerator& operator=(SurrogateGenerator&&) noexcept;

  // Returns surrogate k, drawn from DrawEngine(stream_seed(options.seed, k)):
  // - shuffle: a Fisher-Yates shuffle, position i (from N - 1 down) swapped with draw_below(i + 1);
  // - block (after Kuensch 1989, Ann. Stat. 17, 1217, the blocks kept whole and not overlapping):
  //   blocks 0 .. B - 1 of block_length values (the last holds the rest), shuffled as above and
  //   joined;
  // - twin: the first coordinate of every vector of twin_path(twins, N, engine), i.e. the data
  //   value at the path's index.
  // `progress` is asked between iaaft iterations (returning false throws Cancelled); it must
  // be serialised with any other caller's.
  Surrogate make(std::size_t k, const ProgressCallback& progress = {}) const;

  std::size_t size() const { return series_.size(); }
  const SurrogateOptions& options() const { return options_; }

  // The twins of the data's plot (twin method only; otherwise empty).
  const Twins& twins() const { return twins_; }

  // The eps the twin plot used (twin method only; otherwise 0).
  double twin_eps() const { return twin_eps_; }

 private:
  std::vector<double> series_;
  SurrogateOptions options_;
  std::unique_ptr<detail::SpectralModel> spectral_;
  Twins twins_;
  double twin_eps_ = 0;
};

// Returns surrogates 0 .. count - 1 of `series`, made on options.threads workers; the result
// does not depend on the number of workers. options.progress reports the set-up, then the
// surrogates made (each half of the run). Throws as
// SurrogateGenerator does, and std::invalid_argument naming "surrogates" for a count below 1.
std::vector<Surrogate> make_surrogates(std::span<const double> series,
                                       const SurrogateOptions& options, std::size_t count);

}  // namespace rpcover
