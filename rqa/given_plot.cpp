/*
 * Measures a boolean matrix supplied by the caller. Its rows are packed into 64-bit words, checked
 * for shape and size, and fed to the shared sweep by a tile source that turns row words into
 * column words.
 */
#include "rqa/given_plot.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "rqa/detail/quantify_checks.hpp"

namespace rpcover {

namespace {

// The tiles of a stored matrix: each 64 x 64 block turned from row words into column words.
class MatrixTiles : public detail::TileSource {
 public:
  // Keeps a reference only, so the matrix must outlive the tiles.
  explicit MatrixTiles(const BitMatrix& plot) : plot_(plot) {}
  std::size_t thresholds() const override { return 1; }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double*, std::uint8_t* empty) const override {
    // Bits are only ORed in below, so the words must start at 0.
    std::fill(words, words + 64, std::uint64_t{0});
    const std::size_t stride = plot_.stride();
    std::uint64_t any = 0;
    // j0 is a multiple of 64, so the tile's columns are one word of each row.
    for (std::size_t b = 0; b < nr; ++b) {
      std::uint64_t row = plot_.words[(i0 + b) * stride + j0 / 64];
      any |= row;
      // Visits the set bits only, lowest first: row 0b1010 in row b sets bit b of words[1], then
      // of words[3].
      while (row) {
        const auto p = static_cast<std::size_t>(std::countr_zero(row));
        row &= row - 1;
        if (p < nc) words[p] |= std::uint64_t{1} << b;
      }
    }
    // Stray bits past the last column also count in `any`; such a tile is not flagged, its words
    // are simply 0.
    if (any == 0) empty[0] = 1;
  }

 private:
  const BitMatrix& plot_;
};

}  // namespace

BitMatrix bit_matrix_from_bytes(std::size_t rows, std::size_t cols, const std::uint8_t* bytes) {
  BitMatrix plot{rows, cols, {}};
  const std::size_t stride = plot.stride();
  // For 100 columns a packed row has 13 bytes and a stride of 2 words; the 3 bytes not copied stay
  // 0 from the assign.
  const std::size_t row_bytes = (cols + 7) / 8;
  plot.words.assign(rows * stride, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::uint8_t* row = bytes + i * row_bytes;
    std::uint64_t* words = plot.words.data() + i * stride;
    if constexpr (std::endian::native == std::endian::little) {
      // A word's bytes are its cells in order, as the packed row holds them.
      std::memcpy(words, row, row_bytes);
    } else {
      for (std::size_t b = 0; b < row_bytes; ++b) {
        words[b / 8] |= std::uint64_t{row[b]} << (8 * (b % 8));
      }
    }
    // With 100 columns the last word keeps its low 36 bits. A multiple of 64 is skipped, as its
    // mask would be 0 and wipe a full word.
    if (cols % 64 != 0) words[stride - 1] &= (std::uint64_t{1} << (cols % 64)) - 1;
  }
  return plot;
}

RqaMeasures rqa_of_plot(const BitMatrix& plot, const RqaOptions& options) {
  if (plot.rows == 0 || plot.cols == 0) {
    throw std::invalid_argument("plot must hold at least one cell");
  }
  if (plot.rows != plot.cols) {
    throw std::invalid_argument("plot must be square for an auto plot, got " +
                                std::to_string(plot.rows) + " x " + std::to_string(plot.cols));
  }
  // The tiles index the words without a bounds check, so the size must match before the sweep.
  if (plot.words.size() != plot.rows * plot.stride()) {
    throw std::invalid_argument("plot holds " + std::to_string(plot.words.size()) +
                                " words, its size needs " +
                                std::to_string(plot.rows * plot.stride()));
  }
  detail::check_options(options);
  const MatrixTiles tiles(plot);
  return detail::quantify({plot.rows, plot.cols, false, options.theiler}, tiles, options);
}

}  // namespace rpcover
