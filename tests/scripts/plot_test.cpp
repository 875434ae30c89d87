/*
 * Runs the plotting shell script as a child process on synthetic sweep data and checks its exit
 * status, its messages and the PNG files it leaves behind. Each test builds a data directory
 * inside its own TempDir, fills it through the curve writers, and calls plot, which returns the
 * status and the merged output. The figures are then listed by name and decoded pixel by pixel, so
 * a blank or wrongly sized image fails even when the script reports success. The tests share no
 * mutable state, and none of them creates the figures directory.
 */
#include "tests/support/run_program.hpp"

#include <gtest/gtest.h>

#include <png++/png.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

// The path is absolute or relative exactly as RPCOVER_SOURCE_DIR is, a macro that the build has to
// define as a string literal.
const std::string plot_script = std::string(RPCOVER_SOURCE_DIR) + "/scripts/plot.sh";
// Both sizes must agree with the PLOT_SIZE value that plot passes to the script.
constexpr png::uint_32 width = 640;
constexpr png::uint_32 height = 480;

// Runs the plotting step on `data` with figures into `figures`, standard error
// folded into the collected output. With `empty_environment` it runs as a new
// user's shell may start it: no LANG and no LC_* variable, so in the POSIX
// locale.
test_support::RunResult plot(const fs::path& data, const fs::path& figures,
                             bool empty_environment = false) {
  // These are arguments for env. With -i it drops the inherited environment, so PATH has to be
  // given again for the script to find its tools.
  std::vector<std::string> args;
  if (empty_environment) {
    args = {"-i", "PATH=/usr/bin:/bin"};
  }
  // The script path becomes $0 and the two directories become $@ of the inner shell, so paths with
  // spaces survive without extra quoting. The redirection happens before exec, so the script's own
  // children inherit it too.
  args.insert(args.end(), {"PLOT_SIZE=640,480", "/bin/bash", "-c", "exec bash \"$0\" \"$@\" 2>&1",
                           plot_script, data.string(), figures.string()});
  return run_program("/usr/bin/env", args, data.string());
}

// Returns the lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 can only match at the start of the line, and an empty
    // prefix matches every line.
    if (line.rfind(prefix, 0) == 0) {
      found.push_back(line);
    }
  }
  return found;
}

// Returns every line of `text`, sorted.
std::multiset<std::string> all_lines(const std::string& text) {
  const std::vector<std::string> lines = lines_starting(text, "");
  return {lines.begin(), lines.end()};
}

// Writes one line "key value" per key, the values falling.
void write_curve(const fs::path& path, const std::vector<double>& keys) {
  std::ofstream out(path);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The values run 0.8, 0.4, 0.2667 and so on, so every curve has a visible slope.
    out << keys[i] << ' ' << 0.8 / (1.0 + static_cast<double>(i)) << '\n';
  }
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Builds `count` keys from `first`, adding `factor` or multiplying by it. Only the stored key is
// rounded down, while k keeps its fraction: 100 and 1.1 give 100, 110, 121, 133, 146, the last
// from 146.41 and not from 133 * 1.1.
std::vector<double> range(double first, double factor, int count, bool multiply) {
  std::vector<double> keys;
  double k = first;
  for (int i = 0; i < count; ++i) {
    keys.push_back(multiply ? std::floor(k) : k);
    k = multiply ? k * factor : k + factor;
  }
  return keys;
}

// Writes the full input set: four column scans with keys 2 to 50, length scans for two thresholds
// and two signals, and one epsilon scan. This yields four figures, because curves of the same
// sweep and threshold share one.
void write_all_results(const fs::path& data) {
  for (const char* signal : {"logistic", "ar", "sine", "random"}) {
    write_curve(data / (std::string(".colscan-") + signal + ".csv"), range(2, 1, 49, false));
  }
  for (const char* threshold : {"0.03", "1e-05"}) {
    for (const char* signal : {"logistic", "ar"}) {
      write_curve(data / (std::string(".lenscan-") + threshold + "-" + signal + ".csv"),
                  range(100, 1.1, 40, true));
    }
  }
  std::vector<double> eps;
  // The count ends the loop, not the value, so rounding in e cannot change the number of keys. The
  // last key is about 0.97.
  for (double e = 0.01; eps.size() < 49; e *= 1.1) {
    eps.push_back(e);
  }
  write_curve(data / ".epsscan-ar.csv", eps);
}

// The iterator throws when `dir` does not exist, so a run that never created its output directory
// fails the test here.
std::set<std::string> pngs(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") {
      names.insert(entry.path().filename().string());
    }
  }
  return names;
}

