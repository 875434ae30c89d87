/*
 * Turns one command line into one exit status. The parser and its subcommands are built first,
 * then the words are parsed, and then the chosen subcommand runs inside the MPI job. Help, version
 * and usage errors leave during the parse, before any signal handler is installed. Failures of the
 * run come back as exceptions: the type caught picks the exit status and the wording, and rank 0
 * alone prints the line.
 */
#include "cli/command_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/cover_command.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/embed_command.hpp"
#include "cli/errors.hpp"
#include "cli/generate_command.hpp"
#include "cli/given_plot_command.hpp"
#include "cli/interrupt.hpp"
#include "cli/network_command.hpp"
#include "cli/plot_command.hpp"
#include "cli/printable.hpp"
#include "cli/rqa_command.hpp"
#include "cli/subcommand.hpp"
#include "cli/surrogate_command.hpp"
#include "cli/sweep_command.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::cli {

namespace {

constexpr const char* kExitStatuses =
    "Exit status: 0 success, 1 a data error (unreadable or malformed input, a series too short "
    "for the embedding, an output that cannot be written), 2 a usage error (unknown option, "
    "value out of range), 130 or 143 when stopped by SIGINT or SIGTERM (no partial output is "
    "left). Errors are one line on standard error; input errors read FILE:LINE:FIELD: message.";

void report(const MpiContext& job, const std::string& who, const std::string& message) {
  if (!job.is_root()) return;  // one message for the whole MPI job
  std::fputs(fmt::format("{}: {}\n", who, printable(message)).c_str(), stderr);
}

// Returns the message for a first word that names no subcommand, or "" when `word` is an
// option or a subcommand.
std::string unknown_subcommand(const CLI::App& app, const char* word) {
  if (word == nullptr || word[0] == '-') return "";
  std::vector<std::string> names;
  // The empty filter makes CLI11 return all registered subcommands; the call without an argument
  // would give just those already parsed.
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  if (std::find(names.begin(), names.end(), word) != names.end()) return "";
  return fmt::format("\"{}\" is not a subcommand (choose one of {})", word, fmt::join(names, ", "));
}

}  // namespace

int run_command(MpiContext& job, int argc, char** argv) {
  CLI::App app("rpcover: recurrence measures and the logic-cover error of a series", "rpcover");
  app.set_version_flag("--version", std::string("rpcover ") + RPCOVER_VERSION);
  app.require_subcommand(1);
  app.footer(std::string("Run rpcover SUBCOMMAND --help for the options and examples of each.\n") +
             kExitStatuses);
  std::vector<Subcommand> subcommands = {
      add_rqa_command(app),     add_cover_command(app),     add_plot_command(app),
      add_sweep_command(app),   add_generate_command(app),  add_embed_command(app),
      add_network_command(app), add_surrogate_command(app), add_given_plot_command(app),
  };
  for (Subcommand& s : subcommands) {
    if (s.app->get_footer().find("Exit status") == std::string::npos) {
      s.app->footer(s.app->get_footer() + "\n" + kExitStatuses);
    }
  }

  std::string who = "rpcover";
  try {
    // CLI11 throws for help and version requests too, and their types derive from ParseError.
    // Their handlers must stand before the general one, or --help would end with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // When the parse got as far as a subcommand, its name goes into the prefix and the help hint,
    // as in "rpcover cover: ... (see rpcover cover --help)".
    for (const Subcommand& s : subcommands) {
      if (s.app->parsed()) who = "rpcover " + s.app->get_name();
    }
    const std::string unknown = argc > 1 ? unknown_subcommand(app, argv[1]) : "";
    report(job, who, fmt::format("{} (see {} --help)", unknown.empty() ? e.what() : unknown, who));
    return kExitUsageError;
  }

  install_interrupt_handlers();
  for (const Subcommand& s : subcommands) {
    if (!s.app->parsed()) continue;
    who = "rpcover " + s.app->get_name();
    // A subcommand not marked distributed runs on rank 0. The other ranks return success here and
    // will not join a collective step, so rank 0 calls work_alone() before it runs.
    if (job.distributed() && !s.distributed) {
      if (!job.is_root()) return kExitSuccess;
      job.work_alone();
    }
    // std::invalid_argument and std::bad_alloc derive from std::exception, so their handlers must
    // precede the last one, which takes whatever else the library throws.
    try {
      s.run(job);
      return kExitSuccess;
    } catch (const UsageError& e) {
      report(job, who, fmt::format("{} (see {} --help)", e.what(), who));
      return kExitUsageError;
    } catch (const DataError& e) {
      // Printed without the "rpcover cover:" prefix, so that an input error starts with its
      // FILE:LINE:FIELD.
      if (job.is_root()) {
        std::fputs(fmt::format("{}\n", printable(e.what())).c_str(), stderr);
      }
      return kExitDataError;
    } catch (const Cancelled&) {
      // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143. A cancellation with no signal
      // recorded on this rank ends as a data error.
      if (stop_signal() != 0) {
        report(job, who, "interrupted");
        return 128 + stop_signal();
      }
      report(job, who, "cancelled");
      return kExitDataError;
    } catch (const std::invalid_argument& e) {
      report(job, who, e.what());
      return kExitDataError;
    } catch (const std::bad_alloc&) {
      report(job, who, "out of memory");
      return kExitDataError;
    } catch (const std::exception& e) {
      report(job, who, e.what());
      return kExitDataError;
    }
  }
  // A command line without a subcommand has already failed in the parse because of
  // require_subcommand(1).
  return kExitUsageError;
}

}  // namespace rpcover::cli
