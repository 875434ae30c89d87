#pragma once

// Values written to and read back from a sequence of 64-bit words, the form in which the
// ranks of a job exchange data. Doubles travel as their bit patterns, so they arrive exactly.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rpcover::cli {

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

// Reads values back in the order they were written. Reading past the end throws
// std::runtime_error (a message cut short or of another layout).
class WordReader {
 public:
  explicit WordReader(std::span<const std::uint64_t> words) : words_(words) {}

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
  std::size_t next_ = 0;
};

}  // namespace rpcover::cli
