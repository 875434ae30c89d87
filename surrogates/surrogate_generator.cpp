/*
 * Makes surrogate series by one of six methods, splitting the work into a set-up done once per
 * series and a cheap-to-repeat draw per surrogate. The constructor validates the input and
 * prepares what the method needs: a spectral model, a table of twins, or nothing beyond a copy of
 * the series. Drawing then only reads that state and seeds a fresh engine from the seed and the
 * surrogate's number, so a surrogate does not depend on which others are made or in what order.
 */
#include "surrogates/surrogate_generator.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "surrogates/detail/spectral_model.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

void check_series(std::span<const double> series) {
  if (series.empty()) throw std::invalid_argument("series must hold at least one value");
  // The spectral model keeps indices, and bucket counts that can reach the series length, in
  // 32-bit integers, so the length itself must fit in one.
  if (series.size() >= std::size_t{1} << 32) {
    throw std::invalid_argument("series must hold fewer than 2^32 values");
  }
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isfinite(series[i])) {
      throw std::invalid_argument("series value at index " + std::to_string(i) + " is not finite");
    }
  }
}

void check_options(std::span<const double> series, const SurrogateOptions& options) {
  const std::size_t n = series.size();
  if (options.method == SurrogateMethod::block &&
      (options.block_length < 1 || options.block_length > n)) {
    throw std::invalid_argument("block length must be 1 to the series length " + std::to_string(n) +
                                ", not " + std::to_string(options.block_length));
  }
  if (options.method == SurrogateMethod::iaaft) {
    if (options.iaaft.max_iterations < 0) {
      throw std::invalid_argument("iterations must be 0 or more");
    }
    // Written as a negation so that a NaN tolerance, which fails every comparison, is rejected as
    // well.
    if (!(options.iaaft.tolerance >= 0)) {
      throw std::invalid_argument("tolerance must be 0 or more");
    }
    // This also keeps out a series of zeros, whose spectral power of 0 would be the divisor of
    // iaaft's error. Reading series[0] relies on check_series having refused an empty series.
    if (std::all_of(series.begin(), series.end(), [&](double v) { return v == series[0]; })) {
      throw std::invalid_argument("series is constant: iaaft has no spectrum to match");
    }
  }
}

// Writes the blocks of `series` in a shuffled order, as SurrogateGenerator::make says.
void block_shuffle(std::span<const double> series, std::size_t block, DrawEngine& engine,
                   std::span<double> out) {
  // Rounds up, so a remainder forms a shorter last block: 10 values with block 4 give blocks 0-3,
  // 4-7 and 8-9. The order 2, 0, 1 then writes 8 9 0 1 2 3 4 5 6 7. The division needs block >= 1,
  // which check_options ensures.
  const std::size_t blocks = (series.size() + block - 1) / block;
  std::vector<std::size_t> order(blocks);
  for (std::size_t b = 0; b < blocks; ++b) order[b] = b;
  // A Fisher-Yates shuffle from the last position down. With a single block the loop makes no draw
  // and the output equals the series.
  for (std::size_t i = blocks; i > 1; --i) std::swap(order[i - 1], order[draw_below(engine, i)]);
  // The write position is accumulated rather than computed from the block number, since the short
  // block may land anywhere.
  std::size_t at = 0;
  for (const std::size_t b : order) {
    const std::size_t first = b * block, last = std::min(series.size(), first + block);
    std::copy(series.begin() + static_cast<std::ptrdiff_t>(first),
              series.begin() + static_cast<std::ptrdiff_t>(last),
              out.begin() + static_cast<std::ptrdiff_t>(at));
    at += last - first;
  }
}

}  // namespace

