// What the contexts with and without MPI share: the one live context, the thread counts.

#include <stdexcept>

#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {
namespace {

MpiContext* live_context = nullptr;
const MpiContext* share_context = nullptr;  // the solo context of the share being computed

}  // namespace

void MpiContext::enroll() {
  if (live_context != nullptr) throw std::logic_error("only one MpiContext may exist");
  live_context = this;
}

void MpiContext::leave() {
  if (live_context == this) live_context = nullptr;
}

const MpiContext& MpiContext::current() {
  if (share_context != nullptr) return *share_context;
  if (live_context != nullptr) return *live_context;
  static MpiContext alone{Alone{}};
  return alone;
}

void MpiContext::work_alone() {
  if (!is_root()) throw std::logic_error("only rank 0 works alone");
  size_ = 1;
  threads_ = bound_cores_;
}

MpiContext MpiContext::solo() const { return MpiContext(Alone{}, threads_, bound_cores_); }

MpiContext::CurrentScope::CurrentScope(const MpiContext& context) : outer_(share_context) {
  share_context = &context;
}

MpiContext::CurrentScope::~CurrentScope() { share_context = outer_; }

int MpiContext::threads(int requested) const { return requested != 0 ? requested : threads_; }

}  // namespace rpcover::cli
