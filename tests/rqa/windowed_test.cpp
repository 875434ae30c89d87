#include "rqa/windowed.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "tests/rqa/dense_reference.hpp"
#include "tests/rqa/measures_check.hpp"

namespace {

using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::RqaOptions;

TEST(Windowed, EveryWindowMatchesTheDenseReferenceOfItsSubPlot) {
  std::mt19937 engine(9);
  const std::vector<double> x = check::series(260, 0, engine);
  const PhaseSpace space = rpcover::embed(x, {2, 3});
  const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.2};
  for (const auto& [window, step] :
       {std::pair<std::size_t, std::size_t>{70, 30}, {254, 1}, {1, 100}, {65, 64}}) {
    for (int threads : {1, 4}) {
      RqaOptions options;
      options.threads = threads;
      const auto table = rpcover::windowed_rqa(space, rule, window, step, options);
      ASSERT_EQ(table.size(), (space.size - window) / step + 1);
      for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(table[k].start, k * step);
        const std::vector<double> part(
            x.begin() + static_cast<std::ptrdiff_t>(k * step),
            x.begin() + static_cast<std::ptrdiff_t>(k * step + window + 3));
        const PhaseSpace sub = rpcover::embed(part, {2, 3});
        check::same(table[k].measures, dense::measures(dense::plot(sub, sub, rule), 1, 2, 2),
                    "window=" + std::to_string(window) + " start=" + std::to_string(k * step));
      }
    }
  }
}

TEST(Windowed, RejectsBadWindows) {
  const PhaseSpace space = rpcover::embed(std::vector<double>(10, 1.0));
  const RecurrenceRule rule{rpcover::Norm::maximum, rpcover::Comparison::less, 0.2};
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 0, 1), std::invalid_argument);
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 3, 0), std::invalid_argument);
  EXPECT_THROW(rpcover::windowed_rqa(space, rule, 11, 1), std::invalid_argument);
}

}  // namespace
