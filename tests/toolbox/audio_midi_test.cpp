/*
 * Tests the library's WAV and MIDI encoding down to single bytes. Headers are written to a scratch
 * folder and read back field by field, sample conversion is compared with expected byte strings
 * and then with randomly scaled series, and a complete file is handed to the sox tools as an
 * independent reader. MIDI delta times are checked in both directions, including quantities that
 * are cut short or too long.
 */
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace std::string_literals;
using test_support::read_file;
using test_support::TempDir;

// The n-byte little-endian unsigned field at pos.
std::uint32_t field(const std::string& bytes, std::size_t pos, int n) {
  std::uint32_t value = 0;
  // The highest byte is taken first and shifted up, so the bytes 44 4E give 0x4E44 = 20036. The
  // cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the others.
  for (int k = n - 1; k >= 0; --k) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(pos + static_cast<std::size_t>(k)));
  }
  return value;
}

// GoogleTest builds a new fixture for each test, so each one writes into its own empty folder.
class Wav : public ::testing::Test {
 protected:
  std::string path(const char* leaf) const { return (dir.path() / leaf).string(); }
  TempDir dir;
  C c;
};

TEST_F(Wav, HeaderHoldsTheTagsAndFields) {
  // The old content is longer than a header, so the size of 44 below shows that wav_headsave
  // replaces the file and does not write over its beginning.
  std::ofstream(path("h.wav")) << std::string(100, 'x');
  c.wav_headsave(20000, 1, 44100, path("h.wav"));
  const std::string header = read_file(path("h.wav"));
  ASSERT_EQ(header.size(), 44u);
  EXPECT_EQ(header.substr(0, 4), "RIFF");
  EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(header.substr(36, 4), "data");
  // The derived fields follow from the arguments: 20000 + 36 = 20036 for the RIFF size, 44100 * 1
  // * 2 = 88200 bytes per second and 1 * 2 = 2 bytes per sample frame.
  const struct {
    std::size_t pos;
    int n;
    std::uint32_t value;
  } fields[] = {{4, 4, 20036},  {16, 4, 16}, {20, 2, 1},  {22, 2, 1},    {24, 4, 44100},
                {28, 4, 88200}, {32, 2, 2},  {34, 2, 16}, {40, 4, 20000}};
  for (const auto& f : fields) {
    EXPECT_EQ(field(header, f.pos, f.n), f.value) << "offset " << f.pos;
  }
}

TEST_F(Wav, HeaderProductsWrapAtThirtyTwoBits) {
  c.wav_headsave(INT_MAX, 2, 1 << 30, path("h.wav"));
  const std::string header = read_file(path("h.wav"));
  // INT_MAX + 36 is 0x7FFFFFFF + 0x24 = 0x80000023. The byte rate 2^30 * 2 * 2 is 2^32, which
  // leaves 0 in 32 bits.
  EXPECT_EQ(field(header, 4, 4), 0x80000023u);
  EXPECT_EQ(field(header, 28, 4), 0u);
  EXPECT_EQ(field(header, 32, 2), 4u);
  EXPECT_EQ(field(header, 40, 4), static_cast<std::uint32_t>(INT_MAX));
}

// The byte rate and block align are products of ints that no signed type
// holds at the extremes (INT_MIN * INT_MIN * 2 is 2^63); under the sanitizer
// build an overflow there stops the test.
TEST_F(Wav, HeaderProductsOfExtremeIntsWrapWithoutOverflow) {
  // For -1 the byte rate is (-1) * (-1) * 2 = 2, and the block align -2 keeps the low 16 bits
  // 0xFFFE. INT_MAX leaves the same two remainders.
  const struct {
    int datasize, channels, rate;
    std::uint32_t byte_rate, block_align;
  } cases[] = {
      {INT_MIN, INT_MIN, INT_MIN, 0u, 0u},
      {-1, -1, -1, 2u, 0xFFFEu},
      {INT_MAX, INT_MAX, INT_MAX, 2u, 0xFFFEu},
      {0, INT_MIN, INT_MAX, 0u, 0u},
  };
  for (const auto& k : cases) {
    c.wav_headsave(k.datasize, k.channels, k.rate, path("x.wav"));
    const std::string header = read_file(path("x.wav"));
    ASSERT_EQ(header.size(), 44u);
    EXPECT_EQ(field(header, 4, 4), static_cast<std::uint32_t>(k.datasize) + 36u);
    EXPECT_EQ(field(header, 24, 4), static_cast<std::uint32_t>(k.rate));
    EXPECT_EQ(field(header, 28, 4), k.byte_rate) << k.channels << " " << k.rate;
    EXPECT_EQ(field(header, 32, 2), k.block_align) << k.channels;
  }
}

