#include "cover/detail/trial_columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recurrence/error_count.hpp"
#include "tests/support/dense_plot.hpp"
#include "tests/support/sanitized.hpp"

namespace {

using rpcover::Comparison;
using rpcover::Norm;
using rpcover::PhaseSpace;
using rpcover::RecurrenceRule;
using rpcover::detail::TrialMethod;

using test_support::dense_plot;
using test_support::kSanitized;

// One coordinate: values on a coarse grid (many ties, with eps too), or uniform ones, with
// infinities and signed zeros mixed in.
PhaseSpace scalar_space(std::size_t n, bool grid, std::mt19937& engine) {
  std::uniform_int_distribution<int> step(0, 12);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> rare(0, 29);
  PhaseSpace space{n, 1, std::vector<double>(n)};
  for (double& v : space.coordinates) {
    const int r = rare(engine);
    v = r == 0   ? std::numeric_limits<double>::infinity()
        : r == 1 ? -0.0
        : grid   ? step(engine) / 8.0
                 : uniform(engine);
  }
  return space;
}

// Inputs of every size up to 66 (past the run count's 64, where it falls back to bits), in an
// order where a reused workspace shrinks within one lane stride (8 to 3, 31 to 17) and across
// strides, some repeated, and targets among them or with a copy of an input's values.
std::vector<std::pair<std::vector<int>, int>> trials_for(std::size_t n, std::mt19937& engine) {
  std::uniform_int_distribution<int> column(0, static_cast<int>(n) - 1);
  std::vector<std::pair<std::vector<int>, int>> trials;
  for (int k : {0, 1, 2, 5, 8, 3, 31, 17, 63, 64, 65, 66, 50}) {
    std::vector<int> inputs(static_cast<std::size_t>(k));
    for (int& c : inputs) c = column(engine);
    trials.emplace_back(inputs, column(engine));
  }
  trials.push_back({{3 % static_cast<int>(n), 3 % static_cast<int>(n)}, column(engine)});
  trials.push_back({{column(engine), 0}, 0});
  return trials;
}

TEST(TrialColumns, EveryMethodCountsAsTheDensePlot) {
  std::mt19937 engine(5);
  const std::vector<std::size_t> lengths =
      kSanitized ? std::vector<std::size_t>{1, 7, 8, 9, 70, 301}
                 : std::vector<std::size_t>{1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 129, 301, 1000};
  long nonzero = 0;
  for (std::size_t n : lengths) {
    for (bool grid : {true, false}) {
      const PhaseSpace space = scalar_space(n, grid, engine);
      const auto trials = trials_for(n, engine);
      for (double eps : {1e-9, 0.125, 0.3, 3.0}) {
        for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
          for (Comparison comparison : {Comparison::less, Comparison::less_equal}) {
            const RecurrenceRule rule{norm, comparison, eps};
            const RecurrenceMatrix plot = dense_plot(space, rule);
            for (TrialMethod method :
                 {TrialMethod::dense, TrialMethod::sorted_bits, TrialMethod::runs}) {
              const rpcover::detail::TrialColumns source(space, rule, method);
              rpcover::detail::TrialWorkspace workspace;
              for (const auto& [inputs, target] : trials) {
                const int expected = search_error_count(plot, inputs, target);
                ASSERT_EQ(source.count(inputs, target, workspace), expected)
                    << "n " << n << " eps " << eps << " norm " << rpcover::norm_name(norm)
                    << " method " << static_cast<int>(method) << " k " << inputs.size();
                nonzero += expected != 0;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(nonzero, 200);
}

// Several coordinates on a grid (ties, equal vectors, eps at pair distances) or uniform: the
// k-d tree's runs and bits, built on one worker or several, count as the dense plot, with rows
// past the packed ones and every trial shape.
TEST(TrialColumns, TreeColumnsCountAsTheDensePlot) {
  std::mt19937 engine(11);
  const std::vector<std::size_t> lengths = kSanitized
                                               ? std::vector<std::size_t>{9, 70, 301}
                                               : std::vector<std::size_t>{1, 9, 17, 70, 301, 1203};
  std::uniform_int_distribution<int> step(-4, 4);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  long nonzero = 0;
  for (std::size_t n : lengths) {
    for (std::size_t dim : {2u, 3u}) {
      for (bool grid : {true, false}) {
        PhaseSpace space{n, dim, std::vector<double>(n * dim)};
        for (double& v : space.coordinates) v = grid ? step(engine) / 8.0 : uniform(engine);
        const auto trials = trials_for(n, engine);
        for (double eps : {0.125, 0.3, 0.9}) {
          for (Norm norm : {Norm::euclidean, Norm::maximum, Norm::manhattan}) {
            for (Comparison comparison : {Comparison::less, Comparison::less_equal}) {
              const RecurrenceRule rule{norm, comparison, eps};
              const RecurrenceMatrix plot = dense_plot(space, rule);
              for (TrialMethod method : {TrialMethod::sorted_bits, TrialMethod::runs}) {
                for (int threads : {1, 4}) {
                  const rpcover::detail::TrialColumns source(space, rule, method, threads);
                  rpcover::detail::TrialWorkspace workspace;
                  for (const auto& [inputs, target] : trials) {
                    const int expected = search_error_count(plot, inputs, target);
                    ASSERT_EQ(source.count(inputs, target, workspace), expected)
                        << "n " << n << " m " << dim << " grid " << grid << " eps " << eps
                        << " norm " << rpcover::norm_name(norm) << " method "
                        << static_cast<int>(method) << " threads " << threads << " k "
                        << inputs.size();
                    nonzero += expected != 0;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(nonzero, 200);
}

}  // namespace
