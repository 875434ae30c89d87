/*
 * Sorts the columns of a recurrence plot into classes of equal columns and draws random paths over
 * them. Workers hash each column; a serial pass then recomputes and compares the columns that
 * share a hash, giving every vector a root, the smallest vector with the same column. Roots become
 * class numbers and offsets in Twins, which twin_path reads to jump from a vector to the successor
 * of one of its twins.
 */
#include "surrogates/twins.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "phase/column_kernel.hpp"
#include "toolbox/numeric_constants.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover {

namespace {

// Columns handed to a worker at a time: 130 columns make 3 tasks, the last with 2.
constexpr std::size_t kColumnsPerTask = 64;

// Returns a 64-bit hash of a packed column, eight bytes at a time.
std::uint64_t column_hash(std::span<const unsigned char> packed) {
  std::uint64_t h = 0x243F6A8885A308D3ULL ^ packed.size();
  std::size_t p = 0;
  for (; p + 8 <= packed.size(); p += 8) {
    std::uint64_t word;
    std::memcpy(&word, packed.data() + p, 8);
    h = (h ^ word) * kGoldenGamma;
    h ^= h >> 29;
  }
  // The 0 to 7 bytes left over are padded with zeros to a full word, so no read passes the end of
  // the column.
  std::uint64_t tail = 0;
  std::memcpy(&tail, packed.data() + p, packed.size() - p);
  h = (h ^ tail) * 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 31);
}

// Returns the hash of every column, computed on `threads` workers, progress called after each
// task.
std::vector<std::uint64_t> column_hashes(const PhaseSpace& space, const RecurrenceRule& rule,
                                         int threads, const ProgressCallback& progress) {
  const std::size_t n = space.size;
  const std::size_t bytes = packed_column_bytes(n);
  std::vector<std::uint64_t> hashes(n);
  // One buffer per worker, reused from task to task: workers never share one, and each writes its
  // own elements of hashes, so no lock is needed.
  std::vector<std::vector<unsigned char>> columns(
      static_cast<std::size_t>(resolve_threads(threads)), std::vector<unsigned char>(bytes));
  const std::size_t tasks = (n + kColumnsPerTask - 1) / kColumnsPerTask;
  parallel_for(
      tasks, threads,
      [&](std::size_t task, int worker) {
        std::vector<unsigned char>& column = columns[static_cast<std::size_t>(worker)];
        const std::size_t last = std::min(n, (task + 1) * kColumnsPerTask);
        for (std::size_t j = task * kColumnsPerTask; j < last; ++j) {
          recurrence_column(space, j, rule, column);
          hashes[j] = column_hash(column);
        }
      },
      progress);
  return hashes;
}

}  // namespace

Twins find_twins(const PhaseSpace& space, const RecurrenceRule& rule, int threads,
                 const ProgressCallback& progress) {
  check_rule(rule);
  const std::size_t n = space.size;
  if (n == 0) throw std::invalid_argument("series gives no phase-space vector");
  if (n >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::invalid_argument("series has too many vectors for twins (2^32 or more)");
  }
  const std::vector<std::uint64_t> hashes =
      column_hashes(space, rule, threads, stage_progress(progress, 0, 2));
  const ProgressCallback comparing = stage_progress(progress, 1, 2);
  std::vector<std::uint32_t> by_hash(n);
  for (std::size_t i = 0; i < n; ++i) by_hash[i] = static_cast<std::uint32_t>(i);
  // Equal hashes end up side by side. Ties go by index, which makes the first vector of a run, and
  // the first of each distinct column in it, the smallest; the numbering below relies on this.
  std::sort(by_hash.begin(), by_hash.end(), [&](std::uint32_t a, std::uint32_t b) {
    return hashes[a] != hashes[b] ? hashes[a] < hashes[b] : a < b;
  });

  // Within a run of equal hashes, each vector joins the first earlier vector whose column
  // equals its own; only one column per distinct column of the run is kept.
  std::vector<std::uint32_t> root(n);
  const std::size_t bytes = packed_column_bytes(n);
  std::vector<unsigned char> column(bytes);
  std::vector<std::vector<unsigned char>> kept;
  std::vector<std::uint32_t> kept_root;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && hashes[by_hash[last]] == hashes[by_hash[first]]) ++last;
    // Equal columns have equal hashes, so a hash that occurs once proves there is no twin and the
    // column need not be computed again.
    if (last - first == 1) {
      root[by_hash[first]] = by_hash[first];
    } else {
      kept.clear();
      kept_root.clear();
      for (std::size_t p = first; p < last; ++p) {
        const std::uint32_t i = by_hash[p];
        report_progress(comparing, p, n);
        recurrence_column(space, i, rule, column);
        std::size_t c = 0;
        while (c < kept.size() && kept[c] != column) ++c;
        if (c == kept.size()) {
          kept.push_back(column);
          kept_root.push_back(i);
        }
        root[i] = kept_root[c];
      }
    }
    first = last;
  }

  // Classes numbered by their smallest member: roots are the smallest members (each run is
  // visited in increasing index order), so a pass in index order meets every root first.
  Twins twins;
  twins.class_of.assign(n, 0);
  std::vector<std::uint32_t> size_of;
  std::vector<std::uint32_t> class_of_root(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (root[i] == i) {
      class_of_root[i] = static_cast<std::uint32_t>(size_of.size());
      size_of.push_back(0);
    }
    twins.class_of[i] = class_of_root[root[i]];
    ++size_of[twins.class_of[i]];
  }
  // Running sums of the class sizes: sizes 2, 1, 3 give starts 0, 2, 3, 6.
  twins.class_start.assign(size_of.size() + 1, 0);
  for (std::size_t c = 0; c < size_of.size(); ++c) {
    twins.class_start[c + 1] = twins.class_start[c] + size_of[c];
  }
  twins.members.resize(n);
  // The next free slot of each class; filling in index order keeps the members of a class
  // increasing.
  std::vector<std::uint32_t> fill(twins.class_start.begin(), twins.class_start.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    twins.members[fill[twins.class_of[i]]++] = static_cast<std::uint32_t>(i);
  }
  return twins;
}

std::vector<std::uint32_t> twin_path(const Twins& twins, std::size_t length, DrawEngine& engine) {
  const std::size_t n = twins.class_of.size();
  std::vector<std::uint32_t> path(length);
  // Without vectors there is nothing to draw from, so the path stays all zeros.
  if (length == 0 || n == 0) return path;
  std::uint32_t at = draw_below(engine, n);
  path[0] = at;
  for (std::size_t t = 1; t < length; ++t) {
    const std::span<const std::uint32_t> choices = twins.twins_of(at);
    const std::uint32_t j = choices[draw_below(engine, choices.size())];
    // With 5 vectors and twins {1, 3}, a step from 1 that draws j = 3 goes on to 4. From 4, if it
    // has no twin, j is 4 again and a second draw picks any vector. The order and number of draws
    // fix the path for a given engine state.
    at = j + 1 < n ? j + 1 : draw_below(engine, n);
    path[t] = at;
  }
  return path;
}

}  // namespace rpcover
