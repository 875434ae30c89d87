#include "cli/gnuplot_figure.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/atomic_file.hpp"
#include "cli/errors.hpp"

extern char** environ;

namespace rpcover::cli {

namespace {

// A file in the system's temporary folder, removed when it goes.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& stem) {
    path_ = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    const int fd = ::mkstemp(path_.data());
    if (fd < 0)
      throw DataError(fmt::format("cannot create a scratch file: {}", std::strerror(errno)));
    ::close(fd);
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Returns `text` as a gnuplot single-quoted string.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::size_t column_of(const Record& row, const std::string& name) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (row[c].name == name) return c + 1;
  }
  throw UsageError(fmt::format("no field \"{}\" to draw", name));
}

// Returns the commands of one panel: its labels, marks and curves from the file `data`.
std::string panel_script(const Figure& figure, const Record& row, const std::string& data) {
  std::string s = "unset arrow\nunset label\nunset logscale x\n";
  s += fmt::format("set title {}\nset xlabel {}\n", quoted(figure.title), quoted(figure.x));
  if (figure.log_x) s += "set logscale x\n";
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
    curves.push_back(fmt::format("{} using {}:{} with linespoints lw 2 pt 7 ps 0.6 title {}",
                                 quoted(data), x, column_of(row, y), quoted(y)));
  }
  s += fmt::format("plot {}\n", fmt::join(curves, ", \\\n     "));
  return s;
}

// Returns the whole gnuplot script: the panels side by side from their data files, into `out`.
std::string script(const std::vector<Panel>& panels, const std::vector<std::string>& data,
                   const std::string& out) {
  int width = 0;
  int height = 0;
  for (const Panel& panel : panels) {
    width += panel.figure.width;
    height = std::max(height, panel.figure.height);
  }
  std::string s;
  s += fmt::format("set terminal pngcairo size {},{} noenhanced font 'DejaVu Sans,13'\n", width,
                   height);
  s += fmt::format("set output {}\n", quoted(out));
  s += "set datafile separator '\\t'\nset datafile missing 'nan'\n";
  s += "set autoscale xfix\nset grid\nset border 3\nset tics nomirror out\nset key below "
       "horizontal width 2\n";
  if (panels.size() > 1) s += fmt::format("set multiplot layout 1,{}\n", panels.size());
  for (std::size_t p = 0; p < panels.size(); ++p) {
    s += panel_script(panels[p].figure, panels[p].rows.front(), data[p]);
  }
  if (panels.size() > 1) s += "unset multiplot\n";
  return s;
}

// Returns the environment with LC_ALL set to C.UTF-8.
std::vector<std::string> gnuplot_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line.erase(0, line.find_first_not_of(" \t^"));
    if (!line.empty()) return line;
  }
  return "";
}

}  // namespace

void draw_figure(const std::vector<Record>& rows, const Figure& figure, const std::string& path) {
  draw_panels({{rows, figure}}, path);
}

void draw_panels(const std::vector<Panel>& panels, const std::string& path) {
  if (panels.empty()) throw DataError(fmt::format("{}: nothing to draw", path));
  std::vector<std::unique_ptr<ScratchFile>> files;
  std::vector<std::string> data;
  for (const Panel& panel : panels) {
    if (panel.rows.empty()) throw DataError(fmt::format("{}: nothing to draw", path));
    files.push_back(std::make_unique<ScratchFile>("rpcover-figure-data"));
    data.push_back(files.back()->path());
    std::ofstream out(data.back());
    for (const Record& row : panel.rows) {
      std::vector<std::string> cells = record_cells(row);
      out << fmt::format("{}\n", fmt::join(cells, "\t"));
    }
  }
  ScratchFile commands("rpcover-figure-script");
  ScratchFile log("rpcover-figure-log");
  write_atomically(path, [&](const std::string& temporary) {
    std::ofstream(commands.path()) << script(panels, data, temporary);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, commands.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.path().c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    std::vector<std::string> env = gnuplot_environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "gnuplot";
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      throw DataError(fmt::format("{}: cannot run gnuplot: {}", path, std::strerror(spawned)));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw DataError(fmt::format("{}: gnuplot failed: {}", path, first_line(log.path())));
    }
  });
}

}  // namespace rpcover::cli
