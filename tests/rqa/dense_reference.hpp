#pragma once

// The plain dense reference of the quantification: build the whole matrix, count the runs.
// Slow and obvious on purpose; the library's sweep is checked against it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/rqa_measures.hpp"
#include "tests/support/sanitized.hpp"

namespace dense {

using test_support::kSanitized;

struct Matrix {
  std::size_t rows = 0, cols = 0;
  std::vector<char> cells;
  bool at(std::size_t i, std::size_t j) const { return cells[i * cols + j] != 0; }
};

inline Matrix plot(const rpcover::PhaseSpace& a, const rpcover::PhaseSpace& b,
                   const rpcover::RecurrenceRule& rule) {
  Matrix m{a.size, b.size, std::vector<char>(a.size * b.size)};
  for (std::size_t i = 0; i < a.size; ++i) {
    for (std::size_t j = 0; j < b.size; ++j) {
      m.cells[i * b.size + j] = rpcover::is_recurrent(a, i, b, j, rule);
    }
  }
  return m;
}

inline Matrix joint(const Matrix& x, const Matrix& y) {
  Matrix m = x;
  for (std::size_t k = 0; k < m.cells.size(); ++k) m.cells[k] = x.cells[k] && y.cells[k];
  return m;
}

// Adds the lengths of the maximal runs of `value` in `seq` to `hist`; with `bounded`, only
// the runs with a cell of the other value on both sides.
inline void count_runs(const std::vector<char>& seq, char value, bool bounded,
                       std::vector<std::uint64_t>& hist) {
  std::size_t k = 0;
  while (k < seq.size()) {
    if (seq[k] != value) {
      ++k;
      continue;
    }
    std::size_t e = k;
    while (e < seq.size() && seq[e] == value) ++e;
    if (!bounded || (k > 0 && e < seq.size())) {
      if (hist.size() <= e - k) hist.resize(e - k + 1, 0);
      ++hist[e - k];
    }
    k = e;
  }
}

inline double nan() { return std::numeric_limits<double>::quiet_NaN(); }

// Mean length, entropy and longest of a histogram from `minimum` on.
struct Summary {
  double lines = 0, cells = 0, entropy = nan();
  std::size_t longest = 0;
};

inline Summary summarise(const std::vector<std::uint64_t>& h, std::size_t minimum) {
  Summary s;
  for (std::size_t l = 1; l < h.size(); ++l) {
    if (h[l] == 0) continue;
    s.longest = l;
    if (l >= minimum) {
      s.lines += static_cast<double>(h[l]);
      s.cells += static_cast<double>(l * h[l]);
    }
  }
  if (s.lines > 0) {
    s.entropy = 0;
    for (std::size_t l = minimum; l < h.size(); ++l) {
      if (h[l] == 0) continue;
      const double p = static_cast<double>(h[l]) / s.lines;
      s.entropy -= p * std::log(p);
    }
  }
  return s;
}

inline double ratio(double a, double b) { return b == 0 ? nan() : a / b; }

// The measures of the matrix with Theiler window w: lines along every diagonal |j - i| >= w,
// vertical lines in each column split by the window, white lines in each column whose window
// cells count as recurrent. `excluded` (empty, or one flag per vector of a square matrix)
// leaves the cells of the flagged rows and columns out: never recurrent, in no count of cells,
// recurrent for the white lines of a kept column (as the window's cells are).
inline rpcover::RqaMeasures measures(const Matrix& m, std::size_t w, std::size_t lmin,
                                     std::size_t vmin, const std::vector<char>& excluded = {}) {
  rpcover::RqaMeasures r;
  r.n = m.rows;
  auto& hd = r.histograms.diagonal;
  auto& hv = r.histograms.vertical;
  auto& hw = r.histograms.white;
  hd = hv = hw = {0};
  const auto gone = [&](std::size_t i, std::size_t j) {
    return !excluded.empty() && (excluded[i] || excluded[j]);
  };
  const auto far = [&](std::size_t i, std::size_t j) { return (i > j ? i - j : j - i) >= w; };
  const auto at = [&](std::size_t i, std::size_t j) -> char {
    return static_cast<char>(!gone(i, j) && m.at(i, j));
  };
  for (std::size_t i = 0; i < m.rows; ++i) {
    for (std::size_t j = 0; j < m.cols; ++j) {
      if (!far(i, j) || gone(i, j)) continue;
      ++r.cells;
      r.recurrent += static_cast<std::uint64_t>(at(i, j));
    }
  }
  const std::ptrdiff_t rows = static_cast<std::ptrdiff_t>(m.rows);
  const std::ptrdiff_t cols = static_cast<std::ptrdiff_t>(m.cols);
  for (std::ptrdiff_t k = -(rows - 1); k < cols; ++k) {
    if (static_cast<std::size_t>(k < 0 ? -k : k) < w) continue;
    std::vector<char> seq;
    for (std::ptrdiff_t i = 0; i < rows; ++i) {
      if (i + k >= 0 && i + k < cols)
        seq.push_back(at(static_cast<std::size_t>(i), static_cast<std::size_t>(i + k)));
    }
    count_runs(seq, 1, false, hd);
  }
  for (std::size_t j = 0; j < m.cols; ++j) {
    std::vector<char> seq, whole;
    for (std::size_t i = 0; i < m.rows; ++i) {
      whole.push_back(far(i, j) && !gone(i, j) ? m.at(i, j) : 1);
      if (far(i, j)) {
        seq.push_back(at(i, j));
      } else {
        count_runs(seq, 1, false, hv);
        seq.clear();
      }
    }
    count_runs(seq, 1, false, hv);
    count_runs(whole, 0, true, hw);
  }
  const double rec = static_cast<double>(r.recurrent);
  r.RR = ratio(rec, static_cast<double>(r.cells));
  const Summary d = summarise(hd, lmin), v = summarise(hv, vmin), wh = summarise(hw, 1);
  r.DET = ratio(d.cells, rec);
  r.L = ratio(d.cells, d.lines);
  r.Lmax = d.longest;
  r.DIV = ratio(1, static_cast<double>(d.longest));
  r.ENTR = d.entropy;
  r.LAM = ratio(v.cells, rec);
  r.TT = ratio(v.cells, v.lines);
  r.Vmax = v.longest;
  r.VENTR = v.entropy;
  r.MRT = ratio(wh.cells, wh.lines);
  r.Wmax = wh.longest;
  r.WENTR = wh.entropy;
  r.W_div = ratio(1, static_cast<double>(wh.longest));
  for (std::size_t l = 1; l < hw.size(); ++l) r.NMPRT = std::max<std::uint64_t>(r.NMPRT, hw[l]);
  r.RATIO = r.DET / r.RR;
  if (std::isnan(r.DET) || std::isnan(r.RR) || r.RR == 0) r.RATIO = nan();

  // Each cell counted at its distance from the main diagonal.
  const std::size_t distances = std::max(m.rows, m.cols);
  r.diagonals.recurrent.assign(distances, 0);
  r.diagonals.cells.assign(distances, 0);
  for (std::size_t i = 0; i < m.rows; ++i) {
    for (std::size_t j = 0; j < m.cols; ++j) {
      if (!far(i, j) || gone(i, j)) continue;
      const std::size_t k = i > j ? i - j : j - i;
      ++r.diagonals.cells[k];
      r.diagonals.recurrent[k] += static_cast<std::uint64_t>(at(i, j));
    }
  }
  // The slope over k = w .. K - 1 less the farthest tenth, by the textbook formula; the range
  // starts at the first distance with cells, and a distance without any has no rate.
  std::vector<double> ks, rates;
  std::size_t first = w;
  while (first < distances && r.diagonals.cells[first] == 0) ++first;
  const std::size_t outside = distances > first ? distances - first : 0;
  for (std::size_t k = first; k < first + outside - outside / 10; ++k) {
    if (r.diagonals.cells[k] == 0) continue;
    ks.push_back(static_cast<double>(k));
    rates.push_back(static_cast<double>(r.diagonals.recurrent[k]) /
                    static_cast<double>(r.diagonals.cells[k]));
  }
  r.TREND = nan();
  if (ks.size() >= 2) {
    const double n = static_cast<double>(ks.size());
    double sk = 0, sr = 0;
    for (std::size_t t = 0; t < ks.size(); ++t) {
      sk += ks[t];
      sr += rates[t];
    }
    double num = 0, den = 0;
    for (std::size_t t = 0; t < ks.size(); ++t) {
      num += (ks[t] - sk / n) * (rates[t] - sr / n);
      den += (ks[t] - sk / n) * (ks[t] - sk / n);
    }
    r.TREND = num / den;
  }
  return r;
}

}  // namespace dense
