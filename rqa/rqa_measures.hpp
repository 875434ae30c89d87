#pragma once

// The result of a recurrence quantification: line histograms and the measures drawn from them.

#include <array>
#include <cstddef>
#include <cstdint>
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

// The standard measures (names as written in every result file). A measure whose
// denominator is 0 is NaN.
struct RqaMeasures {
  std::size_t n = 0;            // vectors (rows and columns of the plot)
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
  LineHistograms histograms;
};

// Returns the measures as (name, value) pairs in the order every table and result file uses;
// the integer measures are converted to double exactly (they are below 2^53).
inline std::array<std::pair<std::string_view, double>, 13> measure_fields(const RqaMeasures& m) {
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
           {"WENTR", m.WENTR}}};
}

}  // namespace rpcover
