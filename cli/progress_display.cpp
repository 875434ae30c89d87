#include "cli/progress_display.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "cli/interrupt.hpp"

namespace rpcover::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kQuietSeconds = 1.0;  // nothing is shown for runs shorter than this
constexpr double kRedrawSeconds = 0.2;

std::string duration_text(double seconds) {
  if (seconds < 100) return fmt::format("{:.0f} s", seconds);
  if (seconds < 6000) return fmt::format("{:.0f} min", seconds / 60);
  return fmt::format("{:.1f} h", seconds / 3600);
}

}  // namespace

struct ProgressDisplay::State {
  std::string label;
  bool enabled = false;
  Clock::time_point start = Clock::now();
  double last_draw = -1;
  bool drawn = false;
  std::mutex mutex;

  void show(double fraction, double done) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed < kQuietSeconds || elapsed - last_draw < kRedrawSeconds) return;
    last_draw = elapsed;
    const double rate = done / elapsed;
    std::string line = fmt::format("\r{}: {:3.0f}% done, {:.3g}/s", label, 100 * fraction, rate);
    if (fraction > 0) {
      line += fmt::format(", {} left", duration_text(elapsed * (1 - fraction) / fraction));
    }
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    drawn = true;
  }
};

ProgressDisplay::ProgressDisplay(std::string label, bool quiet)
    : state_(std::make_shared<State>()) {
  state_->label = std::move(label);
  state_->enabled = !quiet && ::isatty(STDERR_FILENO) == 1;
}

ProgressDisplay::~ProgressDisplay() {
  if (state_->drawn) {
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
  }
}

ProgressCallback ProgressDisplay::stage(std::size_t index, std::size_t count) {
  std::shared_ptr<State> state = state_;
  return [state, index, count](std::uint64_t done, std::uint64_t total) {
    if (stop_signal() != 0) return false;
    if (state->enabled && total > 0) {
      const double part = static_cast<double>(done) / static_cast<double>(total);
      const double fraction = (static_cast<double>(index) + part) / static_cast<double>(count);
      std::lock_guard lock(state->mutex);
      state->show(fraction, static_cast<double>(done) + static_cast<double>(index * total));
    }
    return true;
  };
}

bool ProgressDisplay::keep_going() const { return stop_signal() == 0; }

}  // namespace rpcover::cli
