/*
 * Draws one self-overwriting status line and carries stop signals into running computations. Each
 * callback maps its own done and total onto a share of the run and passes it to a common State,
 * which decides whether to redraw. The callbacks share ownership of that State with the display.
 */
#include "cli/progress_display.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

#include "cli/interrupt.hpp"

namespace rpcover::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kQuietSeconds = 1.0;  // nothing is shown for runs shorter than this
constexpr double kRedrawSeconds = 0.2;

// The unit grows with the length: 99 s stays "99 s", 100 s becomes "2 min" and 6000 s "1.7 h".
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
  double shown = 0;  // the largest fraction reported so far
  std::mutex mutex;

  // The caller must hold `mutex`. The largest fraction is stored before the time checks, so a
  // report that is not drawn still counts.
  void show(double fraction, const std::string& phase) {
    shown = std::max(shown, std::min(fraction, 1.0));
    fraction = shown;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed < kQuietSeconds || elapsed - last_draw < kRedrawSeconds) return;
    last_draw = elapsed;
    std::string line = fmt::format("\r{}: ", label);
    if (!phase.empty()) line += phase + ", ";
    line += fmt::format("{:3.0f}% of the run", 100 * fraction);
    if (fraction > 0) {
      // Assumes a steady pace: 10 s spent at 25 % gives 10 * 0.75 / 0.25 = 30 s left. At 0 this
      // would divide by zero.
      line += fmt::format(", {} left", duration_text(elapsed * (1 - fraction) / fraction));
    }
    // Erases what a longer previous line left behind.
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

// `count` must not be 0. Stage 1 of 4 covers 0.25 to 0.5.
ProgressCallback ProgressDisplay::stage(std::size_t index, std::size_t count) {
  const double c = static_cast<double>(count);
  return phase("", static_cast<double>(index) / c, static_cast<double>(index + 1) / c);
}

ProgressCallback ProgressDisplay::phase(std::string name, double from, double to) {
  std::shared_ptr<State> state = state_;
  return [state, name = std::move(name), from, to](std::uint64_t done, std::uint64_t total) {
    // Checked before the display test, so stopping also works when nothing is shown.
    if (stop_signal() != 0) return false;
    if (state->enabled && total > 0) {
      const double part = static_cast<double>(done) / static_cast<double>(total);
      std::lock_guard lock(state->mutex);
      state->show(from + part * (to - from), name);
    }
    return true;
  };
}

bool ProgressDisplay::keep_going() const { return stop_signal() == 0; }

}  // namespace rpcover::cli
