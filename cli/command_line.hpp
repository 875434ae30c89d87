#pragma once

namespace rpcover::cli {

class MpiContext;

// Parses the command line, runs the subcommand in the job `job` and returns the exit status: 0
// on success, 1 for a data error, 2 for a usage error, 128 + the signal's number when
// interrupted. Every failure is reported in one line on standard error, by rank 0 of the job.
// Collective: every rank of the job calls it.
int run_command(MpiContext& job, int argc, char** argv);

}  // namespace rpcover::cli
