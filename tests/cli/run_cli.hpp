#pragma once

// Runs the built rpcover program with a given standard input and collects its standard output,
// standard error and exit status; optionally sends it a signal while it runs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace cli_test {

inline const std::string kRpcover = std::string(RPCOVER_BIN_DIR) + "/rpcover";

struct CliResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;
  std::string err;
};

struct CliRun {
  std::vector<std::string> args;
  std::string input;      // standard input
  std::string dir = ".";  // working directory
  int signal = 0;         // sent after `signal_after` when non-zero
  std::chrono::milliseconds signal_after{0};
  bool empty_environment = false;  // run as under `env -i`
};

inline CliResult run_cli(const CliRun& run) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(run.dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kRpcover.c_str()));
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (run.empty_environment) {
      char* no_environment[] = {nullptr};
      execve(kRpcover.c_str(), argv.data(), no_environment);
    } else {
      execv(kRpcover.c_str(), argv.data());
    }
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is written from its own thread so that a child filling its output pipes while
  // it reads cannot block both sides.
  std::thread feeder([fd = in[1], &input = run.input] {
    signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t put = write(fd, input.data() + done, input.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    close(fd);
  });
  std::thread killer;
  if (run.signal != 0) {
    killer = std::thread([pid, &run] {
      std::this_thread::sleep_for(run.signal_after);
      kill(pid, run.signal);
    });
  }
  CliResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  char buffer[65536];
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  feeder.join();
  if (killer.joinable()) killer.join();
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Runs rpcover with `args` and `input` in the current directory.
inline CliResult run_cli(std::vector<std::string> args, std::string input = "") {
  CliRun run;
  run.args = std::move(args);
  run.input = std::move(input);
  return run_cli(run);
}

}  // namespace cli_test
