#include "phase/detail/theiler_window.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

using rpcover::detail::cells_above_gap;
using rpcover::detail::window_cells;

// Every small plot shape, window and gap against a count of its cells one by one, the empty
// plots, windows wider than the plot and the rows past the columns among them.
TEST(TheilerWindow, ClosedFormsCountTheCellsOneByOne) {
  for (std::size_t rows = 0; rows <= 9; ++rows) {
    for (std::size_t cols = 0; cols <= 9; ++cols) {
      for (std::size_t w = 0; w <= 11; ++w) {
        std::uint64_t outside = 0, above = 0;
        for (std::size_t i = 0; i < rows; ++i) {
          for (std::size_t j = 0; j < cols; ++j) {
            if ((i > j ? i - j : j - i) >= w) ++outside;
            if (j >= i + w) ++above;
          }
        }
        SCOPED_TRACE(testing::Message() << rows << " x " << cols << ", window " << w);
        EXPECT_EQ(window_cells(rows, cols, w), outside);
        EXPECT_EQ(cells_above_gap(rows, cols, w), above);
      }
    }
  }
}

}  // namespace
