#pragma once

// The input of a run: read by rank 0, the same columns on every rank.

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/input_reader.hpp"

namespace rpcover::cli {

// Returns the columns read() returns on rank 0, on every rank: only rank 0 reads (standard
// input reaches rank 0 alone under mpirun), the others get the columns, their names and the
// source's name by broadcast. A read that fails on rank 0 throws on every rank (see agree).
template <class Read>
InputColumns input_from_root(const MpiContext& context, Read&& read) {
  InputColumns input = agreed(context, [&] { return context.is_root() ? read() : InputColumns{}; });
  broadcast_text(context, input.source);
  broadcast_columns(context, input.names, input.columns);
  return input;
}

}  // namespace rpcover::cli