TEST(WavSamples, MapTheSeriesOntoTheSixteenBitRange) {
  const double nan = std::nan("");
  const double max = std::numeric_limits<double>::max();
  // The minimum maps to -32768 (00 80) and the maximum to 32767 (FF 7F); the midpoint falls at
  // -0.5 and is stored as -1. A NaN becomes 0 and does not affect the range, and a constant series
  // becomes silence. The s suffix keeps the zero bytes, where a plain literal would end at the
  // first one.
  const struct {
    Series series;
    std::string bytes;
  } cases[] = {
      {{0, 1}, "\x00\x80\xFF\x7F"s},
      {{0, 0.5, 1}, "\x00\x80\xFF\xFF\xFF\x7F"s},
      {{3, -1}, "\xFF\x7F\x00\x80"s},
      {{0, nan, 1}, "\x00\x80\x00\x00\xFF\x7F"s},
      {{2.5, 2.5}, "\x00\x00\x00\x00"s},
      {{}, ""s},
      {{0, 0.007}, "\x00\x80\xFF\x7F"s},
      // Ranges of a few subnormals and beyond the double range.
      {{0, 4.9e-324}, "\x00\x80\xFF\x7F"s},
      {{4.9e-324, 0, 1e-323}, "\xFF\xFF\x00\x80\xFF\x7F"s},
      {{-max, max}, "\x00\x80\xFF\x7F"s},
      {{max, 0, -max}, "\xFF\x7F\xFF\xFF\x00\x80"s},
  };
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.wav_doublenormalize(&k.series), k.bytes) << k.series.size();
  }
}

std::string run_shell(const std::string& command, const std::filesystem::path& dir) {
  const auto result = test_support::run_program("/bin/sh", {"-c", command}, dir);
  // A failed command is reported here but its output is still returned, so the caller's own checks
  // run too.
  EXPECT_EQ(result.status, 0) << command;
  return result.out;
}

// The number after `label` in the report of `sox ... stat`.
double stat_value(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  // A missing label yields NAN, which makes the caller's comparison fail as well. stod skips the
  // padding before the number and stops after it.
  return at == std::string::npos ? NAN : std::stod(report.substr(at + label.size()));
}

TEST_F(Wav, SoxReadsASineWrittenByTheLibrary) {
  Series sine(44100);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = std::sin(2 * pi<double>() * 440 * static_cast<double>(i) / 44100);
  }
  const std::string samples = c.wav_doublenormalize(&sine);
  // The header needs the byte count, so the samples are encoded first. It must also be written
  // before them, because wav_headsave replaces the file.
  c.wav_headsave(static_cast<int>(samples.size()), 1, 44100, path("sine.wav"));
  c.binsave(path("sine.wav").c_str(), &samples, 1, 1);

  EXPECT_EQ(run_shell("soxi -r sine.wav", dir.path()), "44100\n");
  EXPECT_EQ(run_shell("soxi -c sine.wav", dir.path()), "1\n");
  EXPECT_EQ(run_shell("soxi -b sine.wav", dir.path()), "16\n");
  EXPECT_EQ(run_shell("soxi -s sine.wav", dir.path()), "44100\n");
  EXPECT_EQ(run_shell("soxi -D sine.wav", dir.path()), "1.000000\n");
  // The redirection is needed because sox prints its statistics to standard error, while
  // run_program collects standard output only.
  const std::string stat = run_shell("sox sine.wav -n stat 2>&1", dir.path());
  EXPECT_GT(stat_value(stat, "Maximum amplitude:"), 0.999);
  // The lowest sample -32768 is exactly -1 on sox's scale, but the highest is 32767 / 32768, just
  // under 1.
  EXPECT_EQ(stat_value(stat, "Minimum amplitude:"), -1.0);
  EXPECT_NEAR(stat_value(stat, "Rough   frequency:"), 440, 3);
}

