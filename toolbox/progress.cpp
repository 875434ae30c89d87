/*
 * Adapts progress callbacks so that staged or parallel work can report through one outer callback.
 * The adapters return the outer callback's answer to their caller, and report_progress turns a
 * false into Cancelled.
 */
#include "toolbox/progress.hpp"

#include <algorithm>
#include <memory>

namespace rpcover {

void report_progress(const ProgressCallback& progress, std::uint64_t done, std::uint64_t total) {
  if (progress && !progress(done, total)) throw Cancelled();
}

ProgressCallback stage_progress(const ProgressCallback& progress, std::uint64_t index,
                                std::uint64_t count) {
  if (!progress) return {};
  // Each stage reports in these units, whatever its own total.
  constexpr std::uint64_t kStage = std::uint64_t{1} << 20;
  return [progress, index, count](std::uint64_t done, std::uint64_t total) {
    // A stage without work counts as complete, which avoids 0 / 0; min keeps an overshoot out of
    // the next stage's range.
    const double part =
        total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    const auto share = static_cast<std::uint64_t>(part * static_cast<double>(kStage));
    return progress(index * kStage + share, count * kStage);
  };
}

ProgressCallback serialised(ProgressCallback progress) {
  if (!progress) return {};
  // Copies of the returned callback share this mutex, so they exclude each other too.
  auto lock = std::make_shared<std::mutex>();
  return [progress = std::move(progress), lock](std::uint64_t done, std::uint64_t total) {
    const std::lock_guard hold(*lock);
    return progress(done, total);
  };
}

ProgressCallback SharedProgress::loop() {
  if (!progress_) return {};
  return [this](std::uint64_t done, std::uint64_t) {
    const std::lock_guard hold(lock_);
    // Reports may arrive out of order; max keeps the count from falling.
    done_ = std::max(done_, done);
    return progress_(done_, total_);
  };
}

ProgressCallback SharedProgress::within() {
  if (!progress_) return {};
  return [this](std::uint64_t, std::uint64_t) {
    const std::lock_guard hold(lock_);
    return progress_(done_, total_);
  };
}

}  // namespace rpcover
