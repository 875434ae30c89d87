/*
 * Builds a sum of products that covers the target column, and records it as text and hex.
 * search_ex packs the columns once and walks the rows upward; for a true target row not yet
 * covered, build_term makes the product that matches that row's input pattern, and the product is
 * ORed into the cover. The cover thus ends as the rows that share their pattern with some true
 * target row, with one term per distinct pattern.
 */
#include "recurrence/search.hpp"

#include <cstddef>
#include <cstring>

#include "recurrence/packed_column.hpp"

namespace {

// Labels run from code 65 to 255, then start again.
constexpr int kLabelCount = 191;

// Owns the columns of one search; inputs keep the order of the list, since labels go by position.
struct PackedInputs {
  std::vector<PackedColumnOwner> columns;
  PackedColumnOwner target;
};

PackedInputs pack_all(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target) {
  PackedInputs packed;
  packed.columns.reserve(inputs.size());
  for (int column : inputs) packed.columns.emplace_back(col2uchar(matrix, column));
  packed.target.reset(col2uchar(matrix, target));
  return packed;
}

std::string inputs_dump(const std::vector<PackedColumnOwner>& columns, int len) {
  std::string text;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    text += rpcover::detail::input_label(static_cast<int>(k));
    text += ':';
    text += rpcover::detail::hex_dump(columns[k].get(), len);
    text += '\n';
  }
  return text;
}

// The trailing () zeroes the array; the cover has to start empty because its bits decide which
// rows are skipped.
PackedColumnOwner zeroed_buffer(int len) {
  return PackedColumnOwner(new unsigned char[static_cast<std::size_t>(len)]());
}

// Builds the term of row j into `term` (negated literals go through `scratch`)
// and returns its text line.
std::string build_term(const std::vector<PackedColumnOwner>& columns, int j, int len,
                       unsigned char* term, unsigned char* scratch, std::vector<int>& negated) {
  // All ones leaves the first AND unchanged, and with no inputs it stays as a term true on every
  // row.
  std::memset(term, 0xFF, static_cast<std::size_t>(len));
  const std::size_t n = columns.size();
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned char* input = columns[k].get();
    // An input that is false on row j is negated, so every literal holds there: values 1, 0 give
    // "( A&~B)|".
    negated[k] = rec_getbit(input, j) == 1 ? 0 : 1;
    if (negated[k] == 0) {
      rec_and(term, input, term, len);
    } else {
      rec_not(input, scratch, len);
      rec_and(term, scratch, term, len);
    }
  }
  std::string line = "(";
  for (std::size_t k = 0; k < n; ++k) {
    line += negated[k] == 1 ? '~' : ' ';
    line += rpcover::detail::input_label(static_cast<int>(k));
    line += k + 1 < n ? "&" : ")|\n";
  }
  // The loop closes the bracket after its last literal, so an empty list needs it closed here.
  if (n == 0) line += ")|\n";
  return line;
}

}  // namespace

namespace rpcover::detail {

// Input 190 gets code 255, input 191 code 65 again.
char input_label(int k) { return static_cast<char>(65 + k % kLabelCount); }

std::string hex_dump(const unsigned char* packed, int len) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(static_cast<std::size_t>(len > 0 ? 2 * len : 0));
  for (int k = 0; k < len; ++k) {
    text += kDigits[packed[k] >> 4];
    text += kDigits[packed[k] & 0x0F];
  }
  return text;
}

}  // namespace rpcover::detail

Tokusin search_ex(const RecurrenceMatrix& matrix, const std::vector<int>& inputs, int target) {
  const int len = packed_length(matrix.rows());
  const PackedInputs packed = pack_all(matrix, inputs, target);
  Tokusin record;
  record.target_hex = rpcover::detail::hex_dump(packed.target.get(), len) + "\n\n";
  record.inputs_hex = inputs_dump(packed.columns, len);

  PackedColumnOwner cover = zeroed_buffer(len);
  PackedColumnOwner term = zeroed_buffer(len);
  PackedColumnOwner scratch = zeroed_buffer(len);
  std::vector<int> negated(inputs.size(), 0);
  for (int j = 0; j < 8 * len; ++j) {
    // A covered row has the pattern of an earlier term and would only repeat it.
    if (rec_getbit(cover.get(), j) == 1 || rec_getbit(packed.target.get(), j) == 0) continue;
    record.expression += build_term(packed.columns, j, len, term.get(), scratch.get(), negated);
    rec_or(cover.get(), term.get(), cover.get(), len);
  }
  record.cover_hex = rpcover::detail::hex_dump(cover.get(), len);
  // All true target rows are covered by now, so the bits that differ are covered rows where the
  // target is false.
  rec_xor(packed.target.get(), cover.get(), scratch.get(), len);
  record.error_count = rec_count(scratch.get(), len);
  return record;
}
