#include "plots.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "toolbox/parallel.hpp"

namespace rpcover::python {
namespace {

// Rows per task: enough cells per task that handing out tasks costs nothing, few enough
// that a Ctrl-C is noticed soon.
constexpr std::size_t kRowsPerTask = 64;

void fill_rows(const PlotPair& pair, std::size_t first_row, std::size_t last_row,
               std::uint8_t* out, bool and_into) {
  const double threshold = compared_threshold(pair.rule);
  const std::size_t columns = pair.b->size;
  for (std::size_t i = first_row; i < last_row; ++i) {
    std::uint8_t* row = out + i * columns;
    for (std::size_t j = 0; j < columns; ++j) {
      const bool recurrent =
          within(compared_distance(*pair.a, i, *pair.b, j, pair.rule.norm), threshold,
                 pair.rule.comparison);
      row[j] = and_into ? static_cast<std::uint8_t>(row[j] & recurrent) : recurrent;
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
  parallel_for(
      tasks, threads,
      [&](std::size_t task, int) {
        const std::size_t begin = task * kRowsPerTask;
        const std::size_t end = std::min(rows, begin + kRowsPerTask);
        fill_rows(first, begin, end, out, false);
        if (second != nullptr) fill_rows(*second, begin, end, out, true);
      },
      progress);
}

}  // namespace rpcover::python
