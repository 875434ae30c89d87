#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace rpcover::cli {

// A registered subcommand and what runs it once the command line is parsed. `run` throws
// UsageError or DataError (or the library's exceptions) on failure.
struct Subcommand {
  CLI::App* app = nullptr;
  std::function<void()> run;
};

}  // namespace rpcover::cli
