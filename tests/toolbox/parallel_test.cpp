#include "toolbox/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <vector>

#include "toolbox/detail/thread_start.hpp"

namespace {

using namespace rpcover;

// Starts the first `allowed` threads, then refuses as a process limit would.
std::atomic<int> allowed{0};
std::thread start_limited(std::function<void()> work) {
  if (allowed.fetch_sub(1) <= 0) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(work));
}

TEST(Parallel, RefusedThreadsLeaveTheirTasksToTheStartedWorkers) {
  const detail::ThreadStarter previous = detail::set_thread_starter(start_limited);
  for (int started : {0, 2}) {
    allowed = started;
    std::vector<int> done(100, 0);
    std::vector<int> by_worker(8, 0);
    parallel_for(done.size(), 8, [&](std::size_t task, int worker) {
      done[task] += 1;
      by_worker[static_cast<std::size_t>(worker)] = 1;
    });
    EXPECT_EQ(done, std::vector<int>(100, 1)) << started << " threads started";
    for (std::size_t w = static_cast<std::size_t>(started) + 1; w < by_worker.size(); ++w) {
      EXPECT_EQ(by_worker[w], 0) << "worker " << w << " was never started";
    }
  }
  detail::set_thread_starter(previous);
}

}  // namespace
