#include "toolbox/toolbox.hpp"

#include <locale>
#include <sstream>

namespace {

// A fresh stream with every default setting, in the classic locale whatever
// global locale the process may have set.
std::ostringstream fresh_stream() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  return out;
}

}  // namespace

std::string C::itoa(int n) {
  std::ostringstream out = fresh_stream();
  out << n;
  return out.str();
}

std::string C::itoa(int n, int width) {
  std::ostringstream out = fresh_stream();
  out.width(width);
  out.fill('0');
  out << n;
  return out.str();
}

std::string C::ftoa(double x) {
  std::ostringstream out = fresh_stream();
  out << x;
  return out.str();
}
