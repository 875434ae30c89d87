#pragma once

// The one place the parallel loop starts its threads, replaceable so that tests can make a
// start fail as a process or memory limit would.

#include <functional>
#include <thread>

namespace rpcover::detail {

// Starts a thread running `work`; throws std::system_error when no thread can be started.
using ThreadStarter = std::thread (*)(std::function<void()> work);

// Makes `starter` the way threads are started (nullptr: std::thread itself) and returns the
// previous one. Not safe to call while a parallel loop runs.
ThreadStarter set_thread_starter(ThreadStarter starter);

}  // namespace rpcover::detail
