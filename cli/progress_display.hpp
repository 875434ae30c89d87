#pragma once

// The progress line on standard error, and the hook by which Ctrl-C reaches a computation.

#include <cstddef>
#include <memory>
#include <string>

#include "toolbox/progress.hpp"

namespace rpcover::cli {

// Shows "LABEL: PHASE, 42% of the run, 5 s left" on standard error, redrawn a few times a
// second, once a run has taken more than a second, only when standard error is a terminal and
// not when quiet. The percentage is of the whole run and never goes back, whatever the order of
// the reports; the time left is estimated from it. The callbacks it hands out return false once
// SIGINT or SIGTERM arrived.
class ProgressDisplay {
 public:
  ProgressDisplay(std::string label, bool quiet);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Returns the callback of a run made of one library call.
  ProgressCallback callback() { return stage(0, 1); }

  // Returns the callback of library call `index` of `count` made one after the other: its
  // progress is shown as that share of the whole run.
  ProgressCallback stage(std::size_t index, std::size_t count);

  // Returns the callback of the phase `name` of the run, whose reports (done, total) are shown
  // as the share `from` .. `to` of the whole run.
  ProgressCallback phase(std::string name, double from, double to);

  // Returns false once the command is asked to stop (for loops between library calls).
  bool keep_going() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace rpcover::cli
