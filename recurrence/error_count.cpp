#include "recurrence/error_count.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "toolbox/cpu_features.hpp"
#include "toolbox/numeric_constants.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Patterns of at most this many inputs fit one word with its top bit clear,
// which leaves all-ones free as the empty-slot marker.
constexpr std::size_t kNarrowInputs = 63;
constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};

struct Shape {
  std::size_t rows;   // packed rows, 8 * (rows / 8)
  std::size_t words;  // 64-bit words per pattern
};

std::size_t group_count(std::size_t inputs) { return (inputs + 7) / 8; }

const unsigned char* column_cells(const RecurrenceMatrix& matrix, int column) {
  // The cells are bools holding 0 or 1; reading them as bytes lets the loops vectorise.
  return reinterpret_cast<const unsigned char*>(matrix.data() +
                                                static_cast<Eigen::Index>(column) * matrix.rows());
}

// Packs the inputs eight to a byte per row: group g holds inputs 8g to 8g + 7,
// bit k mod 8 of a row's byte being input k. Eight rows go through one word at a
// time; the cells hold 0 or 1 and shift by less than 8, so no bit crosses into
// the next row's byte.
void fill_groups(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, Shape shape,
                 std::vector<std::uint64_t>& groups) {
  const std::size_t words = shape.rows / 8;
  groups.assign(group_count(inputs.size()) * words, 0);
  constexpr std::size_t kLineWords = 8;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    std::uint64_t* group = groups.data() + (k / 8) * words;
    const unsigned char* cells = column_cells(matrix, inputs[k]);
    // The columns lie far apart in a large matrix: fetching the next one while this one is
    // combined keeps several memory reads in flight.
    const unsigned char* next = column_cells(matrix, inputs[std::min(k + 1, inputs.size() - 1)]);
    const unsigned shift = static_cast<unsigned>(k % 8);
    for (std::size_t line = 0; line < words; line += kLineWords) {
      __builtin_prefetch(next + 8 * line);
      const std::size_t end = std::min(words, line + kLineWords);
      for (std::size_t w = line; w < end; ++w) {
        std::uint64_t eight;
        std::memcpy(&eight, cells + 8 * w, sizeof eight);
        group[w] |= eight << shift;
      }
    }
  }
}

const unsigned char* group_bytes(const std::vector<std::uint64_t>& groups, Shape shape,
                                 std::size_t g) {
  return reinterpret_cast<const unsigned char*>(groups.data()) + g * shape.rows;
}

// Joins up to eight groups into one word per row, group g as byte g.
template <std::size_t Groups>
void fill_narrow_patterns(const std::vector<std::uint64_t>& groups, Shape shape,
                          std::uint64_t* patterns) {
  const unsigned char* bytes[Groups > 0 ? Groups : 1];
  for (std::size_t g = 0; g < Groups; ++g) bytes[g] = group_bytes(groups, shape, g);
  for (std::size_t r = 0; r < shape.rows; ++r) {
    std::uint64_t pattern = 0;
    for (std::size_t g = 0; g < Groups; ++g) {
      pattern |= static_cast<std::uint64_t>(bytes[g][r]) << (8 * g);
    }
    patterns[r] = pattern;
  }
}

// Joins the groups into shape.words words per row, eight groups to a word.
void fill_patterns(const std::vector<std::uint64_t>& groups, std::size_t groups_used, Shape shape,
                   std::vector<std::uint64_t>& patterns) {
  patterns.resize(shape.words * shape.rows);
  std::uint64_t* out = patterns.data();
  switch (shape.words == 1 ? groups_used : 9) {
    case 0:
      return fill_narrow_patterns<0>(groups, shape, out);
    case 1:
      return fill_narrow_patterns<1>(groups, shape, out);
    case 2:
      return fill_narrow_patterns<2>(groups, shape, out);
    case 3:
      return fill_narrow_patterns<3>(groups, shape, out);
    case 4:
      return fill_narrow_patterns<4>(groups, shape, out);
    case 5:
      return fill_narrow_patterns<5>(groups, shape, out);
    case 6:
      return fill_narrow_patterns<6>(groups, shape, out);
    case 7:
      return fill_narrow_patterns<7>(groups, shape, out);
    case 8:
      return fill_narrow_patterns<8>(groups, shape, out);
    default:
      break;
  }
  std::fill(patterns.begin(), patterns.end(), 0);
  for (std::size_t g = 0; g < groups_used; ++g) {
    const unsigned char* group = group_bytes(groups, shape, g);
    std::uint64_t* word = out + g / 8;
    const unsigned shift = static_cast<unsigned>(8 * (g % 8));
    for (std::size_t r = 0; r < shape.rows; ++r) {
      word[r * shape.words] |= static_cast<std::uint64_t>(group[r]) << shift;
    }
  }
}

