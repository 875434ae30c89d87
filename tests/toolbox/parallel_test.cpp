/*
 * Checks that parallel_for runs each task exactly once even when only some, or none, of the
 * threads it asks for can start.
 */
#include "toolbox/parallel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/refused_threads.hpp"

namespace {

using namespace rpcover;

TEST(Parallel, RefusedThreadsLeaveTheirTasksToTheStartedWorkers) {
  const test_support::LimitedThreads limited;
  for (int started : {0, 2}) {
    test_support::threads_allowed = started;
    std::vector<int> done(100, 0);
    std::vector<int> by_worker(8, 0);
    parallel_for(done.size(), 8, [&](std::size_t task, int worker) {
      done[task] += 1;
      by_worker[static_cast<std::size_t>(worker)] = 1;
    });
    EXPECT_EQ(done, std::vector<int>(100, 1)) << started << " threads started";
    // Worker 0 needs no started thread, so with 2 started the indices 0 to 2 may run and 3 to 7
    // must stay untouched.
    for (std::size_t w = static_cast<std::size_t>(started) + 1; w < by_worker.size(); ++w) {
      EXPECT_EQ(by_worker[w], 0) << "worker " << w << " was never started";
    }
  }
}

}  // namespace
