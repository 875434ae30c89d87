// The context of a build without MPI: this process alone.

#include <stdexcept>

#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {

MpiContext::MpiContext() { enroll(); }

MpiContext::~MpiContext() { leave(); }

int MpiContext::lowest_flagged_rank(bool flagged) const { return flagged ? 0 : 1; }

void MpiContext::broadcast(std::vector<std::uint64_t>&, int) const {}

void MpiContext::send(int, std::span<const std::uint64_t>) const {
  throw std::logic_error("send needs a job of several ranks");
}

std::vector<std::uint64_t> MpiContext::receive(int) const {
  throw std::logic_error("receive needs a job of several ranks");
}

}  // namespace rpcover::cli
