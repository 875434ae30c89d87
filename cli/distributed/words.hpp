#pragma once

// The word sequences in which the ranks of a job exchange data (toolbox/detail/words.hpp), read
// with the message a cut exchange reports.

#include <cstdint>
#include <span>

#include "toolbox/detail/words.hpp"

namespace rpcover::cli {

using rpcover::detail::WordWriter;

// A WordReader whose reads past the end throw "a message between ranks ended early" (a
// std::runtime_error).
class WordReader : public rpcover::detail::WordReader {
 public:
  explicit WordReader(std::span<const std::uint64_t> words)
      : rpcover::detail::WordReader(words, "a message between ranks ended early") {}
};

}  // namespace rpcover::cli
