#include "cli/interrupt.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>

namespace rpcover::cli {

namespace {

std::atomic<int> received{0};
// The temporary files of the outputs being written aside (a run writes a few at once).
constexpr std::size_t kTemporarySlots = 16;
std::atomic<const char*> temporaries[kTemporarySlots];

constexpr unsigned kGraceSeconds = 2;

void remove_temporary() {
  for (std::atomic<const char*>& slot : temporaries) {
    if (const char* path = slot.load()) ::unlink(path);
  }
}

[[noreturn]] void exit_now(int signal) {
  remove_temporary();
  static const char message[] = "rpcover: interrupted\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(128 + signal);
}

void on_stop(int signal) {
  int expected = 0;
  if (!received.compare_exchange_strong(expected, signal)) exit_now(expected);
  remove_temporary();
  ::alarm(kGraceSeconds);
}

// The grace period after a stop signal is over. An alarm nobody asked for (sent by another
// process) ends the process as SIGALRM does by default, without the temporary file.
void on_alarm(int signal) {
  if (received.load() != 0) exit_now(received.load());
  remove_temporary();
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The signals that end the process by default, besides SIGINT and SIGTERM (SIGKILL and
// SIGSTOP cannot be caught).
constexpr int kFatalSignals[] = {SIGHUP,  SIGQUIT, SIGPIPE,   SIGABRT, SIGSEGV,  SIGBUS,
                                 SIGFPE,  SIGILL,  SIGSYS,    SIGTRAP, SIGUSR1,  SIGUSR2,
                                 SIGXCPU, SIGPROF, SIGVTALRM, SIGPWR,  SIGSTKFLT};
constexpr int kSignalSlots = 65;
struct sigaction previous[kSignalSlots];

// Removes the temporary file, then gives the signal back to the handler installed before
// (the default one ends the process, a sanitizer's reports). A fault raised by an instruction
// comes back by itself when that instruction runs again after this handler returns; a signal
// sent by a process is raised again, to be delivered then.
void on_fatal(int signal, siginfo_t* info, void*) {
  remove_temporary();
  sigaction(signal, &previous[signal], nullptr);
  const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
                     signal == SIGILL || signal == SIGTRAP || signal == SIGSYS;
  if (!fault || info == nullptr || info->si_code <= 0) ::raise(signal);
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void install_interrupt_handlers() {
  static bool installed = false;  // installed once: the handlers chain to the earlier ones
  if (!installed) {
    installed = true;
    for (int signal : kFatalSignals) {
      struct sigaction action {};
      action.sa_sigaction = on_fatal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART | SA_SIGINFO;
      if (sigaction(signal, &action, &previous[signal]) == 0 &&
          previous[signal].sa_handler == SIG_IGN) {
        sigaction(signal, &previous[signal], nullptr);  // an ignored signal stays ignored
      }
    }
    std::signal(SIGXFSZ, SIG_IGN);
  }
  install(SIGINT, on_stop);
  install(SIGTERM, on_stop);
  install(SIGALRM, on_alarm);
}

int stop_signal() { return received.load(); }

void register_temporary_file(const char* path) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

void unregister_temporary_file(const char* path) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

}  // namespace rpcover::cli
