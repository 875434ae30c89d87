// rpcover: recurrence measures, the logic-cover error, plots and sweeps of a text series.

#include "cli/command_line.hpp"

int main(int argc, char** argv) { return rpcover::cli::run_command(argc, argv); }
