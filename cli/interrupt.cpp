#include "cli/interrupt.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace rpcover::cli {

namespace {

std::atomic<int> received{0};
std::atomic<const char*> temporary{nullptr};

constexpr unsigned kGraceSeconds = 2;

void remove_temporary() {
  if (const char* path = temporary.load()) ::unlink(path);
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

void on_alarm(int) { exit_now(received.load()); }

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void install_interrupt_handlers() {
  install(SIGINT, on_stop);
  install(SIGTERM, on_stop);
  install(SIGALRM, on_alarm);
}

int stop_signal() { return received.load(); }

void register_temporary_file(const char* path) { temporary.store(path); }

}  // namespace rpcover::cli
