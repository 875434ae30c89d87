#pragma once

// The processes of one run of the command: under an MPI launcher (mpirun, srun) the ranks of
// the job, otherwise this process alone. Every caller uses the same interface either way; a
// build without MPI only ever has the single process.

#include <cstdint>
#include <span>
#include <vector>

namespace rpcover::cli {

class MpiContext {
 public:
  // Joins the job when the process was started by an MPI launcher (and the build has MPI),
  // else stands for this process alone without starting MPI at all, so a plain run pays
  // nothing for it. Only one context may exist at a time; a second throws std::logic_error.
  MpiContext();
  // Leaves the job (MPI_Finalize) when it was joined.
  ~MpiContext();
  MpiContext(const MpiContext&) = delete;
  MpiContext& operator=(const MpiContext&) = delete;

  // Returns the context main() made or, where there is none (a test calling the command's
  // parts directly), one that stands for this process alone; inside a share of
  // distributed_chunks, that share's solo context. The command passes its context instead; this
  // is for code that has none to hand.
  static const MpiContext& current();

  // Makes rank 0 work alone from here on, as the single process would, with all the cores of
  // its binding: for the subcommands that are not spread over ranks (the other ranks have
  // left). Call it on rank 0 only.
  void work_alone();

  // Returns a context in which this rank works as a process of its own (rank 0 of 1, its
  // thread share kept): for the independent pieces of work a rank does on its own share, inside
  // which every step takes its single-process path and no exchange is attempted. The job's
  // context is left as it is.
  MpiContext solo() const;

  // While it lives, current() returns `context` (a solo context of a share).
  class CurrentScope {
   public:
    explicit CurrentScope(const MpiContext& context);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    const MpiContext* outer_;
  };

  // Returns this process's rank, 0 .. size() - 1.
  int rank() const { return rank_; }
  // Returns the number of processes of the job (1 without MPI).
  int size() const { return size_; }
  // Returns whether this is rank 0, the one that reads the input and writes the output.
  bool is_root() const { return rank_ == 0; }
  // Returns whether the work is spread over more than one process; the collective steps
  // below do nothing (or throw, for send and receive) when it is not.
  bool distributed() const { return size_ > 1; }

  // Returns the thread count for the library's `threads` option: `requested` when it is not 0;
  // for 0 (all cores) in a job, this rank's share of the cores it may run on (the cores of its
  // binding divided among the ranks of the node bound to the same cores, at least 1); for 0
  // without a launcher, 0 (the library's all cores).
  int threads(int requested) const;

  // The collective steps below must be called by every rank in the same order.

  // Returns the lowest rank that passes flagged = true, or size() when none does.
  int lowest_flagged_rank(bool flagged) const;
  // Replaces `words` on every rank with those of rank `from`.
  void broadcast(std::vector<std::uint64_t>& words, int from) const;

  // Point-to-point steps: a send to rank r is matched by a receive(from this rank) there.
  void send(int to, std::span<const std::uint64_t> words) const;
  std::vector<std::uint64_t> receive(int from) const;

 private:
  struct Alone {};
  explicit MpiContext(Alone) {}
  MpiContext(Alone, int threads, int bound_cores) : threads_(threads), bound_cores_(bound_cores) {}
  void enroll();
  void leave();

  int rank_ = 0;
  int size_ = 1;
  int threads_ = 0;      // threads(0): the rank's share of its cores, 0 alone
  int bound_cores_ = 0;  // the cores of the rank's binding, 0 alone
  bool joined_ = false;  // MPI was initialised by this context
};

}  // namespace rpcover::cli
