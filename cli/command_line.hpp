#pragma once

namespace rpcover::cli {

// Parses the command line, runs the subcommand and returns the exit status: 0 on success, 1
// for a data error, 2 for a usage error, 128 + the signal's number when interrupted. Every
// failure is reported in one line on standard error.
int run_command(int argc, char** argv);

}  // namespace rpcover::cli
