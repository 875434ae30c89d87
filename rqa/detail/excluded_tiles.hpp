#pragma once

// A plot read with the cells of excluded vectors forced to one colour.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rqa/detail/plot_sweep.hpp"

namespace rpcover::detail {

// The tiles of `inner` with every cell (i, j) of an excluded row i or column j cleared (`set`
// false: not recurrent) or set (`set` true: recurrent), for every threshold. `excluded` holds
// the flags 64 to a word (see packed_flags); the plot's rows and columns are the same vectors.
// A tile the inner source found empty stays empty when clearing; when setting, a tile with an
// excluded row or column is written out in full, so the sweep never skips it as empty.
class ExcludedTiles : public TileSource {
 public:
  ExcludedTiles(const TileSource& inner, const std::vector<std::uint64_t>& excluded, bool set)
      : inner_(inner), excluded_(excluded), set_(set) {}
  std::size_t thresholds() const override { return inner_.thresholds(); }
  void fill(std::size_t i0, std::size_t nr, std::size_t j0, std::size_t nc, std::uint64_t* words,
            double* scratch, std::uint8_t* empty) const override {
    inner_.fill(i0, nr, j0, nc, words, scratch, empty);
    // Tiles start at multiples of 64.
    const std::uint64_t rows = excluded_[i0 / 64], cols = excluded_[j0 / 64];
    if (rows == 0 && cols == 0) return;
    for (std::size_t q = 0; q < inner_.thresholds(); ++q) {
      std::uint64_t* col = words + 64 * q;
      if (set_) {
        if (empty[q]) std::fill(col, col + 64, std::uint64_t{0});
        empty[q] = 0;
        for (std::size_t p = 0; p < 64; ++p) {
          col[p] = ((cols >> p) & 1) ? ~std::uint64_t{0} : col[p] | rows;
        }
      } else if (!empty[q]) {
        for (std::size_t p = 0; p < 64; ++p) {
          col[p] = ((cols >> p) & 1) ? 0 : col[p] & ~rows;
        }
      }
    }
  }

 private:
  const TileSource& inner_;
  const std::vector<std::uint64_t>& excluded_;
  bool set_;
};

}  // namespace rpcover::detail
