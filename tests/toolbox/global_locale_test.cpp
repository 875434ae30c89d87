// The text conversions of the toolbox under a process-wide locale with a
// decimal comma and grouped thousands: every one must read and write as in
// the classic locale.

#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decimal comma and '.' between groups of three digits, as in German.
class CommaNumpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Returns a named decimal-comma locale, which also sets the C library's
// locale when made global; where none is installed (scripts/setup.sh
// generates de_DE.UTF-8), a classic locale with a decimal-comma numpunct, so
// that the stream conversions are still put to the test.
std::locale decimal_comma_locale(bool& named) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    try {
      named = true;
      return std::locale(name);
    } catch (const std::runtime_error&) {
    }
  }
  named = false;
  return std::locale(std::locale::classic(), new CommaNumpunct);
}

class GlobalLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::locale::global(decimal_comma_locale(named_));
    if (!named_) {
      std::cout << "note: no decimal-comma locale installed; the C library's conversions run "
                   "in its own locale\n";
    }
  }
  void TearDown() override {
    std::locale::global(previous_);
    std::setlocale(LC_ALL, "C");
  }
  std::string path(const char* leaf) const { return (dir_.path() / leaf).string(); }

  bool named_ = false;
  C c;

 private:
  std::locale previous_;
  test_support::TempDir dir_;
};

TEST_F(GlobalLocale, TheLocaleReallyWritesADecimalComma) {
  std::ostringstream out;
  out << 2.5 << ' ' << 1000;
  EXPECT_EQ(out.str(), "2,5 1.000");
  if (named_) {
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
  }
}

TEST_F(GlobalLocale, BitmapHeadersKeepPlainNumbers) {
  const std::vector<std::vector<bool>> bitmap(1, std::vector<bool>(1000, false));
  c.pbmout(path("wide.pbm").c_str(), &bitmap);
  EXPECT_EQ(test_support::read_file(path("wide.pbm")).substr(0, 10), "P1\n1000 1\n");
  const std::vector<std::vector<unsigned int>> greymap(1200, std::vector<unsigned int>(1, 7));
  c.pgmout(path("tall.pgm").c_str(), &greymap);
  EXPECT_EQ(test_support::read_file(path("tall.pgm")).substr(0, 16), "P2\n1 1200\n255\n7 ");
}

TEST_F(GlobalLocale, NumbersAreReadWithADecimalPoint) {
  EXPECT_EQ(c.stof("2.5"), 2.5);
  EXPECT_EQ(c.stof("-1.25e3"), -1250);
  EXPECT_EQ(c.stoi("1.000"), 1);
  const std::vector<std::string> texts{"0.5", "3"};
  EXPECT_EQ(c.stof_all(&texts), (std::vector<double>{0.5, 3}));
  EXPECT_EQ(c.csv2map("1,2.5,0.25\n"), (std::map<int, std::vector<double>>{{1, {2.5, 0.25}}}));
  EXPECT_EQ(c.string2vectordouble("2.5,1000,"), (std::vector<double>{2.5, 1000}));
  EXPECT_EQ(c.string2matrix<double>("1.5,2\n3"), (std::vector<std::vector<double>>{{1.5, 2}, {3}}));
}

TEST_F(GlobalLocale, NumbersAreWrittenWithADecimalPoint) {
  EXPECT_EQ(c.ftoa(2.5), "2.5");
  EXPECT_EQ(c.itoa(1000000), "1000000");
  EXPECT_EQ(c.itoa(1000, 6), "001000");
  EXPECT_EQ(c.urlencode("\xff "), "%FF%20");
}

}  // namespace
