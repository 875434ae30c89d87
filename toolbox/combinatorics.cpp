#include "toolbox/toolbox.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace {

// Returns the inverse of an odd number modulo 2^32: each Newton step doubles
// the number of correct low bits, starting from the three that x * x = 1
// (mod 8) provides.
std::uint32_t odd_inverse(std::uint32_t x) {
  std::uint32_t inverse = x;
  for (int k = 0; k < 4; ++k) {
    inverse *= 2u - x * inverse;
  }
  return inverse;
}

// Splits v > 0 into 2^twos * odd; returns the odd part and adds to twos.
std::uint32_t odd_part(std::int64_t v, int& twos) {
  while (v % 2 == 0) {
    v /= 2;
    ++twos;
  }
  return static_cast<std::uint32_t>(v);
}

// Returns C(n, r) modulo 2^32 for 0 < r < n, as the product of the fractions
// (n - r + k) / k: the odd parts are invertible modulo 2^32 and the powers of
// two are counted apart, so no division is ever inexact.
std::uint32_t binomial_mod_2_32(int n, int r) {
  r = std::min(r, n - r);
  std::uint32_t numerator = 1;
  std::uint32_t denominator = 1;
  int twos = 0;
  for (int k = 1; k <= r; ++k) {
    numerator *= odd_part(static_cast<std::int64_t>(n) - r + k, twos);
    int lost = 0;
    denominator *= odd_part(k, lost);
    twos -= lost;
  }
  if (twos >= 32) {
    return 0;
  }
  return (numerator * odd_inverse(denominator)) << twos;
}

// Appends the r-element subsets of {1, ..., n} in increasing order of their
// bit masks (the colexicographic order), for n too large for 32-bit masks.
void colex_subsets(int n, int r, std::vector<std::vector<int>>& subsets) {
  std::vector<int> subset(static_cast<std::size_t>(r));
  for (int k = 0; k < r; ++k) {
    subset[static_cast<std::size_t>(k)] = k + 1;
  }
  for (;;) {
    subsets.push_back(subset);
    int j = 0;
    while (j < r && subset[static_cast<std::size_t>(j)] + 1 ==
                        (j + 1 < r ? subset[static_cast<std::size_t>(j + 1)] : n + 1)) {
      ++j;
    }
    if (j == r) {
      return;
    }
    ++subset[static_cast<std::size_t>(j)];
    for (int k = 0; k < j; ++k) {
      subset[static_cast<std::size_t>(k)] = k + 1;
    }
  }
}

}  // namespace

int C::combination(int n, int r) {
  if (n < r || n < 0 || r < 0) {
    return 0;
  }
  if (r == 0 || r == n) {
    return 1;
  }
  if (r == 1) {
    return n;
  }
  return static_cast<int>(binomial_mod_2_32(n, r));
}

int C::permutation(int n, int r) {
  std::int64_t m = n;
  std::int64_t k = r;
  std::uint32_t product = 1;
  for (;;) {
    const bool valid = m >= k && m >= 0 && k >= 0;
    if (!valid) {
      std::cout << "Error at permutation." << std::endl;
    }
    if (k < 0) {
      return 0;
    }
    if (k == 1) {
      return static_cast<int>(product * static_cast<std::uint32_t>(m));
    }
    if (k == 0) {
      return static_cast<int>(product);
    }
    product *= static_cast<std::uint32_t>(m);
    // Valid arguments stay valid at every deeper level, so once the product
    // has wrapped to 0 nothing more can change or be printed.
    if (valid && product == 0) {
      return 0;
    }
    --m;
    --k;
  }
}

std::uint32_t C::factorial(int n) {
  if (n < 0) {
    std::cout << "Error at factorial." << std::endl;
    return 0;
  }
  std::uint32_t product = 1;
  // From 34! on the product holds 2^32 and wraps to 0.
  for (int k = 2; k <= n && product != 0; ++k) {
    product *= static_cast<std::uint32_t>(k);
  }
  return product;
}

std::uint32_t C::gencomb_nextset(std::uint32_t mask) {
  if (mask == 0) {
    return 0;
  }
  const std::uint32_t smallest = mask & (0u - mask);
  const std::uint32_t ripple = mask + smallest;
  const std::uint32_t new_smallest = ripple & (0u - ripple);
  const std::uint32_t ones = ((new_smallest / smallest) >> 1) - 1;
  return ripple | ones;
}

std::vector<int> C::gencomb_addset(std::uint32_t mask, int n) {
  std::vector<int> elements;
  for (int i = 1; i <= n && mask != 0; ++i) {
    if ((mask & 1u) != 0) {
      elements.push_back(i);
    }
    mask >>= 1;
  }
  return elements;
}

std::vector<std::vector<int>> C::generate_combination(int n, int r) {
  std::vector<std::vector<int>> subsets;
  if (n < 0 || r < 0 || r > n) {
    return subsets;
  }
  if (r == 0) {
    subsets.emplace_back();
    return subsets;
  }
  if (n > 31) {
    colex_subsets(n, r, subsets);
    return subsets;
  }
  const std::uint32_t beyond = 0u - (std::uint32_t{1} << n);
  for (std::uint32_t mask = (std::uint32_t{1} << r) - 1; (mask & beyond) == 0;
       mask = gencomb_nextset(mask)) {
    subsets.push_back(gencomb_addset(mask, n));
  }
  return subsets;
}

std::vector<std::vector<int>> C::magicsq(unsigned int n) {
  const std::int64_t order = n;
  std::vector<std::vector<int>> square(n, std::vector<int>(n, 0));
  std::uint32_t count = 0;
  for (std::int64_t j = -(order / 2); j <= order / 2; ++j) {
    for (std::int64_t k = 0; k < order; ++k) {
      ++count;
      const auto row = static_cast<std::size_t>((k - j + order) % order);
      const auto column = static_cast<std::size_t>((k + j + order) % order);
      square[row][column] = static_cast<int>(count);
    }
  }
  return square;
}

void C::tagainiso(std::uint32_t limit, std::uint32_t a, std::uint32_t b, CoprimePairs* pairs) {
  if (b == 0) {
    return;
  }
  // 64-bit sums cannot wrap, so the loop ends even for a limit near 2^32.
  for (std::uint64_t c = std::uint64_t{a} + b; c <= limit; c += b) {
    const auto next = static_cast<std::uint32_t>(c);
    pairs->insert({b, next});
    tagainiso(limit, b, next, pairs);
  }
}
