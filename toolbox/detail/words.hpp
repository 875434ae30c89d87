#pragma once

// Values written to and read back from a sequence of 64-bit words, the form in which partial
// results are kept and exchanged. Doubles travel as their bit patterns, so they arrive exactly.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rpcover::detail {

// Thrown by WordReader when a read runs past the last word.
class WordsEnded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends values to a word sequence.
class WordWriter {
 public:
  void put(std::uint64_t value) { words_.push_back(value); }
  void put(double value) { words_.push_back(std::bit_cast<std::uint64_t>(value)); }
  void put(std::string_view text);
  void put(std::span<const double> values);
  void put(std::span<const std::uint64_t> values);

  // Returns the words written so far and leaves the writer empty.
  std::vector<std::uint64_t> take() { return std::move(words_); }

 private:
  std::vector<std::uint64_t> words_;
};

// Reads values back in the order they were written. Reading past the end throws WordsEnded
// with `ended` as its message (a sequence cut short or of another layout).
class WordReader {
 public:
  WordReader(std::span<const std::uint64_t> words, std::string ended)
      : words_(words), ended_(std::move(ended)) {}

  std::uint64_t word();
  double number() { return std::bit_cast<double>(word()); }
  std::string text();
  std::vector<double> numbers();
  std::vector<std::uint64_t> words();

  // Returns whether every word has been read.
  bool done() const { return next_ == words_.size(); }

 private:
  std::span<const std::uint64_t> take(std::size_t count);

  std::span<const std::uint64_t> words_;
  std::string ended_;
  std::size_t next_ = 0;
};

}  // namespace rpcover::detail
