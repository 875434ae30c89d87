#include "rqa/windowed.hpp"

#include <stdexcept>
#include <string>

#include "rqa/quantify.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

std::vector<WindowMeasures> windowed_rqa(const PhaseSpace& space, const RecurrenceRule& rule,
                                         std::size_t window, std::size_t step,
                                         const RqaOptions& options) {
  if (window == 0) throw std::invalid_argument("window must be 1 or more");
  if (step == 0) throw std::invalid_argument("step must be 1 or more");
  if (window > space.size) {
    throw std::invalid_argument("window of " + std::to_string(window) +
                                " vectors is longer than the " + std::to_string(space.size) +
                                " vectors of the series");
  }
  check_rule(rule);
  const std::size_t count = (space.size - window) / step + 1;
  std::vector<WindowMeasures> out(count);
  const int threads = resolve_threads(options.threads);
  if (count >= static_cast<std::size_t>(threads)) {
    // Enough windows to keep every thread busy: one window per task.
    RqaOptions inner = options;
    inner.threads = 1;
    inner.progress = nullptr;
    parallel_for(
        count, threads,
        [&](std::size_t k, int) {
          out[k] = {k * step, rqa(vector_range(space, k * step, window), rule, inner)};
        },
        options.progress);
  } else {
    RqaOptions inner = options;
    inner.progress = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
      out[k] = {k * step, rqa(vector_range(space, k * step, window), rule, inner)};
      if (options.progress && !options.progress(k + 1, count)) throw Cancelled();
    }
  }
  return out;
}

}  // namespace rpcover
