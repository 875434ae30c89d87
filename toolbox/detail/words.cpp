/*
 * Packs strings and arrays into 64-bit words as a length word followed by the contents, and
 * unpacks them again. Reads must mirror the order and types of the writes, because no type tag is
 * stored. The reader's bounds checks meet in take, which moves the read position only on success.
 */
#include "toolbox/detail/words.hpp"

#include <algorithm>
#include <cstring>

namespace rpcover::detail {

void WordWriter::put(std::string_view text) {
  put(static_cast<std::uint64_t>(text.size()));
  const std::size_t first = words_.size();
  // Rounds up to whole words and zero-fills the padding: 12 bytes take 2 words after the length.
  words_.resize(first + (text.size() + 7) / 8, 0);
  if (!text.empty()) std::memcpy(words_.data() + first, text.data(), text.size());
}

void WordWriter::put(std::span<const double> values) {
  put(static_cast<std::uint64_t>(values.size()));
  for (const double value : values) put(value);
}

void WordWriter::put(std::span<const std::uint64_t> values) {
  put(static_cast<std::uint64_t>(values.size()));
  words_.insert(words_.end(), values.begin(), values.end());
}

std::span<const std::uint64_t> WordReader::take(std::size_t count) {
  // next_ never exceeds the size, so this subtraction cannot wrap, whereas next_ + count could.
  if (count > words_.size() - next_) {
    throw WordsEnded(ended_);
  }
  const auto taken = words_.subspan(next_, count);
  next_ += count;
  return taken;
}

std::uint64_t WordReader::word() { return take(1)[0]; }

std::string WordReader::text() {
  const std::uint64_t size = word();
  // Checked before rounding up, because size + 7 could wrap for a huge length and pass the check
  // in take.
  if (size > (words_.size() - next_) * 8) {
    throw WordsEnded(ended_);
  }
  const auto packed = take((size + 7) / 8);
  std::string text(size, '\0');
  if (size != 0) std::memcpy(text.data(), packed.data(), size);
  return text;
}

std::vector<double> WordReader::numbers() {
  const auto packed = take(word());
  std::vector<double> values(packed.size());
  std::transform(packed.begin(), packed.end(), values.begin(),
                 [](std::uint64_t w) { return std::bit_cast<double>(w); });
  return values;
}

std::vector<std::uint64_t> WordReader::words() {
  const auto packed = take(word());
  return {packed.begin(), packed.end()};
}

}  // namespace rpcover::detail
