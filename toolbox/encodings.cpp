/*
 * Converts bytes to and from text forms: percent escapes, Base64, hexadecimal pairs and binary
 * fractions. Both Base64 directions work through a 24-bit group: the encoder packs up to three
 * bytes and cuts sextets from it, and the decoder gathers sextets and cuts bytes. Characters are
 * classified by explicit ranges, so the process locale cannot change what is escaped or accepted.
 */
#include "toolbox/toolbox.hpp"

#include <cstdint>
#include <iomanip>
#include <ios>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character classes of the classic "C" locale, independent of whatever
// locale the process may have set.
bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_ascii_xdigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A character that is no hex digit counts as 0, so hex2char reports no error; urldecode tests both
// digits before calling it.
unsigned hex_value(char d) {
  if (d >= '0' && d <= '9') {
    return static_cast<unsigned>(d - '0');
  }
  if (d >= 'A' && d <= 'F') {
    return static_cast<unsigned>(d - 'A' + 10);
  }
  if (d >= 'a' && d <= 'f') {
    return static_cast<unsigned>(d - 'a' + 10);
  }
  return 0;
}

// Everything outside the alphabet falls through to 63, the index of '/', so callers must filter
// with is_b64char first, as b64de does.
unsigned base64_index(unsigned char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26u;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52u;
  }
  return c == '+' ? 62u : 63u;
}

// Appends the count (1 to 3) bytes of the 24-bit group as count + 1 Base64
// characters followed by the padding of a short group.
void append_base64_group(std::string& out, std::uint32_t group, int count) {
  // The single byte 'M' arrives as group 0x4D0000 with count 1: sextets 19 and 16 give "TQ", and
  // the other two places become "==".
  for (int k = 0; k < 4; ++k) {
    out += k <= count ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=';
  }
}

// Appends the bytes of the first `chars` (2 to 4) sextets of the group.
void append_decoded_group(std::string& out, std::uint32_t group, int chars) {
  // Sextets hold 6 bits each, so n of them complete only n - 1 bytes; the spare low bits are
  // dropped.
  for (int k = 0; k < chars - 1; ++k) {
    out += static_cast<char>((group >> (16 - 8 * k)) & 0xFFu);
  }
}

}  // namespace

char C::hex2char(char hi, char lo) {
  return static_cast<char>((16 * hex_value(hi) + hex_value(lo)) & 0xFFu);
}

std::string C::urlencode(const std::string& text) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::hex << std::uppercase << std::setfill('0');
  for (char ch : text) {
    // Without the unsigned cast, a byte such as 0xE3 could be negative and print as FFFFFFE3
    // instead of E3.
    const auto b = static_cast<unsigned char>(ch);
    if (is_ascii_alnum(b) || b == '-' || b == '_' || b == '.' || b == '~') {
      out << ch;
    } else {
      // The width resets after every insertion and must be set again, while hex, uppercase and the
      // '0' fill persist. A line feed thus becomes "%0A".
      out << '%' << std::setw(2) << static_cast<unsigned>(b);
    }
  }
  return out.str();
}

std::string C::urldecode(std::string text) {
  std::string result;
  // A '%' without two hex digits behind it is copied as it stands, so "%4" and "%zz" come through
  // unchanged.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '+') {
      result += ' ';
    } else if (ch == '%' && i + 2 < text.size() &&
               is_ascii_xdigit(static_cast<unsigned char>(text[i + 1])) &&
               is_ascii_xdigit(static_cast<unsigned char>(text[i + 2]))) {
      result += hex2char(text[i + 1], text[i + 2]);
      // Passes the two digits; the loop's own increment passes the '%'.
      i += 2;
    } else {
      result += ch;
    }
  }
  return result;
}

bool C::is_b64char(unsigned char c) { return is_ascii_alnum(c) || c == '+' || c == '/'; }

std::string C::b64en(const unsigned char* data, unsigned int length) {
  std::string encoded;
  // Counts whole groups, rounded up: 4 bytes need (4 + 2) / 3 * 4 = 8 characters, before any line
  // breaks.
  encoded.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
  for (unsigned int i = 0; i < length; i += 3) {
    const unsigned int left = length - i;
    const int count = left < 3 ? static_cast<int>(left) : 3;
    std::uint32_t group = 0;
    for (int k = 0; k < 3; ++k) {
      // Places past the end of the data are filled with zero bits and not read.
      group = (group << 8) | (k < count ? data[i + static_cast<unsigned>(k)] : 0u);
    }
    append_base64_group(encoded, group, count);
  }
  return insertenter(60, &encoded);
}

std::string C::b64en(const std::string* text) {
  return b64en(reinterpret_cast<const unsigned char*>(text->data()),
               static_cast<unsigned int>(text->size()));
}

std::string C::b64de(const std::string* text) {
  std::string decoded;
  std::uint32_t group = 0;
  int chars = 0;
  for (char ch : *text) {
    const auto c = static_cast<unsigned char>(ch);
    // b64en wraps its lines; the breaks carry no data.
    if (c == '\n' || c == '\r') {
      continue;
    }
    // Decoding ends quietly at the first padding or foreign character, and the bytes found so far
    // are kept.
    if (c == '=' || !is_b64char(c)) {
      break;
    }
    group = (group << 6) | base64_index(c);
    if (++chars == 4) {
      append_decoded_group(decoded, group, 4);
      group = 0;
      chars = 0;
    }
  }
  // A short last group is shifted up to the position of a full one: "TQ" gathers 0x4D0, and 12
  // more bits make 0x4D0000, which yields 'M'. A single leftover sextet holds no whole byte and is
  // dropped.
  if (chars >= 2) {
    append_decoded_group(decoded, group << (6 * (4 - chars)), chars);
  }
  return decoded;
}

std::string C::mime_encode(std::string text, std::string charset) {
  return "=?" + charset + "?B?" + b64en(&text) + "?=";
}

std::vector<bool> C::double2bin(double x, int n) {
  std::vector<bool> digits(n > 0 ? static_cast<std::size_t>(n) : 0);
  double weight = 0.5;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The comparison is strict, so a remainder equal to the weight moves on to the lower digits:
    // 0.5 with n = 3 gives 0, 1, 1.
    if (x > weight) {
      digits[i] = true;
      x -= weight;
    }
    weight /= 2;
  }
  return digits;
}

std::string C::double2binstring(double x, int n) {
  std::string text = "0.";
  for (bool digit : double2bin(x, n)) {
    text += digit ? '1' : '0';
  }
  return text;
}

std::vector<unsigned int> C::dumpstring(std::string text) {
  std::vector<unsigned int> values;
  values.reserve(text.size());
  for (char ch : text) {
    // Going through unsigned char keeps values in 0 to 255 even where char is signed.
    values.push_back(static_cast<unsigned char>(ch));
  }
  return values;
}
