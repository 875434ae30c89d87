#pragma once

// Progress reports and cancellation of long computations.

#include <cstdint>
#include <functional>
#include <stdexcept>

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

}  // namespace rpcover
