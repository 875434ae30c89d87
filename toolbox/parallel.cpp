/*
 * Runs a loop body over numbered tasks on several threads. Workers, the caller among them, draw
 * the next index from a shared atomic counter until it runs out or a stop flag is raised. One
 * mutex guards the finished count, the progress calls and the stored failure, which is rethrown
 * only after all threads are joined, since they use this call's locals by reference.
 */
#include "toolbox/parallel.hpp"

#include "toolbox/detail/thread_start.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rpcover {

namespace detail {

namespace {

std::thread start_plain(std::function<void()> work) { return std::thread(std::move(work)); }

ThreadStarter current_starter = start_plain;

}  // namespace

ThreadStarter set_thread_starter(ThreadStarter starter) {
  const ThreadStarter previous = current_starter;
  current_starter = starter ? starter : start_plain;
  return previous;
}

}  // namespace detail

int resolve_threads(int threads) {
  if (threads < 0) throw std::invalid_argument("threads must be 0 (all cores) or more");
  if (threads > 0) return threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

void parallel_for(std::size_t tasks, int threads,
                  const std::function<void(std::size_t task, int worker)>& body,
                  const ProgressCallback& progress) {
  // At least one worker remains even for zero tasks, so workers - 1 below cannot go negative.
  const int workers = static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(resolve_threads(threads)), tasks == 0 ? 1 : tasks));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex report;
  std::size_t finished = 0;
  std::exception_ptr failure;

  auto run = [&](int worker) {
    while (!stop.load(std::memory_order_relaxed)) {
      // Relaxed order is enough, as the counter only has to give each index out once; joining the
      // threads makes their results visible to the caller.
      const std::size_t task = next.fetch_add(1, std::memory_order_relaxed);
      if (task >= tasks) return;
      try {
        body(task, worker);
        if (progress) {
          std::lock_guard<std::mutex> lock(report);
          // Testing stop under the lock ensures no progress call follows a cancellation or
          // failure.
          if (!stop.load() && !progress(++finished, tasks)) {
            failure = std::make_exception_ptr(Cancelled());
            stop = true;
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(report);
        // Only the first failure is kept. If progress itself throws, its lock is already released
        // by unwinding, so locking again here cannot deadlock.
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };

  std::vector<std::thread> pool;
  // With the room reserved, push_back cannot fail while it holds a thread that is already running.
  pool.reserve(static_cast<std::size_t>(workers - 1));
  for (int w = 1; w < workers; ++w) {
    // A thread the system refuses (a process, pid or memory limit) leaves its share of the
    // tasks to the workers already running.
    try {
      pool.push_back(detail::current_starter([&run, w] { run(w); }));
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  run(0);
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace rpcover
