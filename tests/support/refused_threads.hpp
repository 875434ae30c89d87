#pragma once

// A thread starter that refuses as a process limit would, for tests of what the library does
// when the system starts fewer threads than asked for.

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "toolbox/detail/thread_start.hpp"

namespace test_support {

// The threads start_limited still starts.
inline std::atomic<int> threads_allowed{0};

// Starts the first `threads_allowed` threads, then throws std::system_error.
inline std::thread start_limited(std::function<void()> work) {
  if (threads_allowed.fetch_sub(1) <= 0) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(work));
}

// Makes the library start threads through start_limited while it lives.
class LimitedThreads {
 public:
  LimitedThreads() : previous_(rpcover::detail::set_thread_starter(start_limited)) {}
  ~LimitedThreads() { rpcover::detail::set_thread_starter(previous_); }
  LimitedThreads(const LimitedThreads&) = delete;
  LimitedThreads& operator=(const LimitedThreads&) = delete;

 private:
  rpcover::detail::ThreadStarter previous_;
};

}  // namespace test_support
