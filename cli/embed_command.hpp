#pragma once

// `rpcover embed`: the curves that choose the delay and the dimension of an embedding, and
// their suggestions.

#include <optional>
#include <string>

#include "cli/input_reader.hpp"
#include "cli/record.hpp"
#include "cli/run_settings.hpp"
#include "cli/subcommand.hpp"
#include "embedding/embedding.hpp"

namespace rpcover::cli {

class MpiContext;

struct EmbedSettings {
  InputSettings input;
  OutputSettings output;
  MutualInformationOptions information;
  std::optional<int> delay;    // the delay of the dimension step; absent: the information's minimum
  DimensionOptions dimension;  // its delay is set by compute_embed
  std::optional<std::string> norm;  // absent: each estimate's own (FNN Euclidean, Cao maximum)
  std::string table;                // "" every table, else "delay", "dimension", "suggestions"
  std::string plot_file;            // "" for no picture
};

struct EmbedRun {
  InputColumns input;
  MutualInformation information;
  Autocorrelation correlation;
  bool dimensions = false;  // whether the dimension step ran (not for --table delay alone)
  int delay = 0;            // the delay it used
  DimensionEstimates estimates;
};

// Returns the curves of the settings' input: the mutual information and the autocorrelation
// for tau = 0 ... max_delay, then (unless only the delay table is asked and no picture) the
// false neighbours and Cao's curves for m = 1 ... max_dimension at the given delay, else at the
// first minimum of the mutual information. Throws UsageError for more than one column and for
// csv or tsv without --table (one table per file); DataError naming the input for a series the
// estimates reject (too short, constant) and for a mutual information without a minimum
// within max_delay when no delay was given (it asks for -t).
EmbedRun compute_embed(const MpiContext& job, const EmbedSettings& settings);

// Returns the result as a document: the suggestions as the key-less table (n and the suggested
// delays and dimensions, the delay used among the parameters: "none" in the table format, null in
// JSON where there is none), the "delay" table (tau, mutual_information, autocorrelation) and the
// "dimension" table (m, fnn_distance, fnn_size, fnn, E1, E2), or only the one --table names; then
// the parameters.
Document embed_document(const EmbedRun& run, const EmbedSettings& settings);

// Adds the subcommand to `app`.
Subcommand add_embed_command(CLI::App& app);

}  // namespace rpcover::cli
