#include "plots.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "phase/column_kernel.hpp"
#include "toolbox/parallel.hpp"

namespace rpcover::python {
namespace {

// Rows per task: enough cells per task that handing out tasks costs nothing, few enough
// that a Ctrl-C is noticed soon.
constexpr std::size_t kRowsPerTask = 64;

// spread[b]: the eight bytes 0/1 of the bits of b, bit 0 first.
const std::array<std::array<std::uint8_t, 8>, 256>& spread_bits() {
  static const auto table = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) {
      for (std::size_t bit = 0; bit < 8; ++bit) t[b][bit] = (b >> bit) & 1;
    }
    return t;
  }();
  return table;
}

// Writes the packed column as `rows` bytes 0/1; with `and_into`, ANDs them into `out`.
void unpack(std::span<const unsigned char> packed, std::size_t rows, std::uint8_t* out,
            bool and_into) {
  const auto& spread = spread_bits();
  for (std::size_t i = 0; i < rows; i += 8) {
    const auto& bytes = spread[packed[i / 8]];
    const std::size_t count = std::min<std::size_t>(8, rows - i);
    for (std::size_t k = 0; k < count; ++k) {
      out[i + k] = and_into ? static_cast<std::uint8_t>(out[i + k] & bytes[k]) : bytes[k];
    }
  }
}

// Row i of a plot of one space is its column i (the rule is symmetric in i and j), so rows
// come from the library's column kernel.
void fill_self_rows(const PlotPair& pair, std::size_t first_row, std::size_t last_row,
                    std::uint8_t* out, bool and_into, std::vector<unsigned char>& packed) {
  const std::size_t n = pair.a->size;
  packed.resize(packed_column_bytes(n));
  for (std::size_t i = first_row; i < last_row; ++i) {
    recurrence_column(*pair.a, i, pair.rule, packed);
    unpack(packed, n, out + i * n, and_into);
  }
}

void fill_cross_rows(const PlotPair& pair, std::size_t first_row, std::size_t last_row,
                     std::uint8_t* out) {
  const std::size_t columns = pair.b->size;
  for (std::size_t i = first_row; i < last_row; ++i) {
    std::uint8_t* row = out + i * columns;
    for (std::size_t j = 0; j < columns; ++j) {
      row[j] = is_recurrent(*pair.a, i, *pair.b, j, pair.rule);
    }
  }
}

}  // namespace

void check_plot_size(std::size_t rows, std::size_t columns, std::size_t max_cells) {
  if (columns != 0 && rows > max_cells / columns) {
    throw std::invalid_argument(
        "a plot of " + std::to_string(rows) + " x " + std::to_string(columns) +
        " cells is above the limit of " + std::to_string(max_cells) +
        " cells (max_cells); the measures (rqa, cover) need no stored plot");
  }
}

void fill_plot(const PlotPair& first, const PlotPair* second, std::uint8_t* out, int threads,
               const ProgressCallback& progress) {
  const std::size_t rows = first.a->size;
  const std::size_t tasks = (rows + kRowsPerTask - 1) / kRowsPerTask;
  const bool self = first.a == first.b;
  std::vector<std::vector<unsigned char>> packed(
      static_cast<std::size_t>(resolve_threads(threads)));
  parallel_for(
      tasks, threads,
      [&](std::size_t task, int worker) {
        const std::size_t begin = task * kRowsPerTask;
        const std::size_t end = std::min(rows, begin + kRowsPerTask);
        auto& buffer = packed[static_cast<std::size_t>(worker)];
        if (self) {
          fill_self_rows(first, begin, end, out, false, buffer);
        } else {
          fill_cross_rows(first, begin, end, out);
        }
        if (second != nullptr) fill_self_rows(*second, begin, end, out, true, buffer);
      },
      progress);
}

void fill_neighbour_plot(const NeighbourPlot& plot, std::uint8_t* out) {
  for (std::size_t j = 0; j < plot.size; ++j) {
    for (std::uint32_t i : plot.column(j)) out[std::size_t{i} * plot.size + j] = 1;
  }
}

}  // namespace rpcover::python
