#pragma once

// Start-up guard of a program's standard streams.

namespace rpcover {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that
// no file the program opens afterwards lands on a standard stream and receives
// its messages; and ignores SIGPIPE, so that a reader of standard output that
// goes away early makes the writes there fail silently instead of ending the
// program before its files are written. Call it first in main, before anything
// opens a file. Returns normally also when /dev/null cannot be opened.
void guard_standard_streams();

}  // namespace rpcover