SurrogateGenerator::SurrogateGenerator(std::span<const double> series,
                                       const SurrogateOptions& options)
    : series_(series.begin(), series.end()), options_(options) {
  // This check must come first, because check_options reads the first value and compares against
  // the length.
  check_series(series);
  check_options(series, options);
  switch (options.method) {
    case SurrogateMethod::fourier:
    case SurrogateMethod::aaft:
    case SurrogateMethod::iaaft:
      spectral_ = std::make_unique<detail::SpectralModel>(series);
      break;
    case SurrogateMethod::twin: {
      const TwinOptions& twin = options.twin;
      const PhaseSpace space = embed(series, twin.embedding);
      const std::span<const double> column = series;
      // The threshold is resolved once, on the original series, and the eps found is used to
      // search the twins. Resolving and searching each report one half of the set-up's progress.
      const ResolvedThreshold resolved = resolve_threshold(
          twin.threshold, std::span(&column, 1), space, twin.norm, twin.comparison,
          {twin.theiler, options.threads, stage_progress(options.progress, 0, 2)});
      twin_eps_ = resolved.eps;
      RecurrenceRule rule{twin.norm, twin.comparison, twin_eps_};
      // Only a corridor has an inner bound to pass on; for the other modes the rule keeps its
      // default eps_in.
      if (twin.threshold.mode == ThresholdMode::corridor) rule.eps_in = twin.threshold.inner;
      twins_ = find_twins(space, rule, options.threads, stage_progress(options.progress, 1, 2));
      break;
    }
    case SurrogateMethod::shuffle:
    case SurrogateMethod::block:
      break;
  }
}

// Defaulted here, where SpectralModel is a complete type: deleting it through a std::unique_ptr
// requires its definition.
SurrogateGenerator::~SurrogateGenerator() = default;
SurrogateGenerator::SurrogateGenerator(SurrogateGenerator&&) noexcept = default;
SurrogateGenerator& SurrogateGenerator::operator=(SurrogateGenerator&&) noexcept = default;

Surrogate SurrogateGenerator::make(std::size_t k, const ProgressCallback& progress) const {
  // The engine is local, so concurrent calls share no random state, and the same seed and k repeat
  // the same draws.
  DrawEngine engine(stream_seed(options_.seed, k));
  Surrogate s;
  s.values.resize(series_.size());
  switch (options_.method) {
    case SurrogateMethod::shuffle:
      detail::shuffle_values(series_, engine, s.values);
      break;
    case SurrogateMethod::block:
      block_shuffle(series_, options_.block_length, engine, s.values);
      break;
    case SurrogateMethod::fourier:
      spectral_->fourier(engine, s.values);
      // Costs one more forward transform of the finished values; iaaft returns its error from its
      // own last pass instead.
      s.spectral_error = spectral_->spectral_error(s.values);
      break;
    case SurrogateMethod::aaft:
      spectral_->aaft(engine, s.values);
      s.spectral_error = spectral_->spectral_error(s.values);
      break;
    case SurrogateMethod::iaaft: {
      const detail::IaaftOutcome outcome =
          spectral_->iaaft(engine, options_.iaaft, s.values, progress);
      s.iterations = outcome.iterations;
      s.spectral_error = outcome.spectral_error;
      break;
    }
    case SurrogateMethod::twin:
      s.path = twin_path(twins_, series_.size(), engine);
      // The path holds indices into the series, so a path starting 4, 5, 9 copies values 4, 5 and
      // 9 to places 0, 1 and 2.
      for (std::size_t t = 0; t < s.path.size(); ++t) s.values[t] = series_[s.path[t]];
      break;
  }
  return s;
}

std::vector<Surrogate> make_surrogates(std::span<const double> series,
                                       const SurrogateOptions& options, std::size_t count) {
  // Checked before the set-up, so a bad count fails without that work.
  if (count < 1) throw std::invalid_argument("surrogates must be 1 or more");
  // The set-up and the surrogates are the two halves of the progress.
  SurrogateOptions setup = options;
  setup.progress = stage_progress(options.progress, 0, 2);
  const SurrogateGenerator generator(series, setup);
  std::vector<Surrogate> out(count);
  SharedProgress shared(stage_progress(options.progress, 1, 2), count);
  const ProgressCallback within = shared.within();
  // Worker k writes only slot k, so the output order does not depend on scheduling.
  parallel_for(
      count, options.threads, [&](std::size_t k, int) { out[k] = generator.make(k, within); },
      shared.loop());
  return out;
}

}  // namespace rpcover