// Returns the key spread over the high bits (Fibonacci hashing), where the tables take their slots.
std::uint64_t scrambled(std::uint64_t key) { return key * rpcover::kGoldenGamma; }

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= rpcover::kGoldenGamma;
  x ^= x >> 29;
  return x;
}

std::uint64_t hash_words(const std::uint64_t* words, std::size_t count) {
  std::uint64_t h = 0;
  for (std::size_t w = 0; w < count; ++w) h = mix(h ^ words[w]);
  return h;
}

std::size_t table_size(std::size_t entries) {
  return std::bit_ceil(std::max<std::size_t>(16, 2 * entries));
}

// Counts false rows whose one-word pattern is among those of the true rows. A
// bit filter on the high hash bits turns most false rows away before they probe
// the table; the rows that pass are gathered without branches, since true and
// false rows alternate unpredictably.
int count_narrow(const unsigned char* target, const std::uint64_t* patterns, std::size_t rows,
                 std::size_t true_rows, rpcover::detail::NarrowTables& tables) {
  tables.keys.assign(table_size(true_rows), kEmptyKey);
  const std::size_t mask = tables.keys.size() - 1;
  const int filter_bits = static_cast<int>(std::bit_width(std::bit_ceil(64 * true_rows))) - 1;
  tables.filter.assign((std::size_t{1} << filter_bits) / 64, 0);
  tables.rows.resize(rows);
  // One multiplication gives both: the filter and the table take the top bits of the product.
  const int slot_bits = static_cast<int>(std::bit_width(mask));
  auto filter_bit = [&](std::uint64_t key) { return scrambled(key) >> (64 - filter_bits); };
  auto slot_of = [&](std::uint64_t key) {
    std::size_t slot = scrambled(key) >> (64 - slot_bits);
    while (tables.keys[slot] != kEmptyKey && tables.keys[slot] != key) slot = (slot + 1) & mask;
    return slot;
  };

  std::size_t found = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    tables.rows[found] = static_cast<int>(r);
    found += target[r] != 0;
  }
  for (std::size_t i = 0; i < found; ++i) {
    const std::uint64_t key = patterns[tables.rows[i]];
    tables.keys[slot_of(key)] = key;
    const std::uint64_t bit = filter_bit(key);
    tables.filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }

  std::size_t candidates = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint64_t bit = filter_bit(patterns[r]);
    tables.rows[candidates] = static_cast<int>(r);
    candidates += ((tables.filter[bit / 64] >> (bit % 64)) & (target[r] == 0)) != 0;
  }
  int errors = 0;
  for (std::size_t i = 0; i < candidates; ++i) {
    errors += tables.keys[slot_of(patterns[tables.rows[i]])] != kEmptyKey;
  }
  return errors;
}

// As count_narrow, for patterns of several words; the table holds row indices. is_true(r) tells
// whether target row r is true.
template <class IsTrue>
int count_wide(IsTrue is_true, const std::uint64_t* patterns, Shape shape, std::size_t true_rows,
               std::vector<int>& table) {
  table.assign(table_size(true_rows), -1);
  const std::size_t mask = table.size() - 1;
  auto pattern = [&](std::size_t r) { return patterns + r * shape.words; };
  auto slot_of = [&](std::size_t r) {
    std::size_t slot = hash_words(pattern(r), shape.words) & mask;
    while (table[slot] >= 0 && !std::equal(pattern(r), pattern(r) + shape.words,
                                           pattern(static_cast<std::size_t>(table[slot])))) {
      slot = (slot + 1) & mask;
    }
    return slot;
  };
  for (std::size_t r = 0; r < shape.rows; ++r) {
    if (is_true(r)) table[slot_of(r)] = static_cast<int>(r);
  }
  int errors = 0;
  for (std::size_t r = 0; r < shape.rows; ++r) {
    if (!is_true(r) && table[slot_of(r)] >= 0) ++errors;
  }
  return errors;
}

// Row bytes whose patterns are formed in one call.
constexpr std::size_t kBlockBytes = 64;

