/*
 * Sorts the vectors of one or more phase spaces into blocks of near neighbours and rebuilds a
 * space in that order. locality_order views the coordinates of the spaces as one list of columns,
 * and bisect permutes the vector indices in place over them. reorder then applies the same order
 * to a space, so places in the result stand for vectors only through that order.
 */
#include "network/detail/locality_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace rpcover::detail {

namespace {

struct Coordinates {
  std::vector<std::span<const double>> columns;
  double at(std::size_t c, std::size_t i) const { return columns[c][i]; }
};

void bisect(const Coordinates& x, std::size_t* first, std::size_t* last) {
  const std::size_t len = static_cast<std::size_t>(last - first);
  if (len <= 64) return;
  std::size_t widest = 0;
  double spread = -1;
  for (std::size_t c = 0; c < x.columns.size(); ++c) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t* p = first; p != last; ++p) {
      lo = std::min(lo, x.at(c, *p));
      hi = std::max(hi, x.at(c, *p));
    }
    // The comparisons above pass over NaN, and a column of nothing but NaN gives -infinity here,
    // so it is not chosen.
    if (hi - lo > spread) {
      spread = hi - lo;
      widest = c;
    }
  }
  // Half the length, rounded up to a multiple of 64: 200 vectors split into 128 and 72, and the 72
  // into 64 and 8.
  const std::size_t half = (len / 2 + 63) / 64 * 64;
  std::size_t* mid = first + std::min(half, len - 1);
  // NaN (in a space built by hand) goes last, so that the order stays strict and weak.
  std::nth_element(first, mid, last, [&](std::size_t a, std::size_t b) {
    const double xa = x.at(widest, a), xb = x.at(widest, b);
    if (std::isnan(xa) != std::isnan(xb)) return std::isnan(xb);
    return xa < xb || (!(xb < xa) && a < b);
  });
  bisect(x, first, mid);
  bisect(x, mid, last);
}

}  // namespace

std::vector<std::size_t> locality_order(std::span<const PhaseSpace* const> spaces) {
  Coordinates x;
  for (const PhaseSpace* s : spaces) {
    for (std::size_t c = 0; c < s->dimension; ++c) x.columns.push_back(s->coordinate(c));
  }
  std::vector<std::size_t> order(spaces.empty() ? 0 : spaces[0]->size);
  std::iota(order.begin(), order.end(), std::size_t{0});
  bisect(x, order.data(), order.data() + order.size());
  return order;
}

PhaseSpace reorder(const PhaseSpace& space, const std::vector<std::size_t>& order) {
  PhaseSpace out;
  out.size = space.size;
  out.dimension = space.dimension;
  out.coordinates.resize(space.coordinates.size());
  for (std::size_t c = 0; c < space.dimension; ++c) {
    for (std::size_t p = 0; p < space.size; ++p) {
      out.coordinates[c * space.size + p] = space.coordinates[c * space.size + order[p]];
    }
  }
  return out;
}

}  // namespace rpcover::detail
