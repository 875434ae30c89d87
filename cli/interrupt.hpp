#pragma once

// Ctrl-C and SIGTERM: the first one asks the running computation to stop (its progress
// callback then returns false and the library throws Cancelled); a computation that has not
// stopped two seconds later, or a second signal, ends the process at once. Either way a
// temporary output file registered here is removed first (every one of them), so no partial file is
// left. The exit status is 128 + the signal's number (130 for SIGINT, 143 for SIGTERM). Any other
// signal that ends the process (SIGHUP, SIGPIPE, SIGABRT, a crash...) also removes the temporary
// file before the signal takes its course (SIGALRM too, when no stop was asked for), and SIGXFSZ is
// ignored so that a file-size limit fails the write with "File too large" instead of killing the
// process.

namespace rpcover::cli {

// Installs the handlers for SIGINT, SIGTERM and SIGALRM; the first call also those of the
// other signals described above (they chain to the handlers installed before).
void install_interrupt_handlers();

// Returns the signal that asked the command to stop, or 0.
int stop_signal();

// Adds a temporary file to those the handlers remove (up to 16 at once; more are not
// removed). The string must stay alive until it is unregistered.
void register_temporary_file(const char* path);

// Takes a temporary file registered with this very pointer off the list.
void unregister_temporary_file(const char* path);

}  // namespace rpcover::cli
