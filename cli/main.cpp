// rpcover: recurrence measures, the logic-cover error, plots and sweeps of a text series.

#include "cli/command_line.hpp"
#include "cli/distributed/mpi_context.hpp"

int main(int argc, char** argv) {
  // Joins the MPI job when started by mpirun or srun; lives until the command is done.
  rpcover::cli::MpiContext job;
  return rpcover::cli::run_command(job, argc, argv);
}