TEST(Midi, DeltaTimesEncodeAndDecodeBothWays) {
  // A quantity is stored in groups of 7 bits, highest first, with the top bit set on every byte
  // but the last. So 0x80 splits into 1 and 0 and becomes 81 00. A full 32-bit value needs five
  // bytes, the first holding only 4 bits.
  const struct {
    unsigned int value;
    std::string bytes;
  } cases[] = {
      {0x00, "\x00"s},
      {0x40, "\x40"s},
      {0x7F, "\x7F"s},
      {0x80, "\x81\x00"s},
      {0x2000, "\xC0\x00"s},
      {0x3FFF, "\xFF\x7F"s},
      {0x4000, "\x81\x80\x00"s},
      {0x0FFFFFFF, "\xFF\xFF\xFF\x7F"s},
      {0x10000000, "\x81\x80\x80\x80\x00"s},
      {0xFFFFFFFF, "\x8F\xFF\xFF\xFF\x7F"s},
  };
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.midi_int2deltatime(k.value), k.bytes) << std::hex << k.value;
    EXPECT_EQ(c.midi_deltatime2int(k.bytes), k.value) << std::hex << k.value;
  }
}

TEST(Midi, DecodingStopsAtTheEndOfTheQuantity) {
  // Decoding ends after the first byte with a clear top bit, so a trailing 05 is ignored. If the
  // input ends sooner, the result is as if a zero group followed: 81 gives 1 << 7 = 0x80. In the
  // last row the leading 1 is shifted out of 32 bits and only the final 1 remains.
  const struct {
    std::string bytes;
    std::uint32_t value;
  } cases[] = {
      {"\x81\x00\x05"s, 0x80},
      {"\x05\x81"s, 0x05},
      {"\x81"s, 0x80},
      {"\xFF\xFF"s, 0x1FFF80},
      {""s, 0},
      {"\x81\x80\x80\x80\x80\x01"s, 1},
  };
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.midi_deltatime2int(k.bytes), k.value) << k.bytes.size();
  }
}

// The sample of `bytes` at index i, as a signed 16-bit value.
int sample_at(const std::string& bytes, std::size_t i) {
  // The cast restores the sign, so 0x8000 reads as -32768 and 0xFFFF as -1.
  return static_cast<std::int16_t>(field(bytes, 2 * i, 2));
}

// For finite, non-constant series of any magnitude, the minimum becomes
// -32768, the maximum 32767, and the order of the samples is kept.
TEST(WavSamples, ExtremesReachBothEndsForEveryFiniteRange) {
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  // The exponents run from the smallest subnormal, 2^-1074, to the top of the double range.
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_int_distribution<int> length(2, 12);
  C c;
  for (int trial = 0; trial < 2000; ++trial) {
    Series series(static_cast<std::size_t>(length(engine)));
    // One exponent is shared by the whole series, otherwise a single large value would flatten all
    // the others.
    const int e = exponent(engine);
    for (double& v : series) {
      v = std::ldexp(mantissa(engine), e);
    }
    const auto [lo, hi] = std::minmax_element(series.begin(), series.end());
    // At the smallest exponents all the values can round to the same number, and a constant series
    // has no two ends to check.
    if (*lo == *hi) {
      continue;
    }
    const std::string bytes = c.wav_doublenormalize(&series);
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (series[i] == *lo) {
        EXPECT_EQ(sample_at(bytes, i), -32768) << "trial " << trial << " e = " << e;
      }
      if (series[i] == *hi) {
        EXPECT_EQ(sample_at(bytes, i), 32767) << "trial " << trial << " e = " << e;
      }
      for (std::size_t j = 0; j < series.size(); ++j) {
        if (series[i] < series[j]) {
          // Distinct values may share a sample, as there are only 65536 levels, so equality is
          // allowed and only a reversal fails.
          EXPECT_LE(sample_at(bytes, i), sample_at(bytes, j)) << "trial " << trial;
        }
      }
    }
  }
}

}  // namespace
