/*
 * Draws curves and histograms by writing gnuplot commands and running gnuplot on them. draw_figure
 * and draw_panels turn records into tab-separated text, draw_histograms bins its values itself,
 * and all of them end in draw_with_gnuplot. That function puts the data in scratch files, asks a
 * callback for the script once the name of the picture's temporary file is known, and feeds the
 * script to gnuplot's standard input. The picture is staged in an OutputSet when one is given,
 * else written atomically. Column numbers in a script follow the order of a record's fields, so
 * the rows of a panel must share one layout.
 */
#include "cli/gnuplot_figure.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <variant>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"

// The process's environment block; POSIX leaves it to the program to declare it.
extern char** environ;

namespace rpcover::cli {

namespace {

// A file in the system's temporary folder, removed when it goes.
class ScratchFile {
 public:
  // Creates the file in the temporary folder ($TMPDIR, else /tmp); throws DataError naming
  // the folder when it is missing or no file can be made in it.
  explicit ScratchFile(const std::string& stem) {
    // With an error code the lookup reports a missing folder here instead of throwing
    // filesystem_error, so the user gets a DataError like the other failures.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
      const char* named = std::getenv("TMPDIR");
      throw DataError(fmt::format("cannot create a scratch file for gnuplot in {}: {}",
                                  named != nullptr ? named : "the temporary folder",
                                  error.message()));
    }
    path_ = (folder / (stem + "-XXXXXX")).string();
    // mkstemp overwrites the six X's in place, so path_ holds the real name afterwards. The
    // descriptor is closed because write() and gnuplot open the file by name.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      throw DataError(fmt::format("cannot create a scratch file for gnuplot in {}: {}",
                                  folder.string(), std::strerror(errno)));
    }
    ::close(fd);
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  // A copy would remove the same file twice, the first time while the other object still needs it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

  // Replaces the file's content with `text`; throws DataError "<output>: cannot write a
  // scratch file for gnuplot <path>: <reason>" when it cannot (a full or size-limited
  // temporary folder), before gnuplot is run on a cut-off file.
  void write(const std::string& text, const std::string& output) const {
    // Truncating lets the same scratch file be written again without leaving the tail of a longer
    // earlier text.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    // write may take only part of the text, so the loop goes on from `at`. An interrupted call is
    // repeated; a call that writes nothing counts as an I/O error, so the loop cannot spin
    // forever.
    for (std::size_t at = 0; error == 0 && at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        error = n == 0 ? EIO : errno;
      }
    }
    // Some file systems report a failed write only on close, so its result counts too, unless an
    // earlier error is already held.
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      throw DataError(fmt::format("{}: cannot write a scratch file for gnuplot {}: {}", output,
                                  path_, std::strerror(error)));
    }
  }

 private:
  std::string path_;
};

// Returns `text` as a gnuplot single-quoted string.
std::string quoted(const std::string& text) {
  // Inside single quotes gnuplot reads a doubled quote as one quote and leaves backslashes alone:
  // it's becomes 'it''s'.
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Returns the position of the field counted from 1, as gnuplot numbers the columns of a data file.
std::size_t column_of(const Record& row, const std::string& name) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (row[c].name == name) return c + 1;
  }
  throw UsageError(fmt::format("no field \"{}\" to draw", name));
}

// Widens the numeric kinds of a value to double; a value of another kind becomes NaN, which
// log_tics skips with its finite test.
double number(const Value& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* u = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*u);
  return std::nan("");
}

// Returns "set xtics (...)" for a logarithmic axis over the rows' x values, or "" when they
// hold no positive finite value.
std::string log_tics(const std::vector<Record>& rows, std::size_t x) {
  // `high` starts at 0 and takes positive values alone, so a 0 after the loop means that none was
  // found.
  double low = HUGE_VAL, high = 0;
  for (const Record& row : rows) {
    const double v = number(row[x - 1].value);
    if (std::isfinite(v) && v > 0) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (high == 0) return "";
  // The decades that enclose the data. For x from 0.02 to 3 they run from -2 to 1, a span of 3, so
  // the steps 1, 2 and 5 are tried in each and 0.02, 0.05, 0.1, 0.2, 0.5, 1 and 2 are kept. Over
  // more than three decades only the powers of ten are tried, to keep the labels apart.
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  const bool wide = last - first > 3;
  std::vector<std::string> tics;
  for (int e = first; e <= last; ++e) {
    for (int m : {1, 2, 5}) {
      if (wide && m != 1) continue;
      // Parsing the decimal text gives the double nearest to it, without the rounding of a
      // computed power.
      const double v = std::stod(fmt::format("{}e{}", m, e));
      // A little slack so that an end written as 0.02 still gets its label.
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) tics.push_back(fmt::format("{:g}", v));
    }
  }
  // A single label would not show the scale, so the axis keeps gnuplot's automatic tics, which
  // panel_script sets beforehand.
  if (tics.size() < 2) return "";
  return fmt::format("set xtics ({})\n", fmt::join(tics, ", "));
}

