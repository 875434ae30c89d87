// Broken-down local time, day numbers, day of the week and duration units.

#include "toolbox/toolbox.hpp"

#include <ctime>

std::vector<unsigned int> C::time2char(std::int64_t t) {
  const auto seconds = static_cast<std::time_t>(t);
  // localtime, unlike localtime_r, rereads TZ on every call, so a zone the
  // program sets takes effect at once.
  const std::tm* parts = std::localtime(&seconds);
  if (parts == nullptr) {
    return std::vector<unsigned int>(6, 0u);
  }
  return {
      static_cast<unsigned int>(parts->tm_year - 100), static_cast<unsigned int>(parts->tm_mon + 1),
      static_cast<unsigned int>(parts->tm_mday),       static_cast<unsigned int>(parts->tm_hour),
      static_cast<unsigned int>(parts->tm_min),        static_cast<unsigned int>(parts->tm_sec)};
}

int C::getdays(int y, int m, int d) {
  // 64-bit intermediates keep far-off years from overflowing; the result
  // wraps to int like the 32-bit formula would.
  std::int64_t year = y;
  std::int64_t month = m;
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const std::int64_t q = year / 100;
  const std::int64_t days =
      365 * (year - 1) + (year >> 2) - q + (q >> 2) + ((979 * month - 1033) >> 5) + d - 1;
  return static_cast<int>(days);
}

int C::getweek(int y, int m, int d) {
  const std::int64_t j = y / 100;
  const std::int64_t k = y - 100 * j;
  const std::int64_t w =
      d + (26 * (static_cast<std::int64_t>(m) + 1)) / 10 + k + k / 4 + j / 4 - 2 * j;
  return static_cast<int>((w % 7 + 7) % 7);
}

char C::sec2day_char(long s) {
  if (s > 86400) {
    return 'd';
  }
  if (s > 3600) {
    return 'h';
  }
  return s > 60 ? 'm' : 's';
}

double C::sec2day_val(long s) {
  const auto seconds = static_cast<double>(s);
  switch (sec2day_char(s)) {
    case 'd':
      return seconds / 86400;
    case 'h':
      return seconds / 3600;
    case 'm':
      return seconds / 60;
    default:
      return seconds;
  }
}
