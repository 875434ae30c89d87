// The context of a build with MPI: ranks of MPI_COMM_WORLD when started by a launcher.

#include <mpi.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {
namespace {

// MPI counts are ints: longer messages go in pieces of this many words.
constexpr std::size_t kPieceWords = std::size_t{1} << 28;
constexpr int kWordsTag = 17;

// Returns whether an MPI launcher started this process (Open MPI's mpirun, a PMI or PMIx
// launcher such as Slurm's srun). A process started by hand does not initialise MPI: a
// singleton start costs a noticeable fraction of a second and needs the MPI runtime daemons.
bool started_by_launcher() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

// Returns the cores this process may run on and a fingerprint of that set.
std::pair<int, std::uint64_t> bound_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    return {cores == 0 ? 1 : static_cast<int>(cores), 0};
  }
  std::uint64_t fingerprint = 1469598103934665603ull;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set))
      fingerprint = (fingerprint ^ static_cast<std::uint64_t>(cpu)) * 1099511628211ull;
  }
  return {CPU_COUNT(&set), fingerprint};
}

// Returns this rank's share of its cores: the cores it is bound to, divided among the ranks of
// the same node bound to the same set (all of them when the launcher binds nothing).
int share_of_cores(int cores, std::uint64_t fingerprint) {
  MPI_Comm node;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node);
  int node_size = 1;
  MPI_Comm_size(node, &node_size);
  std::vector<std::uint64_t> fingerprints(static_cast<std::size_t>(node_size));
  MPI_Allgather(&fingerprint, 1, MPI_UINT64_T, fingerprints.data(), 1, MPI_UINT64_T, node);
  MPI_Comm_free(&node);
  const auto sharing = std::count(fingerprints.begin(), fingerprints.end(), fingerprint);
  return std::max(1, cores / static_cast<int>(std::max<std::ptrdiff_t>(1, sharing)));
}

}  // namespace

MpiContext::MpiContext() {
  enroll();
  if (!started_by_launcher()) return;
  int provided = 0;
  // Only the main thread calls MPI; the library's worker threads never do.
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  joined_ = true;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
  const auto [cores, fingerprint] = bound_cores();
  bound_cores_ = cores;
  threads_ = share_of_cores(cores, fingerprint);
}

MpiContext::~MpiContext() {
  if (joined_) MPI_Finalize();
  leave();
}

int MpiContext::lowest_flagged_rank(bool flagged) const {
  if (!distributed()) return flagged ? 0 : 1;
  int mine = flagged ? rank_ : size_;
  int lowest = size_;
  MPI_Allreduce(&mine, &lowest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  return lowest;
}

void MpiContext::broadcast(std::vector<std::uint64_t>& words, int from) const {
  if (!distributed()) return;
  std::uint64_t count = words.size();
  MPI_Bcast(&count, 1, MPI_UINT64_T, from, MPI_COMM_WORLD);
  words.resize(count);
  for (std::size_t done = 0; done < count; done += kPieceWords) {
    const auto piece = static_cast<int>(std::min<std::size_t>(kPieceWords, count - done));
    MPI_Bcast(words.data() + done, piece, MPI_UINT64_T, from, MPI_COMM_WORLD);
  }
}

void MpiContext::send(int to, std::span<const std::uint64_t> words) const {
  if (!distributed()) throw std::logic_error("send needs a job of several ranks");
  std::uint64_t count = words.size();
  MPI_Send(&count, 1, MPI_UINT64_T, to, kWordsTag, MPI_COMM_WORLD);
  for (std::size_t done = 0; done < count; done += kPieceWords) {
    const auto piece = static_cast<int>(std::min<std::size_t>(kPieceWords, count - done));
    MPI_Send(words.data() + done, piece, MPI_UINT64_T, to, kWordsTag, MPI_COMM_WORLD);
  }
}

std::vector<std::uint64_t> MpiContext::receive(int from) const {
  if (!distributed()) throw std::logic_error("receive needs a job of several ranks");
  std::uint64_t count = 0;
  MPI_Recv(&count, 1, MPI_UINT64_T, from, kWordsTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  std::vector<std::uint64_t> words(count);
  for (std::size_t done = 0; done < count; done += kPieceWords) {
    const auto piece = static_cast<int>(std::min<std::size_t>(kPieceWords, count - done));
    MPI_Recv(words.data() + done, piece, MPI_UINT64_T, from, kWordsTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
  }
  return words;
}

}  // namespace rpcover::cli
