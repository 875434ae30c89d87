#pragma once

// Runs a built program as a child process and collects what it printed; used
// by the end-to-end tests of the programs.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace test_support {

struct RunResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;  // everything written to standard output
};

// Runs `program` with `args` in the working directory `dir`, standard output on
// a pipe and standard input closed. `before_exec` runs in the child after the
// change of directory, so a test can pull the ground from under the program.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir,
                             const std::function<void()>& before_exec = {}) {
  int fds[2];
  if (pipe(fds) != 0) {
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    if (chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    if (before_exec) {
      before_exec();
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  RunResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace test_support