// Returns the commands of one panel: its labels, marks and curves from the file `data`.
std::string panel_script(const Figure& figure, const std::vector<Record>& rows,
                         const std::string& data) {
  // Needs at least one row, which figure_script and draw_panels check; the first row stands for
  // the layout of all.
  const Record& row = rows.front();
  // Settings carry over from panel to panel within one script, so each panel first clears the
  // marks, the logarithmic axis and the tics of the one before.
  std::string s = "unset arrow\nunset label\nunset logscale x\nset xtics autofreq\n";
  s += fmt::format("set title {}\nset xlabel {}\n", quoted(figure.title), quoted(figure.x));
  if (figure.log_x) s += "set logscale x\n" + log_tics(rows, column_of(row, figure.x));
  // The labels sit at 0.96, 0.90, 0.84 and so on of the graph's height.
  for (std::size_t k = 0; k < figure.marks.size(); ++k) {
    // Each label a line below the one before, so marks at one x stay readable.
    s += fmt::format(
        "set arrow from {0}, graph 0 to {0}, graph 1 nohead dt 2 lw 1.5 lc rgb 'gray40'\n"
        "set label {1} at {0}, graph {2} offset 0.5, 0\n",
        figure.marks[k].x, quoted(figure.marks[k].label), 0.96 - 0.06 * static_cast<double>(k));
  }
  const std::size_t x = column_of(row, figure.x);
  std::vector<std::string> curves;
  for (const std::string& y : figure.y) {
    const auto bar = std::find_if(figure.bars.begin(), figure.bars.end(),
                                  [&](const Figure::ErrorBar& b) { return b.y == y; });
    if (bar == figure.bars.end()) {
      curves.push_back(fmt::format("{} using {}:{} with linespoints lw 2 pt 7 ps 0.6 title {}",
                                   quoted(data), x, column_of(row, y), quoted(y)));
      continue;
    }
    // The error is a plain column, or a quotient gnuplot computes for each row: a field in column
    // 3 with its divisor in column 4 gives ($3/$4).
    const std::string error =
        bar->divisor.empty()
            ? fmt::format("{}", column_of(row, bar->field))
            : fmt::format("(${}/${})", column_of(row, bar->field), column_of(row, bar->divisor));
    curves.push_back(fmt::format("{} using {}:{}:{} with yerrorlines lw 2 pt 7 ps 0.6 title {}",
                                 quoted(data), x, column_of(row, y), error,
                                 quoted(y + " ± standard error")));
  }
  // All curves belong to one plot command, since a second one would start a new plot instead of
  // adding to this one.
  s += fmt::format("plot {}\n", fmt::join(curves, ", \\\n     "));
  return s;
}

// Returns the whole gnuplot script: the panels side by side from their data files, into `out`.
std::string script(const std::vector<Panel>& panels, const std::vector<std::string>& data,
                   const std::string& out) {
  // Widths add up and the tallest panel sets the height: panels of 800 by 500 and 600 by 400 make
  // a canvas of 1400 by 500.
  int width = 0;
  int height = 0;
  for (const Panel& panel : panels) {
    width += panel.figure.width;
    height = std::max(height, panel.figure.height);
  }
  std::string s;
  // noenhanced prints names such as fnn_size as they are; otherwise the underscore would start a
  // subscript.
  s += fmt::format("set terminal pngcairo size {},{} noenhanced font 'DejaVu Sans,13'\n", width,
                   height);
  s += fmt::format("set output {}\n", quoted(out));
  // Must agree with the data text, whose cells draw_panels joins with tabs.
  s += "set datafile separator '\\t'\nset datafile missing 'nan'\n";
  s += "set autoscale xfix\nset grid\nset border 3\nset tics nomirror out\nset key below "
       "horizontal width 2\n";
  if (panels.size() > 1) s += fmt::format("set multiplot layout 1,{}\n", panels.size());
  for (std::size_t p = 0; p < panels.size(); ++p) {
    // Panel p reads data file p, so `data` must be in the order of `panels` and at least as long.
    s += panel_script(panels[p].figure, panels[p].rows, data[p]);
  }
  if (panels.size() > 1) s += "unset multiplot\n";
  return s;
}

