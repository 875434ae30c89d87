#pragma once

// The settings of a run as the command line gives them: the input, the plot, the output, and
// the line and trial settings of the measures and the cover error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cover/cover_estimate.hpp"
#include "phase/phase_space.hpp"
#include "surrogates/surrogate_options.hpp"

namespace rpcover::cli {

struct InputSettings {
  std::string file = "-";            // "-": standard input
  std::vector<std::string> columns;  // -c/--column, 1-based indices or header names
  std::string delimiter;             // "" detects it
  bool exclude_missing = false;  // --missing exclude: missing samples read, their vectors left out
};

// How the recurrence plot is made, as parsed: at most one of eps, eps_std, rate, eps_max,
// eps_mean, neighbours, local_rate, corridor is set (request_of checks that exactly one is).
struct PlotSettings {
  EmbeddingOptions embedding;
  std::string norm = "euclidean";
  bool less_equal = false;
  std::optional<double> eps;
  std::optional<double> eps_std;
  std::optional<double> rate;
  std::optional<double> eps_max;        // a fraction of the largest distance outside the window
  std::optional<double> eps_mean;       // a fraction of the mean distance outside the window
  std::optional<double> neighbours;     // K nearest vectors a column (a whole number)
  std::optional<double> local_rate;     // K = round(q N) nearest vectors a column
  std::optional<std::string> corridor;  // "A:B": recurrent when A <= d < B
  std::size_t theiler = 1;
  bool normalize = false;  // z-score each column before embedding
};

struct OutputSettings {
  std::string format = "table";
  std::string output;  // "" or "-": standard output
  bool quiet = false;
  int threads = 0;  // 0: all cores
};

// The shortest lines counted by the line measures.
struct LineSettings {
  std::size_t lmin = 2;
  std::size_t vmin = 2;
};

// The trials of a cover estimate.
struct TrialSettings {
  int inputs = 30;
  int trials = 400;
  std::uint64_t seed = kDefaultCoverSeed;
  bool exclude_target = false;
  bool details = false;
};

// The test of significance of a run's measures (--surrogates K > 0 asks for one).
struct SignificanceSettings {
  std::size_t surrogates = 0;  // 0: no test
  std::string method = "fourier";
  std::uint64_t seed = kDefaultSurrogateSeed;
  std::size_t block = 0;  // the block method's block length
  std::string plot;       // PNG of the surrogates' histograms, "" for none
  std::string file;       // --significance-file: the table's own file, "" for the output
};

}  // namespace rpcover::cli
