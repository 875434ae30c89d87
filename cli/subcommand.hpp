#pragma once

#include <functional>

namespace CLI {
class App;
}  // namespace CLI

namespace rpcover::cli {

class MpiContext;

// A registered subcommand and what runs it once the command line is parsed. `run` takes the
// job's context (every rank calls it when `distributed`); it throws UsageError or DataError (or
// the library's exceptions) on failure.
struct Subcommand {
  CLI::App* app = nullptr;
  std::function<void(const MpiContext& job)> run;
  // Under MPI: true runs it on every rank (it spreads its work with cli/distributed); false
  // runs it on rank 0 alone while the other ranks leave at once.
  bool distributed = false;
};

}  // namespace rpcover::cli
