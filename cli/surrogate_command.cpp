/*
 * Turns one column of numbers into K surrogate series and writes them side by side as one table.
 * add_surrogate_command binds the command line to a shared SurrogateSettings, and the function it
 * returns later drives the run: the settings become library options, the input is read, and the
 * surrogates are made, formatted and written. Option combinations are checked before the input is
 * read, so a misuse is reported at once. For iaaft a one-line summary goes to standard error,
 * apart from the table.
 */
#include "cli/surrogate_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/atomic_file.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "cli/neighbour_runs.hpp"
#include "cli/option_checks.hpp"
#include "cli/plot_options.hpp"
#include "cli/plot_pipeline.hpp"
#include "surrogates/plot_measures.hpp"

namespace rpcover::cli {

// Checks the block and iaaft settings against the parsed method first, then builds the twin
// options whatever the method is, so the checks on the twin plot's threshold run for a shuffle as
// well.
SurrogateOptions surrogate_options_of(const SurrogateSettings& settings) {
  SurrogateOptions options;
  options.method = parse_surrogate_method(settings.method);
  options.seed = settings.seed;
  options.threads = settings.threads;
  // A block length of 0 stands for "--block not given"; the option's own range starts at 1, so 0
  // cannot come from the command line.
  const bool block = options.method == SurrogateMethod::block;
  if (block && settings.block == 0) throw UsageError("--method block needs --block L");
  if (!block && settings.block != 0) throw UsageError("--block is for --method block");
  options.block_length = settings.block;
  const bool iaaft = options.method == SurrogateMethod::iaaft;
  // An iaaft setting counts as given when it differs from the library's default. The defaults in
  // SurrogateSettings must therefore equal those of IaaftOptions, or every other method would be
  // refused without any option typed.
  if (!iaaft && (settings.iterations != IaaftOptions{}.max_iterations ||
                 settings.tolerance != IaaftOptions{}.tolerance)) {
    throw UsageError("--iterations and --tolerance are for --method iaaft");
  }
  options.iaaft = {settings.iterations, settings.tolerance};
  refuse_neighbours(settings.twin, "give no eps for the twins' plot: give an eps threshold");
  PlotSettings twin = settings.twin;
  // The library's default rate is filled in only when no eps mode is set; adding it beside, say,
  // an eps of 0.3 would leave the request with two thresholds.
  if (!twin.eps && !twin.eps_std && !twin.rate && !twin.eps_max && !twin.eps_mean &&
      !twin.corridor) {
    twin.rate = TwinOptions{}.threshold.value;
  }
  options.twin = twin_options_of(request_of(twin));
  return options;
}

// Transposes the surrogates: the outer loop runs over positions, the inner over series. Two
// surrogates {1.5, 2.5} and {3.5, 4.5} give in csv the lines "surrogate_1,surrogate_2", "1.5,3.5"
// and "2.5,4.5"; text leaves the header out and puts blanks for the commas.
std::string surrogate_table(const std::vector<Surrogate>& surrogates, const std::string& format) {
  const char separator = format == "csv" ? ',' : format == "tsv" ? '\t' : ' ';
  std::string text;
  auto out = std::back_inserter(text);
  if (format != "text") {
    for (std::size_t k = 0; k < surrogates.size(); ++k) {
      fmt::format_to(out, "{}surrogate_{}", k == 0 ? "" : std::string(1, separator), k + 1);
    }
    text += '\n';
  }
  // The first surrogate sets the number of rows and the others are indexed unchecked, so all must
  // be at least as long. No surrogates give no rows.
  const std::size_t n = surrogates.empty() ? 0 : surrogates.front().values.size();
  text.reserve(text.size() + n * surrogates.size() * 20);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < surrogates.size(); ++k) {
      if (k != 0) text += separator;
      // "{}" prints the shortest digits that read back to the same double; a fixed precision would
      // lose that.
      fmt::format_to(out, "{}", surrogates[k].values[i]);
    }
    text += '\n';
  }
  return text;
}

std::string surrogate_output_path(const SurrogateSettings& settings) {
  if (settings.output.empty() || settings.output == "-") return "";
  std::error_code error;
  // The error_code overload does not throw: a path that does not exist or cannot be examined
  // counts as no folder and is returned as a file name. An existing folder "out" with tsv gives
  // out/surrogates.tsv.
  if (!std::filesystem::is_directory(settings.output, error)) return settings.output;
  const char* extension = settings.format == "text" ? "txt" : settings.format.c_str();
  return (std::filesystem::path(settings.output) / fmt::format("surrogates.{}", extension))
      .string();
}