// Writes the patterns of rows 8p to 8p + 8 * count - 1 of a tile of narrow inputs (stride of
// at most 64), row 8p + r to out[r] (bit k is input k). Sixteen inputs go through one vector:
// the sign bits of its bytes are row 8p + 7, and each doubling of the bytes moves the next lower
// row into the sign bits.
using BlockPatterns = void (*)(const unsigned char* bytes, std::size_t stride, std::size_t count,
                               std::uint64_t* out);

void block_patterns_sse2(const unsigned char* bytes, std::size_t stride, std::size_t count,
                         std::uint64_t* out) {
  for (std::size_t q = 0; q < count; ++q, bytes += stride, out += 8) {
    for (int b = 0; b < 8; ++b) out[b] = 0;
#if defined(__SSE2__)
    for (std::size_t c = 0; 16 * c < stride; ++c) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * c));
      for (int b = 7; b >= 0; --b) {
        out[b] |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)))
                  << (16 * c);
        v = _mm_add_epi8(v, v);
      }
    }
#else
    for (std::size_t k = 0; k < stride; ++k) {
      for (int b = 0; b < 8; ++b) out[b] |= static_cast<std::uint64_t>((bytes[k] >> b) & 1) << k;
    }
#endif
  }
}

#if defined(__x86_64__) && defined(__GNUC__)

// As block_patterns_sse2, thirty-two inputs per vector.
__attribute__((target("avx2"))) void block_patterns_avx2(const unsigned char* bytes,
                                                         std::size_t stride, std::size_t count,
                                                         std::uint64_t* out) {
  if (stride % 32 != 0) return block_patterns_sse2(bytes, stride, count, out);
  for (std::size_t q = 0; q < count; ++q, bytes += stride, out += 8) {
    for (int b = 0; b < 8; ++b) out[b] = 0;
    for (std::size_t c = 0; 32 * c < stride; ++c) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * c));
      for (int b = 7; b >= 0; --b) {
        out[b] |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
                  << (32 * c);
        v = _mm256_add_epi8(v, v);
      }
    }
  }
}

BlockPatterns best_block_patterns() {
  static const BlockPatterns kernel =
      rpcover::cpu_has_avx2() ? block_patterns_avx2 : block_patterns_sse2;
  return kernel;
}

#else

BlockPatterns best_block_patterns() { return block_patterns_sse2; }

#endif

// The lanes of a tile: the inputs rounded up to a multiple of 16, so that sixteen load as one
// vector; the padding lanes hold 0.
std::size_t tile_stride(std::size_t inputs) { return (inputs + 15) / 16 * 16; }

#if defined(__SSE2__)

// Transposes sixteen vectors of sixteen bytes by four rounds of interleaving: byte b of x[v]
// moves to byte v of x[kReversed[b]], the vectors coming out in bit-reversed order.
constexpr int kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

void transpose_bytes(__m128i* x) {
  __m128i t[16];
  for (int i = 0; i < 8; ++i) {
    t[i] = _mm_unpacklo_epi8(x[2 * i], x[2 * i + 1]);
    t[i + 8] = _mm_unpackhi_epi8(x[2 * i], x[2 * i + 1]);
  }
  for (int i = 0; i < 8; ++i) {
    x[i] = _mm_unpacklo_epi16(t[2 * i], t[2 * i + 1]);
    x[i + 8] = _mm_unpackhi_epi16(t[2 * i], t[2 * i + 1]);
  }
  for (int i = 0; i < 8; ++i) {
    t[i] = _mm_unpacklo_epi32(x[2 * i], x[2 * i + 1]);
    t[i + 8] = _mm_unpackhi_epi32(x[2 * i], x[2 * i + 1]);
  }
  for (int i = 0; i < 8; ++i) {
    x[i] = _mm_unpacklo_epi64(t[2 * i], t[2 * i + 1]);
    x[i + 8] = _mm_unpackhi_epi64(t[2 * i], t[2 * i + 1]);
  }
}

#endif

// Copies row bytes p0 .. p0 + count - 1 of every input into `tile`, row byte p0 + q of input k
// to tile[q * stride + k], so that block_patterns reads them; the padding lanes get 0 or are
// left alone. Sixteen inputs by sixteen row bytes go through one transpose.
void load_tile(const rpcover::PackedInputs& inputs, std::size_t stride, std::size_t p0,
               std::size_t count, unsigned char* tile) {
  const unsigned char* columns = inputs.bytes.data();
  const std::size_t step = inputs.column_bytes;
  std::size_t q = 0;
#if defined(__SSE2__)
  for (; q + 16 <= count; q += 16) {
    for (std::size_t k0 = 0; k0 < inputs.inputs; k0 += 16) {
      __m128i x[16];
      for (std::size_t i = 0; i < 16; ++i) {
        x[i] = k0 + i < inputs.inputs ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                            columns + (k0 + i) * step + p0 + q))
                                      : _mm_setzero_si128();
      }
      transpose_bytes(x);
      for (int b = 0; b < 16; ++b) {
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(tile + (q + static_cast<std::size_t>(b)) * stride + k0),
            x[kReversed[b]]);
      }
    }
  }
