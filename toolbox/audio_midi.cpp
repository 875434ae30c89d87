// MIDI variable-length delta times and 16-bit PCM WAV output.

#include "toolbox/toolbox.hpp"

#include <cmath>
#include <limits>

namespace {

// Wraps a product that may exceed 32 bits modulo 2^32, as the header fields do.
int wrap32(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

// One sample of the 16-bit mapping; a product that is not a number (a
// constant Series, a NaN sample) gives silence.
int pcm_sample(double product) {
  if (std::isnan(product)) {
    return 0;
  }
  const double clamped = product < 0 ? 0 : (product > 65535 ? 65535 : product);
  return static_cast<int>(std::trunc(clamped)) - 32768;
}

}  // namespace

void C::wav_headsave(int datasize, int channels, int rate, std::string name) {
  std::string header(44, '\0');
  stringw(&header, "RIFF", 0);
  iw(&header, wrap32(std::int64_t{datasize} + 36), 4, 4);
  stringw(&header, "WAVEfmt ", 8);
  iw(&header, 16, 16, 4);
  iw(&header, 1, 20, 2);
  iw(&header, channels, 22, 2);
  iw(&header, rate, 24, 4);
  iw(&header, wrap32(std::int64_t{rate} * channels * 2), 28, 4);
  iw(&header, wrap32(std::int64_t{channels} * 2), 32, 2);
  iw(&header, 16, 34, 2);
  stringw(&header, "data", 36);
  iw(&header, datasize, 40, 4);
  binsave(name.c_str(), header);
}

std::string C::wav_doublenormalize(const Series* series) {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  for (double v : *series) {
    min = std::fmin(min, v);
    max = std::fmax(max, v);
  }
  const double scale = 65535.0 / (max - min);
  std::string samples(2 * series->size(), '\0');
  for (std::size_t i = 0; i < series->size(); ++i) {
    iw(&samples, pcm_sample(((*series)[i] - min) * scale), static_cast<int>(2 * i), 2);
  }
  return samples;
}

std::string C::midi_int2deltatime(unsigned int value) {
  // 64 bits hold the five groups of a full 32-bit value.
  std::uint64_t buffer = value & 0x7Fu;
  while ((value >>= 7) != 0) {
    buffer = (buffer << 8) | (value & 0x7Fu) | 0x80u;
  }
  std::string bytes;
  while (true) {
    const auto byte = static_cast<unsigned char>(buffer & 0xFFu);
    bytes.push_back(static_cast<char>(byte));
    if ((byte & 0x80u) == 0) {
      return bytes;
    }
    buffer >>= 8;
  }
}

std::uint32_t C::midi_deltatime2int(std::string bytes) {
  std::uint32_t result = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    result = (result << 7) | (byte & 0x7Fu);
    if ((byte & 0x80u) == 0) {
      return result;
    }
  }
  // Cut short: the quantity ends as if a zero byte followed.
  return bytes.empty() ? 0 : result << 7;
}