// A figure is a PNG of the configured size holding dark text and axes on a
// light ground, and coloured curves.
void expect_figure(const fs::path& path) {
  SCOPED_TRACE(path.string());
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, sizeof signature);
  // The length is explicit on both sides so that all eight bytes are compared. A file that cannot
  // be opened leaves the zeros in place and fails here, before the decoder sees it.
  ASSERT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  png::image<png::rgb_pixel> image(path.string());
  ASSERT_EQ(image.get_width(), width);
  ASSERT_EQ(image.get_height(), height);
  long dark = 0, light = 0, coloured = 0;
  for (png::uint_32 y = 0; y < height; ++y) {
    for (png::uint_32 x = 0; x < width; ++x) {
      const png::rgb_pixel p = image.get_pixel(x, y);
      const int lo = std::min({p.red, p.green, p.blue});
      const int hi = std::max({p.red, p.green, p.blue});
      // The brightest channel decides dark, the darkest decides light, and their distance decides
      // coloured. A pixel of (0, 0, 200) therefore counts as coloured only, and mid grey counts as
      // none of the three.
      dark += hi < 80;
      light += lo > 200;
      coloured += hi - lo > 100;
    }
  }
  EXPECT_GT(dark, 500);
  EXPECT_GT(light, static_cast<long>(width * height / 2));
  EXPECT_GT(coloured, 300);
}

// Every figure is drawn and the step names each one it wrote, and nothing
// else: no skip notice, and under the POSIX locale of an empty environment no
// warning of gnuplot's either.
TEST(Plot, DrawsOneFigurePerSweepAndThresholdSilently) {
  for (const bool empty_environment : {false, true}) {
    SCOPED_TRACE(empty_environment ? "empty environment" : "caller's environment");
    TempDir tmp;
    const fs::path data = tmp.path() / "data";
    const fs::path figures = tmp.path() / "figures";
    fs::create_directory(data);
    write_all_results(data);
    const auto run = plot(data, figures, empty_environment);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::set<std::string> expected = {"colscan.png", "lenscan-0.03.png", "lenscan-1e-05.png",
                                            "epsscan.png"};
    ASSERT_EQ(pngs(figures), expected) << run.out;
    std::multiset<std::string> lines;
    for (const std::string& name : expected) {
      expect_figure(figures / name);
      lines.insert("plot: wrote " + (figures / name).string());
    }
    // Comparing multisets ignores the order of the messages but still catches a line printed
    // twice.
    EXPECT_EQ(all_lines(run.out), lines) << run.out;
  }
}

// An absent file and an empty one are treated alike, and neither makes the step fail. A figure is
// still drawn when just one of its curves has data.
TEST(Plot, SkipsMissingFilesWithOneNoticeEach) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directory(data);
  write_curve(data / ".lenscan-0.03-ar.csv", range(100, 1.1, 40, true));
  write_text(data / ".colscan-sine.csv", "");
  const auto run = plot(data, tmp.path() / "figures");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(pngs(tmp.path() / "figures"), std::set<std::string>{"lenscan-0.03.png"});
  expect_figure(tmp.path() / "figures" / "lenscan-0.03.png");
  for (const char* name :
       {".colscan-logistic.csv", ".colscan-ar.csv", ".colscan-sine.csv", ".colscan-random.csv",
        ".lenscan-0.03-logistic.csv", ".epsscan-ar.csv"}) {
    EXPECT_NE(run.out.find(std::string("skipped ") + name + ":"), std::string::npos) << name << "\n"
                                                                                     << run.out;
  }
  // Four column scans, the missing partner of the 0.03 length scan and the epsilon scan make six.
  // The 1e-05 threshold has no file at all and so earns no notice.
  EXPECT_EQ(lines_starting(run.out, "plot: skipped ").size(), 6u) << run.out;
}

// A malformed file turns the exit status to 1, unlike a missing one, but does not stop the other
// figures.
TEST(Plot, NamesTheLineOfAMalformedFileAndDrawsTheRest) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const fs::path figures = tmp.path() / "figures";
  fs::create_directory(data);
  write_all_results(data);
  // The third line lacks its second number, which is why the message must carry ":3:".
  write_text(data / ".epsscan-ar.csv", "0.01 0.2\n0.011 0.15\n0.0121\n0.01331 0.1\n");
  write_text(data / ".colscan-sine.csv", "2 0.7\n3 abc\n");
  const auto run = plot(data, figures);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find((data / ".epsscan-ar.csv").string() + ":3: expected two numbers"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find((data / ".colscan-sine.csv").string() + ":2: expected two numbers"),
            std::string::npos)
      << run.out;
  // The epsilon figure has no other input and is absent, while the column figure is still drawn
  // from its three good files.
  EXPECT_EQ(pngs(figures),
            (std::set<std::string>{"colscan.png", "lenscan-0.03.png", "lenscan-1e-05.png"}));
  expect_figure(figures / "colscan.png");
}

}  // namespace
