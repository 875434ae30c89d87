#pragma once

// A small work-sharing loop over the library's threads.

#include <cstddef>
#include <functional>

#include "toolbox/progress.hpp"

namespace rpcover {

// Returns the number of worker threads a request of `threads` gives: the hardware's core count
// (at least 1) for 0, otherwise `threads`. A negative request throws std::invalid_argument
// naming "threads".
int resolve_threads(int threads);

// Runs body(task, worker) for every task in [0, tasks) on resolve_threads(threads) workers
// (the calling thread is one of them); worker is in [0, workers). Tasks are handed out in
// increasing order, one at a time, so a caller that writes each task's result to its own slot
// gets the same results for any thread count. The first exception thrown by a body is rethrown
// here after all workers stop; the remaining tasks are not started. When `progress` is set it
// is called after each task with (tasks finished, tasks) and may cancel (Cancelled is thrown).
// When the system refuses to start a thread, the loop goes on with the workers it has (at
// least the calling thread), so results are unchanged.
void parallel_for(std::size_t tasks, int threads,
                  const std::function<void(std::size_t task, int worker)>& body,
                  const ProgressCallback& progress = {});

}  // namespace rpcover
