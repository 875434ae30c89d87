#pragma once

// The plot held as bit rows: row j of an N-node graph is ceil(N / 64) words, bit i of the
// row in word i / 64, bit i % 64. Rows are filled from the tile kernels of phase/, so every
// cell is the rule's own compare, bit for bit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"

namespace rpcover::detail {

// Writes the 64 column words of the tile of rows [i0, i0 + nr) and columns [j0, j0 + nc): bit
// b of words[p] is cell (i0 + b, j0 + p); bits of rows >= nr are 0.
using TileFill = std::function<void(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc,
                                    std::uint64_t* words)>;

// The tiles of the plot of `rows` against `cols` under `rule` (the recurrence plot when both are
// one space). The spaces are held by reference.
TileFill rule_tiles(const PhaseSpace& rows, const PhaseSpace& cols, const RecurrenceRule& rule);

// The tiles of the joint plot: the AND of the plots of `a` under rule_a and `b` under rule_b.
TileFill joint_tiles(const PhaseSpace& a, const RecurrenceRule& rule_a, const PhaseSpace& b,
                     const RecurrenceRule& rule_b);

// Returns the words a row of `bits` bits takes.
inline std::size_t row_words(std::size_t bits) { return (bits + 63) / 64; }

// Returns the bytes the rows of an N x N plot take.
inline std::size_t rows_bytes(std::size_t n) { return n * row_words(n) * sizeof(std::uint64_t); }

// Throws std::invalid_argument ("<rows> take X MB, above the memory limit of Y MB
// (memory_limit)", rows saying whose rows, e.g. "network: the bit rows of 300 vectors") when
// bytes > limit; megabytes are rounded up.
void check_rows_memory(std::size_t bytes, std::size_t limit, const std::string& rows);

// Clears in words[p] (the column j0 + p, rows i0 ..) the cells with |i - j| < theiler, for
// p < nc. theiler = 0 clears nothing.
void mask_window(std::size_t i0, std::size_t j0, std::size_t nc, std::size_t theiler,
                 std::uint64_t* words);

class BitRows {
 public:
  BitRows() = default;

  // Builds `count` rows of `bits` bits: row j holds the column j of the plot that `fill` gives
  // (rows of the plot are the bits), less the cells with |i - j| < theiler. The columns are cut
  // into blocks of 64, one task each.
  BitRows(std::size_t bits, std::size_t count, const TileFill& fill, std::size_t theiler,
          int threads);

  std::size_t size() const { return count_; }
  std::size_t bits() const { return bits_; }
  std::size_t words() const { return words_; }
  const std::uint64_t* row(std::size_t j) const { return data_.data() + j * words_; }
  bool test(std::size_t j, std::size_t i) const { return (row(j)[i / 64] >> (i % 64)) & 1; }

  // The words of row j that are not 0, in increasing order: word index[t] holds value[t].
  struct Sparse {
    const std::uint32_t* index;
    const std::uint64_t* value;
    std::size_t count;
  };
  Sparse sparse(std::size_t j) const {
    return {index_.data() + start_[j], value_.data() + start_[j], start_[j + 1] - start_[j]};
  }

  // Clears bit i of row j and bit j of row i; call index() after the last change.
  void clear_pair(std::size_t i, std::size_t j) {
    data_[j * words_ + i / 64] &= ~(std::uint64_t{1} << (i % 64));
    data_[i * words_ + j / 64] &= ~(std::uint64_t{1} << (j % 64));
  }

  // Lists the words of every row that are not 0 (see sparse).
  void index(int threads);

 private:
  std::size_t bits_ = 0, count_ = 0, words_ = 0;
  std::vector<std::uint64_t> data_;
  std::vector<std::size_t> start_;
  std::vector<std::uint32_t> index_;
  std::vector<std::uint64_t> value_;
};

// Returns the number of set bits of every column of the plot `fill` gives (`bits` rows,
// `count` columns), less the cells with |i - j| < theiler, computing each tile once and
// holding no more than one tile per thread.
std::vector<std::size_t> column_counts(std::size_t bits, std::size_t count, const TileFill& fill,
                                       std::size_t theiler, int threads);

// Returns the set bits of `n` words (the processor's own bit count where it has one).
std::uint64_t popcount_words(const std::uint64_t* words, std::size_t n);

// Returns the set bits of the AND of the sparse row a and the dense row b.
std::uint64_t popcount_and(const BitRows::Sparse& a, const std::uint64_t* b);

}  // namespace rpcover::detail
