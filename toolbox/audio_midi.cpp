// MIDI variable-length delta times and 16-bit PCM WAV output.

#include "toolbox/toolbox.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

// Returns the product of the factors modulo 2^32, as the header fields hold
// it; unsigned arithmetic wraps where a signed product would overflow.
int wrap32_product(std::initializer_list<int> factors) {
  std::uint32_t product = 1;
  for (const int f : factors) {
    product *= static_cast<std::uint32_t>(f);
  }
  return static_cast<int>(product);
}

// One sample of the 16-bit mapping; a product that is not a number (a
// constant Series, a NaN sample) gives silence.
int pcm_sample(double product) {
  if (std::isnan(product)) {
    return 0;
  }
  const double clamped = product < 0 ? 0 : (product > 65535 ? 65535 : product);
  return static_cast<int>(std::trunc(clamped)) - 32768;
}

// Returns where v lies on the scale from 0 (min) to 65535 (max). The ends of
// a finite range land on the ends of the scale exactly; in between the map is
// (v - min) * (65535 / (max - min)), except where that factor overflows (a
// span of a few subnormals) or vanishes (a span beyond the double range),
// where the fraction of the span is taken first, from halved values if the
// span itself overflows. A constant or non-finite range keeps the plain
// product (NaN for a constant one).
double pcm_position(double v, double min, double max) {
  const bool finite_range = std::isfinite(min) && std::isfinite(max) && min < max;
  if (finite_range && v == min) {
    return 0;
  }
  if (finite_range && v == max) {
    return 65535;
  }
  const double scale = 65535.0 / (max - min);
  if (!finite_range || (std::isfinite(scale) && scale > 0)) {
    return (v - min) * scale;
  }
  const double span = max - min;
  const double fraction =
      std::isinf(span) ? (v / 2 - min / 2) / (max / 2 - min / 2) : (v - min) / span;
  return fraction * 65535;
}

}  // namespace

void C::wav_headsave(int datasize, int channels, int rate, std::string name) {
  std::string header(44, '\0');
  stringw(&header, "RIFF", 0);
  iw(&header, static_cast<int>(static_cast<std::uint32_t>(datasize) + 36u), 4, 4);
  stringw(&header, "WAVEfmt ", 8);
  iw(&header, 16, 16, 4);
  iw(&header, 1, 20, 2);
  iw(&header, channels, 22, 2);
  iw(&header, rate, 24, 4);
  iw(&header, wrap32_product({rate, channels, 2}), 28, 4);
  iw(&header, wrap32_product({channels, 2}), 32, 2);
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
  std::string samples(2 * series->size(), '\0');
  for (std::size_t i = 0; i < series->size(); ++i) {
    iw(&samples, pcm_sample(pcm_position((*series)[i], min, max)), static_cast<int>(2 * i), 2);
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
