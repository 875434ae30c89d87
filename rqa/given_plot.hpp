#pragma once

// Recurrence quantification of a plot the caller brings as a boolean matrix, so that plots
// made elsewhere can be measured exactly as this library measures its own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rqa/rqa_measures.hpp"
#include "rqa/rqa_options.hpp"

namespace rpcover {

// A boolean matrix, rows packed into 64-bit words: cell (i, j) is bit j % 64 of
// words[i * stride() + j / 64]; the bits past `cols` in each row's last word are ignored.
struct BitMatrix {
  std::size_t rows = 0, cols = 0;
  std::vector<std::uint64_t> words;

  std::size_t stride() const { return (cols + 63) / 64; }
  bool at(std::size_t i, std::size_t j) const {
    return (words[i * stride() + j / 64] >> (j % 64)) & 1;
  }
};

// Returns the rows x cols matrix whose rows are packed 8 cells a byte in `bytes`: cell (i, j)
// is bit j % 8 of byte i * ceil(cols / 8) + j / 8 (numpy's packbits(..., bitorder="little")
// along the rows). The bits past `cols` in a row's last byte are ignored.
BitMatrix bit_matrix_from_bytes(std::size_t rows, std::size_t cols, const std::uint8_t* bytes);

// Returns the measures of the given auto plot `plot` (square, at least 1 x 1) with the Theiler
// window, lmin and vmin of `options`, as rqa() counts them for its own plot. The plot is swept
// whole, both triangles, whether or not it is symmetric: a symmetric plot gives rqa()'s
// measures, an asymmetric one (e.g. a fixed-amount-of-neighbours plot) has its lines counted
// where they are. Throws std::invalid_argument for a plot that is empty, not square, or whose
// words do not match its size, and for the options rqa() refuses.
RqaMeasures rqa_of_plot(const BitMatrix& plot, const RqaOptions& options = {});

}  // namespace rpcover