namespace {

// Returns the iterations and final spectral errors of iaaft surrogates as one line.
std::string iaaft_summary(const std::vector<Surrogate>& surrogates) {
  // Both iterators are dereferenced below, so the list must not be empty; the range check of
  // --count, which starts at 1, sees to that.
  const auto [fewest, most] = std::minmax_element(
      surrogates.begin(), surrogates.end(),
      [](const Surrogate& a, const Surrogate& b) { return a.iterations < b.iterations; });
  double worst = 0;
  for (const Surrogate& s : surrogates) worst = std::max(worst, s.spectral_error);
  return fmt::format(
      "rpcover surrogate: iaaft: {} to {} iterations, spectral error at most {:.3g}\n",
      fewest->iterations, most->iterations, worst);
}

void run_surrogate(const MpiContext& job, const SurrogateSettings& settings) {
  if (settings.input.columns.size() > 1) {
    throw UsageError("give one -c/--column: surrogates are made of one series");
  }
  const SurrogateOptions options = surrogate_options_of(settings);
  const InputColumns input = read_input(job, settings.input);
  // The cast keeps the value, since the check of --count holds it between 1 and 2^30.
  const std::vector<Surrogate> surrogates = library_call(input, [&] {
    return make_surrogates(input.columns.front(), options,
                           static_cast<std::size_t>(settings.count));
  });
  write_output(surrogate_output_path(settings), surrogate_table(surrogates, settings.format));
  // The summary goes to standard error so that a table piped from standard output stays plain
  // data.
  if (options.method == SurrogateMethod::iaaft && !settings.quiet) {
    std::fputs(iaaft_summary(surrogates).c_str(), stderr);
  }
}

}  // namespace

Subcommand add_surrogate_command(CLI::App& app) {
  // The options write into this object while the command line is parsed, after this function has
  // returned. The lambda below shares its ownership, which keeps it alive until the run.
  auto settings = std::make_shared<SurrogateSettings>();
  CLI::App* sub = app.add_subcommand("surrogate", "write surrogate series of a column");
  add_input_options(*sub, settings->input);
  sub->add_option("--method", settings->method, "surrogate method")
      ->capture_default_str()
      ->check(CLI::IsMember({"shuffle", "block", "fourier", "aaft", "iaaft", "twin"}));
  sub->add_option("-n,--count", settings->count, "number of surrogates K")
      ->capture_default_str()
      ->check(CLI::Range(1LL, 1LL << 30));
  sub->add_option("--block", settings->block, "block method: values per block")
      ->type_name("L")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40));
  sub->add_option("--iterations", settings->iterations, "iaaft: most adjustments")
      ->capture_default_str()
      ->check(CLI::Range(0, 1 << 30));
  sub->add_option("--tolerance", settings->tolerance,
                  "iaaft: stop at this relative spectral error (0: at a fixed point)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e300));
  sub->add_option("-m,--dimension", settings->twin.embedding.dimension, "twin: embedding dimension")
      ->default_val(3)
      ->check(CLI::Range(1, 1 << 20));
  sub->add_option("-t,--delay", settings->twin.embedding.delay, "twin: embedding delay")
      ->capture_default_str()
      ->check(CLI::Range(1, 1 << 30));
  add_rule_options(*sub, settings->twin, "--norm");
  add_threshold_options(*sub, settings->twin);
  sub->add_option("--seed", settings->seed, "seed of the draws")
      ->capture_default_str()
      ->check(not_negative());
  sub->add_option("-f,--format", settings->format, "output format")
      ->capture_default_str()
      ->check(CLI::IsMember({"csv", "tsv", "text"}));
  sub->add_option("-o,--output", settings->output,
                  "write to FILE, or to FOLDER/surrogates.csv (.tsv, .txt); default standard "
                  "output")
      ->type_name("FILE|DIR");
  sub->add_flag("-q,--quiet", settings->quiet, "no iaaft summary on standard error");
  sub->add_option("--threads", settings->threads, "worker threads (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 4096));
  sub->footer(
      "Methods: shuffle (the values in random order), block (blocks of --block values in "
      "random order), fourier (Fourier amplitudes kept, phases random), aaft (the data's values "
      "on a phase-randomised Gaussian copy), iaaft (amplitudes and values matched in turn, at "
      "most --iterations times; the iterations and spectral error go to standard error), twin "
      "(a trajectory jumping between twins of the recurrence plot of -m, -t, --norm, --le, -w "
      "and -e/--eps-std/--rate/--eps-max/--eps-mean/--corridor, default --rate 0.05).\n"
      "The K surrogates are the K columns of one file: csv or tsv with the header surrogate_1 "
      ".. surrogate_K (pandas.read_csv reads it), or text (blank-separated, no header). The "
      "same --seed gives the same surrogates for any --threads.\n"
      "Examples:\n"
      "  rpcover surrogate data.txt --method iaaft -n 99 -o surrogates.csv\n"
      "  rpcover surrogate data.csv -c flow --method block --block 50 -n 10 -f tsv -o out/\n"
      "  rpcover generate henon 2000 | rpcover surrogate --method twin -m 2 --rate 0.05 -f text\n");
  return {sub, [settings](const MpiContext& job) { run_surrogate(job, *settings); }};
}

}  // namespace rpcover::cli
