#include "toolbox/toolbox.hpp"

#include <locale.h>
#include <stdlib.h>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The C library's "C" locale, made once: conversions read numbers in it
// whatever locale the process has set (a decimal comma, say).
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

int C::stoi(std::string text) {
  // strtol reads what atoi reads but saturates instead of leaving an
  // out-of-range result undefined; long may still be wider than int.
  const long value = strtol_l(text.c_str(), nullptr, 10, c_locale());
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

double C::stof(std::string text) {
  // strtod is atof with a defined overflow result (an infinity).
  return strtod_l(text.c_str(), nullptr, c_locale());
}

bool C::stob(std::string text) {
  if (text == "1" || text == "true" || text == "TRUE") {
    return true;
  }
  if (text != "0" && text != "false" && text != "FALSE") {
    std::cout << "Error at stob" << std::endl;
  }
  return false;
}

std::vector<int> C::stoi_all(const std::vector<std::string>* list) {
  std::vector<int> result;
  result.reserve(list->size());
  for (const std::string& text : *list) {
    result.push_back(stoi(text));
  }
  return result;
}

std::vector<double> C::stof_all(const std::vector<std::string>* list) {
  std::vector<double> result;
  result.reserve(list->size());
  for (const std::string& text : *list) {
    result.push_back(stof(text));
  }
  return result;
}
