#pragma once

// The result of a recurrence quantification: line histograms and the measures drawn from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace rpcover {

// Line-length histograms: entry l counts the lines of length l (entry 0 is always 0); each
// vector ends at the longest line (a single 0 when there is none). Conventions, with the Theiler
// window w removing every cell with |i - j| < w:
// - diagonal: maximal runs of recurrent cells along each diagonal j - i = k, |k| >= w, in both
//   triangles, at full length up to the border;
// - vertical: maximal runs of recurrent cells in each column, the column split where it crosses
//   the window;
// - white: runs of non-recurrent cells in each column with a recurrent cell at both ends, the
//   window's cells counting as recurrent (so the main diagonal does at w = 1); runs that touch
//   the top or bottom border are not counted.
struct LineHistograms {
  std::vector<std::uint64_t> diagonal;  // P(l), diagonal lines
  std::vector<std::uint64_t> vertical;  // P(v), vertical lines
  std::vector<std::uint64_t> white;     // white vertical lines (recurrence times)
};

// The recurrence of the diagonals, by distance k = |j - i| from the main diagonal, k = 0 ..
// max(rows, cols) - 1: both diagonals j - i = k and j - i = -k are pooled (in an auto-plot they
// are mirror images). The distances inside the Theiler window have no cells.
struct DiagonalCounts {
  std::vector<std::uint64_t> recurrent;  // recurrent cells at distance k
  std::vector<std::uint64_t> cells;      // cells at distance k outside the window
};

// The standard measures (names as written in every result file). A measure whose
// denominator is 0 is NaN.
struct RqaMeasures {
  std::size_t n = 0;            // vectors (rows and columns of the plot)
  std::size_t excluded = 0;     // vectors left out of every cell (see rqa_excluding)
  std::uint64_t recurrent = 0;  // recurrent cells outside the Theiler window
  std::uint64_t cells = 0;      // cells outside the Theiler window
  double RR = 0;                // recurrent / cells
  double DET = 0;               // sum_{l>=lmin} l P(l) / recurrent
  double L = 0;                 // mean length of the diagonal lines >= lmin
  std::size_t Lmax = 0;         // longest diagonal line (0 when there is none)
  double DIV = 0;               // 1 / Lmax
  double ENTR = 0;              // Shannon entropy (natural log) of P(l), l >= lmin
  double LAM = 0;               // sum_{v>=vmin} v P(v) / recurrent
  double TT = 0;                // mean length of the vertical lines >= vmin
  std::size_t Vmax = 0;         // longest vertical line
  double VENTR = 0;             // entropy of P(v), v >= vmin
  double MRT = 0;               // mean white vertical line (recurrence time)
  std::size_t Wmax = 0;         // longest white vertical line
  double WENTR = 0;             // entropy of the white-line histogram
  double W_div = 0;             // 1 / Wmax
  std::uint64_t NMPRT = 0;      // lines of the most frequent white-line length (0: no line)
  double RATIO = 0;             // DET / RR
  // Least-squares slope of the recurrence rate RR_k of the diagonals at distance k against k
  // (in RR per diagonal, k in samples), over the distances outside the window, k = w .. K - 1
  // with K = max(rows, cols), less the farthest floor((K - w) / 10) of them; NaN below two.
  double TREND = 0;
  LineHistograms histograms;
  DiagonalCounts diagonals;
};

// Returns the tau-recurrence rate: RR_k = recurrent / cells of the diagonals at distance k (see
// DiagonalCounts), NaN inside the Theiler window.
inline std::vector<double> diagonal_rates(const RqaMeasures& m) {
  std::vector<double> rates(m.diagonals.cells.size());
  for (std::size_t k = 0; k < rates.size(); ++k) {
    rates[k] = m.diagonals.cells[k] == 0 ? std::numeric_limits<double>::quiet_NaN()
                                         : static_cast<double>(m.diagonals.recurrent[k]) /
                                               static_cast<double>(m.diagonals.cells[k]);
  }
  return rates;
}

// Returns the measures as (name, value) pairs in the order every table and result file uses;
// the integer measures are converted to double exactly (they are below 2^53).
inline std::array<std::pair<std::string_view, double>, 17> measure_fields(const RqaMeasures& m) {
  return {{{"RR", m.RR},
           {"DET", m.DET},
           {"L", m.L},
           {"Lmax", static_cast<double>(m.Lmax)},
           {"DIV", m.DIV},
           {"ENTR", m.ENTR},
           {"LAM", m.LAM},
           {"TT", m.TT},
           {"Vmax", static_cast<double>(m.Vmax)},
           {"VENTR", m.VENTR},
           {"MRT", m.MRT},
           {"Wmax", static_cast<double>(m.Wmax)},
           {"WENTR", m.WENTR},
           {"W_div", m.W_div},
           {"NMPRT", static_cast<double>(m.NMPRT)},
           {"RATIO", m.RATIO},
           {"TREND", m.TREND}}};
}

}  // namespace rpcover