// Returns the environment with LC_ALL set to C.UTF-8.
std::vector<std::string> gnuplot_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited LC_ALL is dropped so that the name occurs once. LC_ALL overrides LANG and the
    // other LC_ variables, so the script's UTF-8 text, such as the ± in a curve's title, is read
    // alike under any user's locale.
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Strips the blanks and the caret with which gnuplot points at an error's place. A line made
    // up of these alone becomes empty and is skipped, so the message itself is returned.
    line.erase(0, line.find_first_not_of(" \t^"));
    if (!line.empty()) return line;
  }
  return "";
}

}  // namespace

// Gives callers that write their own GnuplotScript the quoting used here.
std::string gnuplot_string(const std::string& text) { return quoted(text); }

// Builds the script of a single panel without running gnuplot; `data` and `out` are merely named
// in it.
std::string figure_script(const Figure& figure, const std::vector<Record>& rows,
                          const std::string& data, const std::string& out) {
  if (rows.empty()) throw DataError("nothing to draw");
  return script({{rows, figure}}, {data}, out);
}

void draw_with_gnuplot(const std::vector<std::string>& data_texts, const GnuplotScript& script,
                       const std::string& path, OutputSet* outputs) {
  // Held by pointer because a ScratchFile can be neither copied nor moved, which a growing vector
  // would require. The files stay until this function returns, so gnuplot can read them while it
  // runs.
  std::vector<std::unique_ptr<ScratchFile>> files;
  std::vector<std::string> data;
  for (const std::string& text : data_texts) {
    files.push_back(std::make_unique<ScratchFile>("rpcover-figure-data"));
    data.push_back(files.back()->path());
    files.back()->write(text, path);
  }
  ScratchFile commands("rpcover-figure-script");
  ScratchFile log("rpcover-figure-log");
  // Writes the script for the temporary name it is given, runs gnuplot and waits for it. It refers
  // to the scratch files and the other locals by reference, so it has to run before this function
  // returns.
  const auto draw = [&](const std::string& temporary) {
    commands.write(script(data, temporary), path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The script arrives on standard input and gnuplot's complaints go to the log, from which the
    // failure message is taken.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, commands.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.path().c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    // envp points into these strings, so they must live, unchanged, until the spawn is done. The
    // closing null pointer ends the list.
    std::vector<std::string> env = gnuplot_environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "gnuplot";
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    // Searches PATH for the program. The error number is the return value, not errno, hence
    // strerror(spawned) below.
    const int spawned = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      throw DataError(fmt::format("{}: cannot run gnuplot: {}", path, std::strerror(spawned)));
    }
    int status = 0;
    // A signal may interrupt the wait while gnuplot is still running, so the wait is repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as a failure just like a nonzero exit status; throwing from here
    // reports it to whoever called draw.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw DataError(fmt::format("{}: gnuplot failed: {}", path, first_line(log.path())));
    }
  };
  if (outputs != nullptr) {
    outputs->stage(path, draw);
  } else {
    write_atomically(path, draw);
  }
}

void draw_figure(const std::vector<Record>& rows, const Figure& figure, const std::string& path,
                 OutputSet* outputs) {
  draw_panels({{rows, figure}}, path, outputs);
}

void draw_panels(const std::vector<Panel>& panels, const std::string& path, OutputSet* outputs) {
  if (panels.empty()) throw DataError(fmt::format("{}: nothing to draw", path));
  std::vector<std::string> texts;
  for (const Panel& panel : panels) {
    // Checked for every panel before gnuplot is started, and panel_script relies on it for its
    // first row.
    if (panel.rows.empty()) throw DataError(fmt::format("{}: nothing to draw", path));
    std::string text;
    for (const Record& row : panel.rows) {
      // One line a record, its cells in field order, which is what makes column_of's numbers
      // valid.
      text += fmt::format("{}\n", fmt::join(record_cells(row), "\t"));
    }
    texts.push_back(std::move(text));
  }
  draw_with_gnuplot(
      texts,
      [&](const std::vector<std::string>& data, const std::string& out) {
        return script(panels, data, out);
      },
      path, outputs);
}

