// What the contexts with and without MPI share: the one live context, the thread counts.

#include <stdexcept>

#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {
namespace {

MpiContext* live_context = nullptr;

}  // namespace

void MpiContext::enroll() {
  if (live_context != nullptr) throw std::logic_error("only one MpiContext may exist");
  live_context = this;
}

void MpiContext::leave() {
  if (live_context == this) live_context = nullptr;
}

MpiContext& MpiContext::current() {
  if (live_context != nullptr) return *live_context;
  static MpiContext alone{Alone{}};
  return alone;
}

void MpiContext::work_alone() {
  if (!is_root()) throw std::logic_error("only rank 0 works alone");
  size_ = 1;
  threads_ = bound_cores_;
}

int MpiContext::threads(int requested) const { return requested != 0 ? requested : threads_; }

}  // namespace rpcover::cli
