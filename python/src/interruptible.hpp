#pragma once

// Library calls that run without the GIL and stop at Ctrl-C.

#include <functional>
#include <optional>
#include <utility>

#include "toolbox/progress.hpp"

namespace rpcover::python {

// Runs work(progress) on a thread of its own while the calling thread, which holds the GIL
// on entry, releases it and checks for signals (PyErr_CheckSignals, with the GIL taken back)
// every few milliseconds. When a signal handler raises (Ctrl-C: KeyboardInterrupt), progress
// starts returning false, so the library stops after the blocks in flight and throws
// Cancelled; the call then waits for the work to end and raises the handler's exception.
// An exception of the work itself is rethrown as it is. `work` must not touch Python objects.
void run_interruptible(const std::function<void(const ProgressCallback& progress)>& work);

// Returns the value of work(progress), run as above.
template <class Work>
auto call_interruptible(Work&& work) {
  std::optional<decltype(work(ProgressCallback{}))> result;
  run_interruptible([&](const ProgressCallback& progress) { result.emplace(work(progress)); });
  return std::move(*result);
}

}  // namespace rpcover::python
