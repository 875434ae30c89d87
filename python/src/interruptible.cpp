#include "interruptible.hpp"

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace rpcover::python {
namespace {

// What the work thread and the waiting caller share; the thread keeps it alive on its own.
struct SharedState {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::condition_variable finished_signal;
  bool finished = false;
  std::exception_ptr error;
};

// Signals are checked this often; a Ctrl-C is noticed within one period.
constexpr auto kSignalPeriod = std::chrono::milliseconds(20);

}  // namespace

void run_interruptible(const std::function<void(const ProgressCallback& progress)>& work) {
  auto state = std::make_shared<SharedState>();
  std::thread worker([state, &work] {
    try {
      work([state](std::uint64_t, std::uint64_t) { return !state->cancel.load(); });
    } catch (...) {
      state->error = std::current_exception();
    }
    const std::lock_guard lock(state->mutex);
    state->finished = true;
    state->finished_signal.notify_all();
  });

  bool interrupted = false;
  for (;;) {
    bool finished = false;
    {
      const py::gil_scoped_release release;
      std::unique_lock lock(state->mutex);
      finished =
          state->finished_signal.wait_for(lock, interrupted ? std::chrono::hours(1) : kSignalPeriod,
                                          [&] { return state->finished; });
    }
    if (finished) break;
    // Once a handler has raised, its exception is pending: no further check until the end.
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted = true;
      state->cancel = true;
    }
  }
  worker.join();
  if (interrupted) throw py::error_already_set();
  if (state->error) std::rethrow_exception(state->error);
}

}  // namespace rpcover::python
