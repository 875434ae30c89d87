/*
 * Checks day numbers, weekdays, local time parts and the choice of a time unit. Day numbers and
 * weekdays are compared with fixed values and then with the system's date command over 320 dates.
 * The local time test changes the TZ variable of the whole process, so a guard object puts the old
 * value back when its scope ends.
 */
#include "tests/support/run_program.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Getdays, CountsDaysSinceTheFirstOfJanuaryOfYearOne) {
  const struct {
    int y, m, d, days;
  } cases[] = {{1, 1, 1, 0}, {1, 12, 31, 364}, {1970, 1, 1, 719162}, {2000, 3, 1, 730179}};
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.getdays(k.y, k.m, k.d), k.days) << k.y << "-" << k.m << "-" << k.d;
  }
  EXPECT_EQ(c.getdays(2024, 2, 29) - c.getdays(2024, 1, 1), 59);
  EXPECT_EQ(c.getdays(2000, 3, 1) - c.getdays(2000, 2, 28), 2);
  EXPECT_EQ(c.getdays(1900, 3, 1) - c.getdays(1900, 2, 28), 1);
  EXPECT_EQ(c.getdays(2001, 1, 1) - c.getdays(2000, 1, 1), 366);
}

TEST(Getdays, FarOffYearsWrapInsteadOfOverflowing) {
  C c;
  // 9999999 full years come before the date, and the divisions count their leap days. The sum
  // 3652424634 is above INT_MAX, so the expected int is 3652424634 - 4294967296 = -642542662.
  const std::int64_t exact = 365LL * 9999998 + 9999999 / 4 - 99999 + 99999 / 4 + 365;
  EXPECT_EQ(c.getdays(10000000, 1, 1),
            static_cast<int>(static_cast<std::uint32_t>(exact & 0xFFFFFFFF)));
}

TEST(Getweek, UsesZellersMonthsThreeToFourteen) {
  // January and February count as months 13 and 14 of the year before, so {2023, 13, 1} is 1
  // January 2024, a Monday. Weekdays run from 0 for Saturday, which makes Monday 2.
  const struct {
    int y, m, d, weekday;
  } cases[] = {{2000, 3, 1, 4}, {2023, 13, 1, 2}, {1999, 14, 29, 3}, {1969, 13, 1, 5}};
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.getweek(k.y, k.m, k.d), k.weekday) << k.y << "-" << k.m << "-" << k.d;
  }
}

struct Date {
  int y, m, d;
};

// Dates from 1600 to 2400: a spread of ordinary days plus the end of February
// and the first of March in every leap-rule case.
std::vector<Date> sample_dates() {
  std::vector<Date> dates;
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int y = 1600; y <= 2400; y += 3) {
    // Each step of three years moves on one month, and February is taken with 28 days so that the
    // day exists in every year. For 1600 this gives month 533 % 12 + 1 = 6 and day 20800 % 30 + 1
    // = 11.
    const int m = 1 + (y / 3) % 12;
    dates.push_back({y, m, 1 + (y * 13) % month_days[m - 1]});
  }
  for (int y : {1600, 1700, 1800, 1900, 1996, 1999, 2000, 2004, 2100, 2200, 2300, 2400}) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    dates.push_back({y, 1, 1});
    dates.push_back({y, 2, 28});
    if (leap) {
      dates.push_back({y, 2, 29});
    }
    dates.push_back({y, 3, 1});
    dates.push_back({y, 12, 31});
  }
  return dates;
}

TEST(Calendar, AgreesWithTheDateCommand) {
  test_support::TempDir dir;
  const std::vector<Date> dates = sample_dates();
  ASSERT_GT(dates.size(), 300u);
  {
    // The inner block closes the stream, which flushes the list before the command reads it.
    std::ofstream list(dir.path() / "dates.txt");
    for (const Date& date : dates) {
      list << date.y << '-' << date.m << '-' << date.d << '\n';
    }
  }
  const auto run =
      test_support::run_program("/bin/sh", {"-c", "date -u -f dates.txt '+%s %w'"}, dir.path());
  ASSERT_EQ(run.status, 0);
  std::istringstream answers(run.out);
  C c;
  for (const Date& date : dates) {
    std::int64_t seconds = 0;
    int sunday_first = 0;
    ASSERT_TRUE(answers >> seconds >> sunday_first);
    const bool early = date.m <= 2;
    const std::string label =
        std::to_string(date.y) + "-" + std::to_string(date.m) + "-" + std::to_string(date.d);
    // The command prints midnight UTC, a whole multiple of 86400, so the division is exact before
    // 1970 too.
    EXPECT_EQ(c.getdays(date.y, date.m, date.d), 719162 + seconds / 86400) << label;
    // %w counts from 0 for Sunday, so adding one modulo 7 turns Sunday into 1 and Saturday into 0.
    EXPECT_EQ(c.getweek(early ? date.y - 1 : date.y, early ? date.m + 12 : date.m, date.d),
              (sunday_first + 1) % 7)
        << label;
  }
}

// Sets the process's time zone for the life of the object.
class Zone {
 public:
  explicit Zone(const char* tz) {
    // The text is copied because setenv may invalidate the pointer from getenv, and had_ tells an
    // unset variable from an empty one.
    if (const char* old = std::getenv("TZ")) {
      saved_ = old;
      had_ = true;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(Time2char, BreaksDownLocalTime) {
  using Parts = std::vector<unsigned int>;
  C c;
  {
    Zone utc("UTC0");
    // The year is given minus 2000, so 1970 becomes -30 wrapped to unsigned.
    EXPECT_EQ(c.time2char(0), (Parts{static_cast<unsigned int>(-30), 1, 1, 0, 0, 0}));
    EXPECT_EQ(c.time2char(951782400 + 3661), (Parts{0, 2, 29, 1, 1, 1}));
    // A time whose year does not fit the calendar fields gives six zeros.
    EXPECT_EQ(c.time2char(std::numeric_limits<std::int64_t>::max()), Parts(6, 0u));
  }
  // POSIX zone strings count hours west of Greenwich, so JST-9 is nine hours ahead of UTC.
  Zone tokyo("JST-9");
  EXPECT_EQ(c.time2char(1704034800), (Parts{24, 1, 1, 0, 0, 0}));
  // A zone set without tzset() takes effect at the very next conversion.
  setenv("TZ", "UTC0", 1);
  EXPECT_EQ(c.time2char(1704034800), (Parts{23, 12, 31, 15, 0, 0}));
}

TEST(Sec2day, PicksTheUnitByStrictThresholds) {
  // Exactly 86400 seconds stay in hours and 3600 in minutes, and -7200 stays in seconds although
  // it spans two hours.
  const struct {
    long s;
    char unit;
    double value;
  } cases[] = {{90000, 'd', 90000.0 / 86400},
               {86401, 'd', 86401.0 / 86400},
               {86400, 'h', 24},
               {3601, 'h', 3601.0 / 3600},
               {3600, 'm', 60},
               {61, 'm', 61.0 / 60},
               {60, 's', 60},
               {0, 's', 0},
               {-7200, 's', -7200}};
  C c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.sec2day_char(k.s), k.unit) << k.s;
    EXPECT_DOUBLE_EQ(c.sec2day_val(k.s), k.value) << k.s;
  }
}

}  // namespace