#endif
  for (; q < count; ++q) {
    for (std::size_t k = 0; k < inputs.inputs; ++k) {
      tile[q * stride + k] = columns[k * step + p0 + q];
    }
  }
}

// count_narrow on packed inputs: a block of row bytes at a time is copied into a small tile of
// every input's bytes, whose patterns are formed where they are needed, so no per-row pattern
// array is kept and the columns are read in order. The table is sized by the distinct true
// patterns, grown as they come, and the filter after it: true rows may be many more than their
// patterns (a one-dimensional space has at most 2k + 3), and small tables stay in cache.
std::int64_t count_packed_narrow(const rpcover::PackedInputs& inputs, const unsigned char* target,
                                 std::size_t true_rows, rpcover::detail::NarrowTables& tables) {
  constexpr std::size_t kFirstSlots = 256;
  tables.keys.assign(std::min(table_size(true_rows), kFirstSlots), kEmptyKey);
  std::size_t mask = tables.keys.size() - 1;
  int slot_bits = static_cast<int>(std::bit_width(mask));
  std::size_t distinct = 0;
  auto slot_of = [&](std::uint64_t key) {
    std::size_t slot = scrambled(key) >> (64 - slot_bits);
    while (tables.keys[slot] != kEmptyKey && tables.keys[slot] != key) slot = (slot + 1) & mask;
    return slot;
  };
  auto insert = [&](std::uint64_t key) {
    const std::size_t slot = slot_of(key);
    if (tables.keys[slot] == key) return;
    tables.keys[slot] = key;
    if (2 * ++distinct <= tables.keys.size()) return;
    std::vector<std::uint64_t> old(2 * tables.keys.size(), kEmptyKey);
    old.swap(tables.keys);
    mask = tables.keys.size() - 1;
    ++slot_bits;
    for (std::uint64_t k : old) {
      if (k != kEmptyKey) tables.keys[slot_of(k)] = k;
    }
  };
  const BlockPatterns block_patterns = best_block_patterns();
  const std::size_t stride = tile_stride(inputs.inputs);
  alignas(64) unsigned char tile[kBlockBytes * 64] = {};
  std::uint64_t patterns[8 * kBlockBytes];

  // True rows: the patterns of each row byte that holds one.
  for (std::size_t p0 = 0; p0 < inputs.row_bytes; p0 += kBlockBytes) {
    const std::size_t count = std::min(kBlockBytes, inputs.row_bytes - p0);
    unsigned any = 0;
    for (std::size_t q = 0; q < count; ++q) any |= target[p0 + q];
    if (any == 0) continue;
    load_tile(inputs, stride, p0, count, tile);
    for (std::size_t q = 0; q < count; ++q) {
      if (target[p0 + q] == 0) continue;
      block_patterns(tile + q * stride, stride, 1, patterns);
      for (unsigned t = target[p0 + q]; t != 0; t &= t - 1) insert(patterns[std::countr_zero(t)]);
    }
  }
  const int filter_bits = static_cast<int>(std::bit_width(std::bit_ceil(64 * distinct))) - 1;
  tables.filter.assign((std::size_t{1} << filter_bits) / 64, 0);
  auto filter_bit = [&](std::uint64_t key) { return scrambled(key) >> (64 - filter_bits); };
  for (std::uint64_t key : tables.keys) {
    if (key == kEmptyKey) continue;
    const std::uint64_t bit = filter_bit(key);
    tables.filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }

  // False rows: candidates are gathered without branches and probed in batches.
  constexpr std::size_t kBatch = 512;
  std::uint64_t candidates[kBatch + 8];
  std::size_t found = 0;
  std::int64_t errors = 0;
  auto probe = [&] {
    for (std::size_t i = 0; i < found; ++i) {
      errors += tables.keys[slot_of(candidates[i])] != kEmptyKey;
    }
    found = 0;
  };
  for (std::size_t p0 = 0; p0 < inputs.row_bytes; p0 += kBlockBytes) {
    const std::size_t count = std::min(kBlockBytes, inputs.row_bytes - p0);
    unsigned any = 0;
    for (std::size_t q = 0; q < count; ++q) any |= ~static_cast<unsigned>(target[p0 + q]) & 0xFFu;
    if (any == 0) continue;
    load_tile(inputs, stride, p0, count, tile);
    block_patterns(tile, stride, count, patterns);
    for (std::size_t q = 0; q < count; ++q) {
      const unsigned falsity = ~static_cast<unsigned>(target[p0 + q]) & 0xFFu;
      const std::uint64_t* eight = patterns + 8 * q;
      for (int b = 0; b < 8; ++b) {
        const std::uint64_t bit = filter_bit(eight[b]);
        candidates[found] = eight[b];
        found += ((tables.filter[bit / 64] >> (bit % 64)) & (falsity >> b) & 1u) != 0;
      }
      if (found >= kBatch) probe();
    }
  }
  probe();
  return errors;
}

