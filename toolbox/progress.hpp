#pragma once

// Progress reports and cancellation of long computations.

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace rpcover {

// Called with the work done so far and the total work of the call (in units of the
// computation's own choosing, done <= total). Calls are serialised (never two at once) but may
// come from any worker thread. Returning false cancels the computation: it stops after the
// blocks of work in flight and throws Cancelled.
using ProgressCallback = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Thrown by a computation whose progress callback asked it to stop.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cancelled") {}
};

// Calls progress(done, total) when progress is set; throws Cancelled when it returns false.
void report_progress(const ProgressCallback& progress, std::uint64_t done, std::uint64_t total);

// Returns the callback of stage `index` (0 ... count - 1) of `count` equal stages of a
// computation reporting to `progress`: each stage's (done, total) is passed on as its share
// of that stage, so the whole computation reports one rising count. Empty when progress is.
ProgressCallback stage_progress(const ProgressCallback& progress, std::uint64_t index,
                                std::uint64_t count);

// Returns `progress` behind a lock of its own, for callers on several threads at once (empty
// when progress is).
ProgressCallback serialised(ProgressCallback progress);

// One progress callback shared by a loop over `tasks` tasks and the work within each task, which
// may run on several threads at once. loop() is the loop's callback: it records the tasks done and
// passes them on. within() is the tasks' own: whatever a task reports, it passes on the tasks
// done so far, so a long task can still be cancelled. Both are serialised on one lock and
// empty when `progress` is; the object must outlive them.
class SharedProgress {
 public:
  SharedProgress(ProgressCallback progress, std::uint64_t tasks)
      : progress_(std::move(progress)), total_(tasks) {}
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;

  ProgressCallback loop();
  ProgressCallback within();

 private:
  ProgressCallback progress_;
  std::mutex lock_;
  std::uint64_t done_ = 0;
  std::uint64_t total_;
};

}  // namespace rpcover
