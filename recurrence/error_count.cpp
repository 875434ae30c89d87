#include "recurrence/error_count.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// Patterns of at most this many inputs fit one word with its top bit clear,
// which leaves all-ones free as the empty-slot marker.
constexpr std::size_t kNarrowInputs = 63;
constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};

struct Shape {
  std::size_t rows;   // packed rows, 8 * (rows / 8)
  std::size_t words;  // 64-bit words per pattern
};

const unsigned char* column_cells(const RecurrenceMatrix& matrix, int column) {
  // The cells are bools holding 0 or 1; reading them as bytes lets the loops vectorise.
  return reinterpret_cast<const unsigned char*>(matrix.data() +
                                                static_cast<Eigen::Index>(column) * matrix.rows());
}

// Packs the inputs eight to a byte per row: group g holds inputs 8g to 8g + 7.
void fill_groups(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, Shape shape,
                 std::vector<unsigned char>& groups) {
  const std::size_t group_count = (inputs.size() + 7) / 8;
  groups.assign(group_count * shape.rows, 0);
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    unsigned char* group = groups.data() + (k / 8) * shape.rows;
    const unsigned char* cells = column_cells(matrix, inputs[k]);
    const unsigned shift = static_cast<unsigned>(k % 8);
    for (std::size_t r = 0; r < shape.rows; ++r) {
      group[r] = static_cast<unsigned char>(group[r] | (cells[r] << shift));
    }
  }
}

// Joins the groups into shape.words words per row, eight groups to a word.
void fill_patterns(const std::vector<unsigned char>& groups, Shape shape,
                   std::vector<std::uint64_t>& patterns) {
  patterns.assign(shape.words * shape.rows, 0);
  const std::size_t group_count = groups.size() / std::max<std::size_t>(shape.rows, 1);
  for (std::size_t g = 0; g < group_count; ++g) {
    const unsigned char* group = groups.data() + g * shape.rows;
    std::uint64_t* word = patterns.data() + g / 8;
    const unsigned shift = static_cast<unsigned>(8 * (g % 8));
    for (std::size_t r = 0; r < shape.rows; ++r) {
      word[r * shape.words] |= static_cast<std::uint64_t>(group[r]) << shift;
    }
  }
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0x9E3779B97F4A7C15ULL;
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

// Counts false rows whose one-word pattern is among those of the true rows.
int count_narrow(const unsigned char* target, const std::uint64_t* patterns, std::size_t rows,
                 std::size_t true_rows, std::vector<std::uint64_t>& table) {
  table.assign(table_size(true_rows), kEmptyKey);
  const std::size_t mask = table.size() - 1;
  auto slot_of = [&](std::uint64_t key) {
    std::size_t slot = mix(key) & mask;
    while (table[slot] != kEmptyKey && table[slot] != key) slot = (slot + 1) & mask;
    return slot;
  };
  for (std::size_t r = 0; r < rows; ++r) {
    if (target[r] != 0) table[slot_of(patterns[r])] = patterns[r];
  }
  int errors = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    if (target[r] == 0 && table[slot_of(patterns[r])] != kEmptyKey) ++errors;
  }
  return errors;
}

// As count_narrow, for patterns of several words; the table holds row indices.
int count_wide(const unsigned char* target, const std::uint64_t* patterns, Shape shape,
               std::size_t true_rows, std::vector<int>& table) {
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
    if (target[r] != 0) table[slot_of(r)] = static_cast<int>(r);
  }
  int errors = 0;
  for (std::size_t r = 0; r < shape.rows; ++r) {
    if (target[r] == 0 && table[slot_of(r)] >= 0) ++errors;
  }
  return errors;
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
  fill_patterns(workspace.groups, shape, workspace.patterns);
  if (inputs.size() <= kNarrowInputs) {
    return count_narrow(target_cells, workspace.patterns.data(), shape.rows, true_rows,
                        workspace.key_table);
  }
  return count_wide(target_cells, workspace.patterns.data(), shape, true_rows, workspace.row_table);
}

int search_error_count(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target) {
  ErrorCountWorkspace workspace;
  return search_error_count(matrix, inputs, target, workspace);
}