// Spreads packed inputs into shape.words words per row, bit k of the row's pattern being input
// k, for count_wide.
void fill_packed_patterns(const rpcover::PackedInputs& inputs, Shape shape,
                          std::vector<std::uint64_t>& patterns) {
  patterns.assign(shape.words * shape.rows, 0);
  for (std::size_t k = 0; k < inputs.inputs; ++k) {
    const unsigned char* column = inputs.bytes.data() + k * inputs.column_bytes;
    std::uint64_t* word = patterns.data() + k / 64;
    const unsigned shift = static_cast<unsigned>(k % 64);
    for (std::size_t r = 0; r < shape.rows; ++r) {
      word[r * shape.words] |= static_cast<std::uint64_t>((column[r / 8] >> (r % 8)) & 1) << shift;
    }
  }
}

}  // namespace

int search_error_count(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target,
                       ErrorCountWorkspace& workspace) {
  const Shape shape{static_cast<std::size_t>(matrix.rows() / 8) * 8, inputs.size() / 64 + 1};
  // A target among the inputs splits every pattern class by its own value: no errors.
  if (std::find(inputs.begin(), inputs.end(), target) != inputs.end()) return 0;
  const unsigned char* target_cells = column_cells(matrix, target);
  const std::size_t true_rows = static_cast<std::size_t>(std::count_if(
      target_cells, target_cells + shape.rows, [](unsigned char c) { return c != 0; }));
  if (true_rows == 0 || true_rows == shape.rows) return 0;

  fill_groups(matrix, inputs, shape, workspace.groups);
  fill_patterns(workspace.groups, group_count(inputs.size()), shape, workspace.patterns);
  if (inputs.size() <= kNarrowInputs) {
    return count_narrow(target_cells, workspace.patterns.data(), shape.rows, true_rows,
                        workspace.narrow);
  }
  return count_wide([target_cells](std::size_t r) { return target_cells[r] != 0; },
                    workspace.patterns.data(), shape, true_rows, workspace.row_table);
}

int search_error_count(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target) {
  ErrorCountWorkspace workspace;
  return search_error_count(matrix, inputs, target, workspace);
}

namespace rpcover {

void PackedInputs::reset(std::size_t input_count, std::size_t rows) {
  reshape(input_count, rows);
  std::fill(bytes.begin(), bytes.end(), 0);
}

void PackedInputs::reshape(std::size_t input_count, std::size_t rows) {
  inputs = input_count;
  row_bytes = rows / 8;
  column_bytes = (rows + 7) / 8;
  bytes.resize(inputs * column_bytes);
}

std::int64_t packed_error_count(const PackedInputs& inputs, const unsigned char* target,
                                ErrorCountWorkspace& workspace) {
  const Shape shape{8 * inputs.row_bytes, inputs.inputs / 64 + 1};
  std::size_t true_rows = 0;
  std::size_t p = 0;
  for (; p + 8 <= inputs.row_bytes; p += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, target + p, sizeof eight);
    true_rows += static_cast<std::size_t>(std::popcount(eight));
  }
  for (; p < inputs.row_bytes; ++p) {
    true_rows += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(target[p])));
  }
  if (true_rows == 0 || true_rows == shape.rows) return 0;
  if (inputs.inputs <= kNarrowInputs) {
    return count_packed_narrow(inputs, target, true_rows, workspace.narrow);
  }
  fill_packed_patterns(inputs, shape, workspace.patterns);
  return count_wide([target](std::size_t r) { return ((target[r / 8] >> (r % 8)) & 1) != 0; },
                    workspace.patterns.data(), shape, true_rows, workspace.row_table);
}

}  // namespace rpcover