// Draws one histogram for each panel that has a finite value, with a vertical line at its marked
// value if that is finite. The bins of all panels share one data file, as separate blocks.
void draw_histograms(const std::vector<HistogramPanel>& panels, const std::string& path,
                     OutputSet* outputs) {
  std::vector<const HistogramPanel*> drawn;
  std::string text;
  std::string plots;
  for (const HistogramPanel& panel : panels) {
    std::vector<double> finite;
    for (double v : panel.values) {
      if (std::isfinite(v)) finite.push_back(v);
    }
    if (finite.empty()) continue;
    const auto [lo_it, hi_it] = std::minmax_element(finite.begin(), finite.end());
    double lo = *lo_it, hi = *hi_it;
    const bool marked = std::isfinite(panel.marked);
    if (marked) {
      // Widens the range so that the marked value's line falls inside the picture even when it
      // lies far from the others.
      lo = std::min(lo, panel.marked);
      hi = std::max(hi, panel.marked);
    }
    if (hi - lo <= 0) {
      // Equal values would give bins of width 0. A lone 0 is spread to -0.5 ... 0.5, a lone 2 to
      // 1.9 ... 2.1.
      const double pad = lo == 0 ? 0.5 : std::abs(lo) * 0.05;
      lo -= pad;
      hi += pad;
    }
    constexpr int kBins = 25;
    const double width = (hi - lo) / kBins;
    std::vector<int> counts(kBins, 0);
    for (double v : finite) {
      // The largest value falls just past the last bin: over 0 ... 50 the width is 2 and 50 gives
      // index 25, which the clamp brings back to 24.
      ++counts[static_cast<std::size_t>(
          std::clamp(static_cast<int>((v - lo) / width), 0, kBins - 1))];
    }
    for (int b = 0; b < kBins; ++b) {
      // Writes the middle of each bin, since gnuplot centres a box on its x: the first bin of that
      // range is written at 1.
      text += fmt::format("{}\t{}\n", lo + (b + 0.5) * width, counts[static_cast<std::size_t>(b)]);
    }
    // Two blank lines end a data block, which gnuplot then addresses by index.
    text += "\n\n";
    // Counted over the drawn panels, because a skipped panel writes no block and must not shift
    // the numbers.
    const std::size_t index = drawn.size();
    drawn.push_back(&panel);
    plots += fmt::format("set title {}\nunset arrow\n", quoted(panel.title));
    plots += fmt::format("set xrange [{}:{}]\nset boxwidth {}\n", lo - width, hi + width, width);
    if (marked) {
      plots +=
          fmt::format("set arrow from {0}, graph 0 to {0}, graph 1 nohead lw 3 lc rgb '#c0392b'\n",
                      panel.marked);
    }
    // DATA is a gnuplot variable, set in the script's head below once the scratch file's name is
    // known.
    plots += fmt::format(
        "plot DATA index {} using 1:2 with boxes fs solid 0.5 lc rgb '#2e86c1' notitle\n", index);
  }
  if (drawn.empty()) throw DataError(fmt::format("{}: no finite surrogate value to draw", path));
  const std::size_t columns = std::min<std::size_t>(4, drawn.size());
  // Rounds up: 6 panels make 4 columns and (6 + 3) / 4 = 2 rows, a canvas of 1440 by 600.
  const std::size_t rows = (drawn.size() + columns - 1) / columns;
  draw_with_gnuplot(
      {text},
      [&](const std::vector<std::string>& data, const std::string& out) {
        std::string s =
            fmt::format("set terminal pngcairo size {},{} noenhanced font 'DejaVu Sans,11'\n",
                        360 * columns, 300 * rows);
        s += fmt::format("set output {}\nDATA = {}\n", quoted(out), quoted(data.front()));
        s += "set datafile separator '\\t'\nset border 3\nset tics nomirror out\n"
             "set yrange [0:*]\nset ylabel 'surrogates'\n";
        s += fmt::format("set multiplot layout {},{}\n", rows, columns);
        // The head must come first, as it defines DATA and opens the multiplot that the panels'
        // commands fill one cell at a time.
        return s + plots + "unset multiplot\n";
      },
      path, outputs);
}

}  // namespace rpcover::cli
